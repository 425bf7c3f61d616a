/*
 * Runs the shift screen of the register: it opens a shift with an initial fund, shows its totals,
 * compares them with the counted cash, closes it and lists the closed shifts. refrescar() reads
 * the shifts and brings the header, the panel and the history up to date; the opening and closing
 * panels take turns in one slot. _contado and _resumen link the parts: the field and the refresh
 * write them, and _mostrarResultado() and _cerrar() work from them. _abrir() and _cerrar() change
 * the shift first and then announce it with huboCambios().
 */
#include "pantallas/ventas/cierre.h"

#include "db/turnos.h"
#include "db/ventas.h"
#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/marco/marco.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/area_desplazable.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/fila_deslizable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr qint64 kMaximoTarvo = 20'000'000;
// Takes the place of a shift id in _turnoMostrado while the opening panel is on show, so one
// comparison in refrescar() covers both panels.
const QString kApertura = QStringLiteral("-");

QString textoDemasiado(qint64 pesos) {
    return dinero::formatearPesos(pesos) + QStringLiteral(" es demasiado para la tarvo. Revisa el monto.");
}

QLabel* textoCierre(const QString& t, double tamano, int peso, QColor color = colores::texto) {
    auto* l = etiquetaEstilada(t, tamano, peso, color);
    l->setWordWrap(true);
    return l;
}

QWidget* divisor() {
    auto* d = new QFrame;
    d->setProperty("divisor", true);
    d->setFixedHeight(1);
    return d;
}

// The parked-sales notice in the alert colours. Its text runs to three lines in the narrow panel, which the
// common notice (its label aligned to the top) clips; here the label takes the height its lines need.
class AvisoPendientes : public QFrame {
public:
    explicit AvisoPendientes(const QString& texto) {
        setObjectName(QStringLiteral("avisoPendientes"));
        auto* fila = new QHBoxLayout(this);
        auto* icono = new VistaIcono(iconos::alerta, 22, colores::alertaTexto);
        _texto = new QLabel(texto);
        _texto->setWordWrap(true);
        _texto->setTextFormat(Qt::PlainText);
        fila->addWidget(icono, 0, Qt::AlignTop);
        fila->addWidget(_texto, 1);
        alAjustar(this, [this, fila] {
            fila->setContentsMargins(px(14), px(14), px(14), px(14));
            fila->setSpacing(px(12));
            // The selector names this frame alone. A rule for plain QFrame would also match the
            // label inside, since QLabel is a QFrame, and paint it with its own background and
            // corners.
            setStyleSheet(QStringLiteral("QFrame#avisoPendientes { background: %1; border-radius: %2px; }")
                              .arg(colores::alertaFondo.name())
                              .arg(px(10)));
            _texto->setStyleSheet(
                QStringLiteral("color: %1; font-size: %2px;").arg(colores::texto.name()).arg(fuente(16).pixelSize()));
        });
    }
    QString texto() const { return _texto->text(); }

private:
    QLabel* _texto;
};

// Card and transfer sales are left out because that money does not enter the drawer. A fund of
// 50.000 and cash sales of 120.000 give 170.000. The panel, the confirmation and the history all
// use this sum, so their differences agree.
qint64 esperado(const ResumenTurno& r) { return dinero::sumar(r.fondoInicial, r.ventasEfectivo); }
}  // namespace

// The limit itself is accepted: 20.000.000 passes and 20.000.001 does not.
bool PantallaCierre::esDemasiado(qint64 pesos) { return pesos > kMaximoTarvo; }

// d is counted minus expected, so a negative value is a shortage. The word carries the sign and
// the amount is written as positive: -1500 reads as 1500 missing.
QString PantallaCierre::textoDiferencia(qint64 d) {
    if (d == 0)
        return QStringLiteral("La tarvo cuadra.");
    if (d < 0)
        return QStringLiteral("Faltan ") + dinero::formatearPesos(-d) + QStringLiteral(".");
    return QStringLiteral("Sobran ") + dinero::formatearPesos(d) + QStringLiteral(".");
}

PantallaCierre::PantallaCierre(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("pantallaCierre"));
    setProperty("fondo", QStringLiteral("pagina"));
    setAttribute(Qt::WA_StyledBackground);
    auto* desplazable = area_desplazable::llenando(this);
    auto* columna = new QWidget;
    columna->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(columna);
    desplazable->setWidget(columna);
    columna->setAutoFillBackground(false);  // setWidget turns it on

    // This layout and the two like it below are fixed slots: refrescar() deletes and rebuilds what
    // they hold, and the order on screen does not change.
    _lugarEncabezado = new QVBoxLayout;
    _lugarEncabezado->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_lugarEncabezado);
    _lugarTurno = new QVBoxLayout;
    _lugarTurno->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_lugarTurno);
    auto* espacio = new QWidget;
    col->addWidget(espacio);
    auto* tituloHistorial = textoCierre(QStringLiteral("Cierres anteriores"), 18, 700);
    col->addWidget(tituloHistorial);
    _lugarHistorial = new QVBoxLayout;
    _lugarHistorial->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_lugarHistorial);
    col->addStretch(1);
    alAjustar(this, [col, espacio] {
        col->setContentsMargins(px(24), px(24), px(24), px(24));
        col->setSpacing(px(12));
        // The column already leaves 12 above and 12 below this widget, so at scale 1 it needs only
        // 8 more to make a gap of 32 before the history title.
        espacio->setFixedHeight(px(32) - 2 * px(12));
    });
    // Last, because it puts the header, the panel and the history into the slots made above.
    refrescar();
}

void PantallaCierre::refrescar() {
    RepoTurnos& turnos = _estado.pos().turnos();
    const std::optional<Turno> abierto = turnos.abierto();
    // The name and the date go in through a single arg() call. One after the other, a user name
    // containing "%3" would have the date written into it.
    const QString subtitulo = abierto ? QStringLiteral("Turno %1 · abierto por %2 el %3")
                                            .arg(abierto->numero)
                                            .arg(abierto->abiertoPor, HoraChile::fechaHora(abierto->abiertoMs))
                                      : QStringLiteral("No hay un turno abierto.");
    // Built anew when its text changes: the header sizes itself from the text it was made with.
    if (!_encabezado || _encabezado->subtitulo()->text() != subtitulo) {
        delete _encabezado;
        _encabezado = new Encabezado(QStringLiteral("Cierre de tarvo"), subtitulo, {});
        _lugarEncabezado->addWidget(_encabezado);
    }
    const QString clave = abierto ? abierto->id : kApertura;
    // The panel is rebuilt only when the shift on show changes or on the first run. Rebuilding on
    // every refresh would wipe an amount being typed.
    if (clave != _turnoMostrado || !_panelTurno) {
        _turnoMostrado = clave;
        if (_panelTurno)
            delete _panelTurno;
        // A count belongs to the shift it was typed for and must not carry over to the next panel.
        _contado.reset();
        if (abierto)
            _construirAbierto(*abierto);
        else
            _construirApertura();
    }
    if (abierto) {
        // Kept in a member because the result box and the closing dialog work out the expected
        // cash from it. It is renewed before _mostrarResultado() below, so a count already typed
        // is compared with the new totals.
        _resumen = turnos.resumen(abierto->id);
        // Rows are found by the object names given in _construirAbierto(); a name that matches no
        // row is skipped without notice, so both places have to change together.
        auto poner = [this](const char* nombre, qint64 v) {
            if (FilaValor* f = fila(QString::fromLatin1(nombre)))
                f->ponerValor(dinero::formatearPesos(v));
        };
        poner("fondoInicial", _resumen.fondoInicial);
        poner("ventasEfectivo", _resumen.ventasEfectivo);
        poner("esperado", esperado(_resumen));
        poner("tarjeta", _resumen.ventasTarjeta);
        poner("transferencia", _resumen.ventasTransferencia);
        // The initial fund is not a sale and stays out. Sales of 120.000 in cash, 80.000 by card
        // and 30.000 by transfer total 230.000, whatever the drawer started with.
        poner("totalVendido", dinero::sumar(dinero::sumar(_resumen.ventasEfectivo, _resumen.ventasTarjeta),
                                            _resumen.ventasTransferencia));
        if (FilaValor* f = fila(QStringLiteral("totalVendido")))
            f->etiqueta()->ponerTexto(QStringLiteral("Total vendido · %1 ventas").arg(_resumen.numeroVentas));
        const qsizetype n = _estado.pos().ventas().pendientes().size();
        // The notice carries the count in its text, so it is made again on each refresh; with no
        // parked sales the old one is just removed.
        if (_pendientes)
            delete _pendientes;
        if (n > 0 && _lugarPendientes) {
            _pendientes = new AvisoPendientes(QStringLiteral("Hay %1 %2 sin cobrar. No se suman al cierre y quedarán guardadas "
                                                   "para el próximo turno.")
                                        .arg(n)
                                        .arg(n == 1 ? QStringLiteral("venta pendiente")
                                                    : QStringLiteral("ventas pendientes")));
            _lugarPendientes->addWidget(_pendientes);
        }
        _mostrarResultado();
    }
    // Outside the condition: the history is shown with or without an open shift.
    _tablaHistorial(turnos.historial());
}

void PantallaCierre::_construirApertura() {
    auto* interior = new QWidget;
    auto* col = new QVBoxLayout(interior);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(textoCierre(QStringLiteral("Abrir turno"), 20, 700));
    col->addWidget(textoCierre(QStringLiteral("Cuenta el dinero con que parte la tarvo."), 15, 400, colores::secundario));
    _fondo = new CampoPesos(QStringLiteral("Fondo inicial"));
    _fondo->setObjectName(QStringLiteral("fondoInicial"));
    _fondo->ponerAyuda(QStringLiteral("Puede ser 0"));
    // _abrir() throws when nobody is signed in, so both ways into it, this one and the button, go
    // through errores::proteger.
    _fondo->alEnviar = [this] { errores::proteger([this] { _abrir(); }); };
    col->addWidget(_fondo);
    _botonAbrir = new BotonPrincipal(QStringLiteral("Abrir turno"), [this] { errores::proteger([this] { _abrir(); }); });
    _botonAbrir->ponerIcono(iconos::candadoAbierto);
    col->addWidget(_botonAbrir, 0, Qt::AlignLeft);
    auto* panel = new Panel(interior, 20);
    auto* fila = new QHBoxLayout;
    auto* caja = new QWidget;
    caja->setLayout(fila);
    fila->setContentsMargins(0, 0, 0, 0);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fila->addWidget(panel, 1);
    // Takes the width left over once the panel reaches its maximum, which keeps the panel at the
    // left edge.
    fila->addStretch(1);
    alAjustar(panel, [panel, col] {
        panel->setMaximumWidth(px(480));
        col->setSpacing(px(12));
    });
    _panelTurno = caja;
    _lugarTurno->addWidget(caja);
}

// The shift itself is not needed here: the rows start at zero and refrescar() fills them as soon
// as this returns.
void PantallaCierre::_construirAbierto(const Turno&) {
    auto* caja = new QWidget;
    caja->setObjectName(QStringLiteral("panelesTurno"));
    auto* flujo = new DisposicionFluida(20, 20, false, caja);
    flujo->setContentsMargins(0, 0, 0, 0);

    // Left: the cash that should be in the drawer, and the other payment methods.
    auto* izq = new QWidget;
    auto* ci = new QVBoxLayout(izq);
    ci->setContentsMargins(0, 0, 0, 0);
    ci->addWidget(textoCierre(QStringLiteral("Efectivo en tarvo"), 20, 700));
    // Each row gets an object name, which is the key fila() looks it up by.
    auto agregar = [ci](const char* nombre, const QString& etiqueta, bool fuerte, std::optional<QString> prefijo) {
        auto* f = new FilaValor(etiqueta, dinero::formatearPesos(0), fuerte, std::nullopt, prefijo);
        f->setObjectName(QString::fromLatin1(nombre));
        ci->addWidget(f);
    };
    agregar("fondoInicial", QStringLiteral("Fondo inicial"), false, std::nullopt);
    agregar("ventasEfectivo", QStringLiteral("Ventas en efectivo"), false, QStringLiteral("+"));
    ci->addWidget(divisor());
    agregar("esperado", QStringLiteral("Efectivo esperado"), true, QStringLiteral("="));
    ci->addWidget(textoCierre(QStringLiteral("Otros medios (no entran a la tarvo)"), 14, 600, colores::secundario));
    agregar("tarjeta", QStringLiteral("Tarjeta"), false, std::nullopt);
    agregar("transferencia", QStringLiteral("Transferencia"), false, std::nullopt);
    ci->addWidget(divisor());
    agregar("totalVendido", QStringLiteral("Total vendido · 0 ventas"), true, std::nullopt);
    ci->addStretch(1);

    // Right: counting the drawer.
    auto* der = new QWidget;
    auto* cd = new QVBoxLayout(der);
    cd->setContentsMargins(0, 0, 0, 0);
    cd->addWidget(textoCierre(QStringLiteral("Cerrar turno"), 20, 700));
    cd->addWidget(textoCierre(QStringLiteral("Cuenta el efectivo de la tarvo (billetes y monedas) y escríbelo aquí."), 15,
                        400, colores::secundario));
    _contadoCampo = new CampoPesos(QStringLiteral("Efectivo contado"), true);
    _contadoCampo->setObjectName(QStringLiteral("efectivoContado"));
    // Keeps _contado in step with the field, so the rest of the screen reads the member and not
    // the text. An empty optional means that there is no amount; 0 is a valid count.
    _contadoCampo->alCambiar = [this](std::optional<qint64> v) {
        _contado = v;
        _mostrarResultado();
    };
    // Sending from the field reaches _cerrar() even with no amount, which is why _cerrar() checks
    // _contado itself.
    _contadoCampo->alEnviar = [this] { errores::lanzar(_cerrar()); };
    cd->addWidget(_contadoCampo);

    _cajaResultado = new QFrame;
    _cajaResultado->setObjectName(QStringLiteral("cajaResultado"));
    auto* fr = new QHBoxLayout(_cajaResultado);
    auto* icono = new VistaIcono(iconos::check, 24, colores::okTexto);
    icono->setObjectName(QStringLiteral("iconoResultado"));
    _palabraResultado = new QLabel;
    auto* monto = new TextoCifras(QString(), 24, QFont::Bold, colores::okTexto);
    // Stored under a more general type and cast back to TextoCifras wherever it is read, so no
    // other kind of widget may be put here.
    _montoResultado = monto;
    fr->addWidget(icono);
    fr->addWidget(_palabraResultado, 1);
    fr->addWidget(monto);
    alAjustar(_cajaResultado, [fr] {
        fr->setContentsMargins(px(14), px(10), px(14), px(10));
        fr->setSpacing(px(10));
    });
    _cajaResultado->hide();
    cd->addWidget(_cajaResultado);
    // Slot for the parked-sales notice, between the result and the button, filled by refrescar().
    _lugarPendientes = new QVBoxLayout;
    _lugarPendientes->setContentsMargins(0, 0, 0, 0);
    cd->addLayout(_lugarPendientes);
    // Starts without an action; _mostrarResultado() gives it one only while there is a count.
    _botonCerrar = new BotonPrincipal(QStringLiteral("Cerrar turno"), nullptr);
    _botonCerrar->ponerIcono(iconos::candado);
    _botonCerrar->ponerAnchoCompleto(true);
    cd->addWidget(_botonCerrar);
    cd->addStretch(1);

    for (QWidget* w : {izq, der}) {
        auto* p = new Panel(w, 20);
        alAjustar(p, [p] {
            p->setMinimumWidth(px(360));
            p->setMaximumWidth(px(460));
            p->setFixedWidth(px(460));
        });
        flujo->addWidget(p);
        flujo->setAlignment(p, Qt::AlignTop);  // the panels keep their tops level as the count changes
    }
    alAjustar(caja, [ci, cd] {
        ci->setSpacing(px(10));
        cd->setSpacing(px(12));
    });
    _panelTurno = caja;
    _lugarTurno->addWidget(caja);
}

void PantallaCierre::_mostrarResultado() {
    if (!_cajaResultado || !_botonCerrar)
        return;
    if (_contado)
        _botonCerrar->ponerAlPresionar([this] { errores::lanzar(_cerrar()); });
    else
        _botonCerrar->ponerAlPresionar(nullptr);
    // With no count there is nothing to compare. The hidden box is also what makes resultado() and
    // montoResultado() return an empty text.
    if (!_contado) {
        _cajaResultado->hide();
        return;
    }
    // With 170.000 expected, a count of 168.500 gives -1.500, shown as "Falta" and 1.500. A
    // surplus takes the alert colours too; only an exact match is shown as right.
    const qint64 d = *_contado - esperado(_resumen);
    const bool cuadra = d == 0;
    const QColor frente = cuadra ? colores::okTexto : colores::alertaTexto;
    const QColor fondo = cuadra ? colores::okFondo : colores::alertaFondo;
    _palabraResultado->setText(cuadra ? QStringLiteral("Cuadra") : d < 0 ? QStringLiteral("Falta") : QStringLiteral("Sobra"));
    estiloTexto(_palabraResultado, 18, 700, frente);
    auto* monto = static_cast<TextoCifras*>(_montoResultado.data());
    monto->ponerTexto(dinero::formatearPesos(d < 0 ? -d : d));
    monto->ponerColor(frente);
    if (auto* i = _cajaResultado->findChild<VistaIcono*>(QStringLiteral("iconoResultado"))) {
        i->ponerIcono(cuadra ? iconos::check : iconos::alerta);
        i->ponerColor(frente);
    }
    _cajaResultado->setStyleSheet(QStringLiteral("QFrame#cajaResultado { background: %1; border-radius: %2px; }")
                                      .arg(fondo.name())
                                      .arg(px(10)));
    _cajaResultado->show();
}

// isHidden() tells whether the box itself was hidden. isVisible() would also be false while the
// screen around it is not on display, and the result would be lost.
QString PantallaCierre::resultado() const {
    return _cajaResultado && !_cajaResultado->isHidden() ? _palabraResultado->text() : QString();
}

QString PantallaCierre::montoResultado() const {
    return _cajaResultado && !_cajaResultado->isHidden() ? static_cast<TextoCifras*>(_montoResultado.data())->texto()
                                                         : QString();
}

QString PantallaCierre::avisoPendientes() const {
    return _pendientes ? static_cast<AvisoPendientes*>(_pendientes.data())->texto() : QString();
}

// The search goes by type as well as by name, because the field of the opening panel is also
// called "fondoInicial".
FilaValor* PantallaCierre::fila(const QString& nombre) const {
    return _panelTurno ? _panelTurno->findChild<FilaValor*>(nombre) : nullptr;
}

void PantallaCierre::_abrir() {
    if (!_fondo)
        return;
    const std::optional<qint64> monto = dinero::parsearPesos(_fondo->texto());
    // Zero is an amount and goes on; only text that gives no amount stops here.
    if (!monto) {
        comunes::mostrarMensaje(this, QStringLiteral("Escribe el fondo inicial (puede ser 0)."), true);
        return;
    }
    if (esDemasiado(*monto)) {
        comunes::mostrarMensaje(this, textoDemasiado(*monto), true);
        return;
    }
    // A missing user is a wrong state of the program, so it is thrown, while a refusal by abrir()
    // is told to the user and leaves the typed amount in place.
    if (!_estado.usuario())
        throw ErrorEstado(QStringLiteral("No hay nadie con la sesión iniciada"));
    try {
        _estado.pos().turnos().abrir(*monto, *_estado.usuario());
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    // Emptied before the change is announced, because a refresh that finds the new shift replaces
    // this panel together with its field.
    _fondo->ponerTexto(QString());
    // The announcement may end with this screen destroyed, so the pointer is checked before a
    // message is shown on it.
    QPointer<PantallaCierre> yo(this);
    _estado.huboCambios();
    if (yo)
        comunes::mostrarMensaje(this, QStringLiteral("Turno abierto."));
}

QCoro::Task<void> PantallaCierre::_cerrar() {
    // The coroutine stays suspended while the question is open, and both the button and the field
    // can start another. The flag allows one question at a time.
    if (_cerrando)
        co_return;
    if (!_contado) {
        comunes::mostrarMensaje(this, QStringLiteral("Escribe el efectivo contado en tarvo."), true);
        co_return;
    }
    // Copied before the wait, so the amount stored is the one the user confirmed, even if _contado
    // changes in the meantime.
    const qint64 contado = *_contado;
    if (esDemasiado(contado)) {
        comunes::mostrarMensaje(this, textoDemasiado(contado), true);
        co_return;
    }
    const qint64 espera = esperado(_resumen);
    const QString texto = QStringLiteral("Efectivo esperado: ") + dinero::formatearPesos(espera) +
                          QStringLiteral("\nEfectivo contado: ") + dinero::formatearPesos(contado) + QStringLiteral("\n") +
                          textoDiferencia(contado - espera) +
                          QStringLiteral("\n\nDespués de cerrar no se podrán registrar más ventas en este turno.");
    QPointer<PantallaCierre> yo(this);
    _cerrando = true;
    QCoro::Task<bool> pregunta =
        comunes::confirmar(this, QStringLiteral("Cerrar turno"), texto, QStringLiteral("Cerrar turno"));
    const bool si = co_await pregunta;
    // Checked before anything else after the wait, since even _cerrando is a member of a screen
    // that may be gone.
    if (!yo)
        co_return;
    // Cleared before the exits below, so a closing that is declined, refused or ends in an
    // exception can be tried again.
    _cerrando = false;
    if (!si)
        co_return;
    // Asked after the wait and not before, because the session may have ended while the question
    // was open.
    if (!_estado.usuario())
        throw ErrorEstado(QStringLiteral("No hay nadie con la sesión iniciada"));
    Turno cerrado;
    try {
        cerrado = _estado.pos().turnos().cerrar(contado, *_estado.usuario());
    } catch (const ErrorPos& e) {
        // The count stays in the field after a refusal, ready for another try.
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    // The field and the member are both emptied before huboCambios(), so a refresh does not
    // compare the old count with other totals.
    if (_contadoCampo)
        _contadoCampo->ponerTexto(QString());
    _contado.reset();
    // Watched apart from the screen: the backup needs only the application state and goes ahead
    // even if the screen has been destroyed by then.
    QPointer<EstadoApp> estado(&_estado);
    _estado.huboCambios();
    if (yo)
        comunes::mostrarMensaje(this, QStringLiteral("Turno %1 cerrado.").arg(cerrado.numero));
    // An automatic backup after every closing; its own failures are reported by the backup store.
    if (estado) {
        QCoro::Task<void> respaldo = estado->respaldar();
        co_await respaldo;
    }
}

// Rebuilds the list of closed shifts from scratch, in the order received. The table and the "no
// closed shifts" text exclude each other, so both are removed first and one is made.
void PantallaCierre::_tablaHistorial(const QList<Turno>& turnos) {
    QList<Turno> cerrados;
    for (const Turno& t : turnos)
        if (t.estado != EstadoTurno::abierto)
            cerrados << t;
    // Holds the text of each row as it is drawn, and is emptied even when no table follows.
    _filasHistorial.clear();
    if (_historial)
        delete _historial;
    if (_sinHistorial)
        delete _sinHistorial;
    if (cerrados.isEmpty()) {
        _sinHistorial = textoCierre(QStringLiteral("Aún no hay turnos cerrados."), 15, 400, colores::secundario);
        _lugarHistorial->addWidget(_sinHistorial);
        return;
    }
    auto* tabla = new QWidget;
    auto* g = new QGridLayout(tabla);
    // The positions matter below: columns from 3 on are aligned to the right, column 2 holds two
    // lines of text and column 9 is coloured by its result.
    const QStringList titulos = {"Turno",    "Apertura", "Cierre",   "Ventas",   "Efectivo",
                                 "Tarjeta",  "Transf.",  "Esperado", "Contado",  "Diferencia"};
    auto alinear = [](int c) { return c >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter; };
    for (int c = 0; c < titulos.size(); ++c) {
        auto* l = new TextoCifras(titulos[c], 15, QFont::Bold, colores::texto);
        l->ponerAlineacion(alinear(c));
        g->addWidget(l, 0, c);
    }
    int fila = 1;
    for (const Turno& t : cerrados) {
        // A shift with no stored summary falls back on one made from its initial fund alone.
        const ResumenTurno r = t.resumen.value_or(ResumenTurno{t.fondoInicial});
        const qint64 esp = esperado(r);
        const qint64 cont = t.efectivoContado.value_or(0);
        const qint64 d = cont - esp;
        // Two lines in one cell, the closing time over the name of who closed. Either may be
        // missing and leaves its line blank.
        const QString cierre = (t.cerradoMs ? HoraChile::fecha(*t.cerradoMs) + " " + HoraChile::hora(*t.cerradoMs)
                                            : QString()) +
                               "\n" + t.cerradoPor.value_or(QString());
        // The sign is put by hand and the amount is formatted as positive: 171.000 counted against
        // 170.000 expected shows a plus sign and 1.000.
        const QString diferencia = d == 0 ? QStringLiteral("Cuadra")
                                          : (d < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                                dinero::formatearPesos(d < 0 ? -d : d);
        const QStringList celdas = {QString::number(t.numero),
                                    HoraChile::fecha(t.abiertoMs) + " " + HoraChile::hora(t.abiertoMs),
                                    cierre,
                                    QString::number(r.numeroVentas),
                                    dinero::formatearPesos(r.ventasEfectivo),
                                    dinero::formatearPesos(r.ventasTarjeta),
                                    dinero::formatearPesos(r.ventasTransferencia),
                                    dinero::formatearPesos(esp),
                                    dinero::formatearPesos(cont),
                                    diferencia};
        _filasHistorial << celdas;
        for (int c = 0; c < celdas.size(); ++c) {
            QWidget* celda;
            if (c == 2) {
                auto* l = textoCierre(celdas[c], 15, 400);
                // textoCierre() turns wrapping on; here the only break wanted is the one between
                // the time and the name.
                l->setWordWrap(false);
                celda = l;
            } else if (c == 9) {
                celda = new TextoCifras(celdas[c], 15, QFont::Bold, d == 0 ? colores::okTexto : colores::alertaTexto);
                static_cast<TextoCifras*>(celda)->ponerAlineacion(alinear(c));
            } else {
                celda = new TextoCifras(celdas[c], 15, QFont::Normal, colores::texto);
                static_cast<TextoCifras*>(celda)->ponerAlineacion(alinear(c));
            }
            g->addWidget(celda, fila, c);
        }
        ++fila;
    }
    alAjustar(tabla, [g] {
        g->setContentsMargins(px(16), px(12), px(16), px(12));
        g->setHorizontalSpacing(px(24));
        g->setVerticalSpacing(px(10));
    });
    auto* panel = new Panel(tabla, 0);
    auto* filaDeslizable = new FilaDeslizable({panel}, false);
    _historial = filaDeslizable;
    _lugarHistorial->addWidget(filaDeslizable);
}

namespace {
// The constant exists only so that its initialiser runs as the program starts and enters this
// screen in the table of sections. What is stored is a function, so the screen is built when the
// section is asked for, and it is returned without a parent.
const bool registrada = [] {
    marco::pantallas()[Seccion::cierre] = [](EstadoApp& e) -> QWidget* { return new PantallaCierre(e); };
    return true;
}();
}  // namespace

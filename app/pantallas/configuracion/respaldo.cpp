/*
 * Shows whether the automatic backups work and runs the two manual operations, saving a copy
 * elsewhere and restoring one. Both buttons go through _hacer, which lets one operation run at a
 * time, checks the administrator role and turns exceptions into messages. The operations are
 * coroutines that can outlive the panel, so they watch it through a QPointer and test that after
 * waiting. A restore goes in a fixed order: choose, check, confirm, stop the engine, close the
 * database, replace the data, restart.
 */
#include "pantallas/configuracion/respaldo.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/configuracion/dialogo_elegir_copia.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "plataforma/arranque_nativo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

namespace {
constexpr Icono iconoGuardar{0xe161, "save"};
constexpr Icono iconoRecuperar{0xe8b3, "restore"};
}  // namespace

// ------------------------------------------------------------------------------------------- SeccionRespaldo
SeccionRespaldo::SeccionRespaldo(EstadoApp& estado, Respaldos& disco, Titulo* titulo, QWidget* padre)
    : QWidget(padre), disco(disco), titulo(titulo), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionRespaldo"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The title arrives from the caller already built; from here on this panel is its Qt parent
    // and deletes it.
    titulo->setParent(this);
    col->addWidget(titulo);
    _cajaAviso = new QVBoxLayout;
    _cajaAviso->setContentsMargins(0, 0, 0, 0);
    col->addLayout(_cajaAviso);
    auto* botones = new QHBoxLayout;
    _guardarBoton = new BotonPrincipal(QStringLiteral("Guardar una copia…"), [this] { errores::lanzar(_guardar()); }, this);
    _guardarBoton->setObjectName(QStringLiteral("botonGuardarCopia"));
    _guardarBoton->ponerIcono(iconoGuardar);
    _recuperarBoton = new QPushButton(QStringLiteral("Recuperar una copia"), this);
    _recuperarBoton->setObjectName(QStringLiteral("botonRecuperarCopia"));
    _recuperarBoton->setProperty("tipo", "contorno");
    _recuperarBoton->setFocusPolicy(Qt::TabFocus);
    connect(_recuperarBoton, &QPushButton::clicked, this, [this] { errores::lanzar(_recuperar()); });
    botones->addWidget(_guardarBoton);
    botones->addWidget(_recuperarBoton);
    botones->addStretch(1);
    col->addLayout(botones);
    // Measures that depend on px() are set in this callback and not once in the constructor, so
    // they can be applied again.
    alAjustar(this, [this, col, botones] {
        col->setSpacing(px(14));
        botones->setSpacing(px(12));
        _recuperarBoton->setIcon(iconos::qicon(iconoRecuperar, px(20), colores::texto));
        _recuperarBoton->setIconSize(QSize(px(20), px(20)));
    });
    // Comes last because refrescar uses the notice's layout and both buttons.
    refrescar();
}

// The plural is made by adding an "s", so it suits words such as "producto" and "venta" but not
// those that take "es".
QString SeccionRespaldo::_cuantos(qint64 n, const QString& palabra) {
    return QString::number(n) + QLatin1Char(' ') + palabra + (n == 1 ? QString() : QStringLiteral("s"));
}

// Picks the notice by priority: a failed automatic copy hides everything else, then comes the
// empty list, then the latest copy. It also sets the buttons from _ocupado, so it must run after
// each change of that flag.
void SeccionRespaldo::refrescar() {
    // A cheap listing of the backup folder at every rebuild.
    QString texto;
    TipoAviso tipo;
    if (const std::optional<QString> fallo = disco.ultimoError()) {
        texto = QStringLiteral("La última copia automática falló. ") + *fallo;
        tipo = TipoAviso::error;
    } else if (const std::vector<CopiaRespaldo> copias = disco.copias(); copias.empty()) {
        texto = QStringLiteral("Todavía no hay copias. La primera se guarda sola cuando la tarvo tenga productos.");
        tipo = TipoAviso::info;
    } else {
        // The folder is known only to the on-disk implementation; with another Respaldos the path
        // is left blank.
        auto* enDisco = dynamic_cast<RespaldosDisco*>(&disco);
        texto = QStringLiteral("Última copia automática: ") + comunes::fechaCopia(copias.front().fecha) +
                QStringLiteral(".\nQueda en: ") + (enDisco ? enDisco->carpeta : QString());
        tipo = TipoAviso::ok;
    }
    // Type and text together identify the notice, so a refresh that changes neither keeps the
    // existing widget. The key contains "|" whatever the text, so it differs from the initial
    // empty _claveAviso and the first call builds the notice.
    const QString clave = QString::number(static_cast<int>(tipo)) + QLatin1Char('|') + texto;
    if (clave != _claveAviso) {
        _claveAviso = clave;
        if (_aviso) {
            _cajaAviso->removeWidget(_aviso);
            delete _aviso.data();
        }
        _aviso = new Aviso(texto, tipo, nullptr, this);
        _aviso->setObjectName(QStringLiteral("avisoRespaldo"));
        _cajaAviso->addWidget(_aviso);
    }
    _guardarBoton->setEnabled(!_ocupado);
    _recuperarBoton->setEnabled(!_ocupado);
}

// Static on purpose of use: it touches no member, so the coroutines can still call it once the
// panel is gone.
void SeccionRespaldo::_decir(const QString& texto, bool error) {
    // Through the window's message area, which outlives this panel (a restore replaces every screen).
    if (errores::mensajero)
        comunes::mostrarMensajeEn(errores::mensajero.data(), texto, error);
}

// Runs one operation under the busy flag. A second call while one is running returns without doing
// anything, even if it did not come from an enabled button.
QCoro::Task<void> SeccionRespaldo::_hacer(Operacion op) {
    if (_ocupado)
        co_return;
    QPointer<SeccionRespaldo> yo(this);
    _ocupado = true;
    // Disables both buttons before the first wait.
    refrescar();
    try {
        // Copies, backups and restores are for administrators only, whatever the screen shows.
        configuracion::exigirAdmin(_estado);
        auto tarea = op();
        co_await tarea;
    } catch (const ErrorRespaldo& e) {
        _decir(e.mensaje(), true);
    } catch (const ErrorPos& e) {
        _decir(e.mensaje(), true);
    } catch (...) {
        // Errors of other types are unexpected here, so they are logged with their trace as well
        // as explained to the user.
        const std::exception_ptr falla = std::current_exception();
        arranque_nativo::anotarError(falla, errores::trazaActual());
        _decir(errores::explicarError(falla), true);
    }
    // A restore may have destroyed the panel by now; its fields are touched only if it still
    // exists.
    if (yo) {
        _ocupado = false;
        refrescar();
    }
}

QCoro::Task<void> SeccionRespaldo::_guardar() {
    auto tarea = _hacer([this] { return _guardarCopia(); });
    co_await tarea;
}

QCoro::Task<void> SeccionRespaldo::_recuperar() {
    auto tarea = _hacer([this] { return _recuperarCopia(); });
    co_await tarea;
}

QCoro::Task<void> SeccionRespaldo::_guardarCopia() {
    QPointer<SeccionRespaldo> yo(this);
    auto guardado = disco.guardarEnOtroLugar();
    const std::optional<QString> ruta = co_await guardado;
    // Without a path nothing was saved, and the operation ends with no message.
    if (ruta && yo)
        _decir(QStringLiteral("Copia guardada en: ") + *ruta, false);
}

QCoro::Task<void> SeccionRespaldo::_recuperarCopia() {
    QPointer<SeccionRespaldo> yo(this);
    // Everything the restore needs after the screens are replaced is copied out of the panel first.
    Respaldos* almacen = &disco;
    QPointer<EstadoApp> estado(&_estado);
    QPointer<DialogoElegirCopia> d = new DialogoElegirCopia(this, almacen->copias());
    std::optional<QString> elegido;
    // The choice is read while the dialog is closing. The lambda writes into a local of this
    // coroutine, which stays alive during the wait below; using the dialog as context ends the
    // connection with it.
    connect(d.data(), &Dialogo::cerrado, d.data(), [d, &elegido](int) {
        if (d)
            elegido = d->valor();
    });
    d->open();
    co_await d->resultado();
    if (!elegido || !yo)
        co_return;
    QString ruta = *elegido;
    // An empty choice means that the copy is not one of the listed ones, so the user is asked for
    // a file.
    if (ruta.isEmpty()) {
        auto archivo = almacen->elegirArchivo();
        const std::optional<QString> otro = co_await archivo;
        if (!otro || !yo)
            co_return;
        ruta = *otro;
    }
    // The lambda takes the store and the path by value and so does not depend on the panel while
    // the check runs.
    auto revision = comunes::conEspera(this, QStringLiteral("Revisando la copia…"),
                                       [almacen, ruta](Progreso&) { return almacen->revisar(ruta); });
    CopiaRevisada copia = co_await revision;
    // From this point the checked copy belongs to this function: each exit before the hand-over
    // must call descartar().
    if (!yo || !estado || estado->desechado()) {
        copia.descartar();
        co_return;
    }
    QString texto = QStringLiteral("La copia es de «") + copia.nombreTienda + QStringLiteral("»: ") +
                    _cuantos(copia.productos, QStringLiteral("producto")) + QStringLiteral(" y ") +
                    _cuantos(copia.ventas, QStringLiteral("venta"));
    // A copy without sales has no last date, and the parenthesis is left out.
    if (copia.ultimaVentaMs)
        texto += QStringLiteral(" (la última, el ") + HoraChile::fechaHora(*copia.ultimaVentaMs) + QStringLiteral(")");
    Pos& pos = _estado.pos();
    texto += QStringLiteral(".\n\nReemplaza todo lo que tiene esta tarvo ahora: ") +
             _cuantos(pos.productos().contar(), QStringLiteral("producto")) + QStringLiteral(" y ") +
             _cuantos(pos.ventas().resumen(FiltroVentas{}).n, QStringLiteral("venta")) +
             QStringLiteral(". También vuelven los PIN que había en la copia.\n\nLo de ahora no se borra: queda guardado "
                            "aparte en este computador.");
    auto pregunta = comunes::confirmar(this, QStringLiteral("Recuperar"), texto, QStringLiteral("¿Recuperar esta copia?"),
                                       QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!si || !yo || !estado || estado->desechado()) {
        copia.descartar();
        co_return;
    }
    // From here on the panel's existence decides nothing: the restart replaces every screen.
    std::function<QCoro::Task<void>()> reiniciar = _estado.reiniciar;
    std::exception_ptr falla;
    // Tells who must dispose of the copy if something throws: this function while it is false,
    // recuperar() once the copy has been moved into it.
    bool entregada = false;
    try {
        auto pausa = estado->motor().detener();
        co_await pausa;
        // The state is tested again because it may have gone while the engine was stopping. The
        // database is closed before recuperar() replaces it.
        if (estado && !estado->desechado())
            estado->pos().cerrar();
        entregada = true;
        auto recuperacion = almacen->recuperar(std::move(copia));
        co_await recuperacion;
    } catch (...) {
        // The exception is kept for later because the language does not allow co_await inside a
        // catch block, and the restart has to happen after a failure too.
        falla = std::current_exception();
        if (!entregada)
            copia.descartar();
    }
    // On success the start-up opens the restored file, on failure the untouched old one; either way everybody
    // logs in again.
    if (reiniciar) {
        auto reinicio = reiniciar();
        co_await reinicio;
        // Returns control to the event loop for about 16 ms after the restart, before any message
        // is shown.
        co_await QCoro::sleepFor(std::chrono::milliseconds(16));
    }
    // Rethrown only after the restart, so that _hacer shows the error over the new screens.
    if (falla)
        std::rethrow_exception(falla);
    _decir(QStringLiteral("Copia recuperada. Entra con tu PIN."), false);
}

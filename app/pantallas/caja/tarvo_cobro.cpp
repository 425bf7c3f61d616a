// The register's payment view: the total with its cash rounding, the payment method, the amount received with
// suggested amounts and the change, and the confirmation that stores the sale.
#include "pantallas/caja/tarvo_cobro.h"

#include "db/turnos.h"
#include "db/ventas.h"
#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "plataforma/arranque_nativo.h"
#include "pos.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Charges the current cart: every figure comes from a CalculoCobro made anew by calculo from the
// cart, the chosen method and the amount received. Input only changes _medio or _montoRecibido and
// emits pideRefresco, and refrescar then writes the result into the widgets. These are built in
// four ordered pieces by construirParte, and refrescar needs them all; desarmar comes before
// building again. Enter and the main button both run confirmar, a coroutine that checks, may
// question a large change, stores the sale and emits ventaRegistrada. Since the view can be
// destroyed while a question is open, the coroutines watch _vivo before touching it again.
VistaCobro::VistaCobro(EstadoApp& estado, QWidget* padre)
    : VistaConEnter([this] { errores::lanzar(confirmar()); }, padre), _estado(estado) {
    setObjectName(QStringLiteral("vistaCobro"));
}

// A suspended confirmar or vueltoCorrecto holds only a weak_ptr to _vivo and gives up when it
// finds it expired.
VistaCobro::~VistaCobro() {
    *_vivo = false;
    // Not null only between the first and the last piece of building, when the content has no
    // parent that would delete it.
    delete _contenido;
}

// The method and _montoRecibido are left alone, so together with the saved text the payment
// continues where it was once the view is built again.
void VistaCobro::desarmar() {
    // What was typed survives a change of size step.
    _textoRecibido = _campoRecibido ? recibido()->text() : QString();
    tarvo_piezas::vaciar(this);
    delete _contenido;  // parts built, not yet in the view
    _contenido = nullptr;
    _columna = nullptr;
    _partesHechas = 0;
    _campoRecibido = nullptr;
    // With -1 here and the result key empty, the next refrescar sees a difference and fills the
    // new, empty boxes.
    _sugeridosPara = -1;
    _claveResultado.clear();
    _claveAvisoMedio.clear();
}

// Makes whatever pieces are left, so it also finishes a view already begun with construirParte.
void VistaCobro::construir(double k) {
    while (construirParte(k)) {
    }
}

// Makes one piece per call and returns true for each of the four, the last included; only the call
// after that returns false. The step k counts in the first piece, which stores it for the others.
bool VistaCobro::construirParte(double k) {
    constexpr int partes = 4;
    if (_partesHechas >= partes)
        return false;
    // The counter moves on before the piece is made. The order matters because each piece appends
    // its widgets to the same column.
    switch (_partesHechas++) {
    case 0: {
        _k = k;
        _contenido = new QWidget;
        _columna = new QVBoxLayout(_contenido);
        _columna->setContentsMargins(px(20 * k), px(20 * k), px(20 * k), px(20 * k));
        _columna->setSpacing(0);
        construirCabeza();
        break;
    }
    case 1: construirSelector(); break;
    case 2: construirEfectivo(); break;
    default: construirBotones(); break;
    }
    return true;
}

// The total, the customer and the rounding line are made empty here; refrescar fills them and
// decides whether the last two show.
void VistaCobro::construirCabeza() {
    const double k = _k;
    QWidget* contenido = _contenido;
    QVBoxLayout* col = _columna;

    auto* atras = _botonIcono(tarvo_iconos::flechaAtras, 26, colores::texto, QStringLiteral("Volver a la venta (Esc)"), contenido);
    atras->setObjectName(QStringLiteral("atrasCobro"));
    connect(atras, &QToolButton::clicked, this, [this] { emit pideVolver(); });
    auto* cabeza = new QHBoxLayout;
    cabeza->setSpacing(px(4 * k));
    cabeza->addWidget(atras);
    cabeza->addWidget(_texto(QStringLiteral("Cobrar"), 24, 700, colores::texto, contenido), 1);
    col->addLayout(cabeza);
    col->addSpacing(px(12 * k));
    auto* filaTotal = new QHBoxLayout;
    filaTotal->addWidget(_texto(QStringLiteral("Total a cobrar"), 18, 400, colores::secundario, contenido), 1);
    _totalCobrar = new TextoCifras(QString(), 40 * k, QFont::Bold, colores::texto, contenido);
    _totalCobrar->setObjectName(QStringLiteral("totalCobrar"));
    _totalCobrar->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
    _totalCobrar->ponerEncoger(true);  // a total wider than the panel gets smaller figures, never an ellipsis
    filaTotal->addWidget(_totalCobrar);
    col->addLayout(filaTotal);
    _clienteCobro = _texto(QString(), 16, 600, colores::texto, contenido);
    _clienteCobro->setObjectName(QStringLiteral("clienteCobro"));
    col->addWidget(_clienteCobro);
    _lineaRedondeo = _texto(QString(), 14, 400, colores::secundario, contenido);
    _lineaRedondeo->setObjectName(QStringLiteral("lineaRedondeo"));
    _lineaRedondeo->setAlignment(Qt::AlignRight);
    col->addWidget(_lineaRedondeo);
    col->addSpacing(px(20 * k));
    col->addWidget(_texto(QStringLiteral("Medio de pago"), 16, 600, colores::texto, contenido));
    col->addSpacing(px(8 * k));
}

void VistaCobro::construirSelector() {
    const double k = _k;
    QWidget* contenido = _contenido;
    QVBoxLayout* col = _columna;
    // Method selector: exactly one segment selected.
    auto* selector = new QWidget(contenido);
    selector->setObjectName(QStringLiteral("selectorMedio"));
    auto* filaSel = new QHBoxLayout(selector);
    filaSel->setContentsMargins(0, 0, 0, 0);
    filaSel->setSpacing(0);
    // The list still points to the buttons of the previous build.
    _segmentos.clear();
    const std::tuple<MedioPago, Icono, QString> medios[] = {
        {MedioPago::efectivo, tarvo_iconos::billetes, QStringLiteral("Efectivo")},
        {MedioPago::tarjeta, tarvo_iconos::tarjeta, QStringLiteral("Tarjeta")},
        {MedioPago::transferencia, tarvo_iconos::flechasCruzadas, QStringLiteral("Transferencia")}};
    int i = 0;
    for (const auto& [medio, icono, texto] : medios) {
        auto* b = new QPushButton(selector);
        // The method's code in the name is what refrescar compares to find the segment to check.
        b->setObjectName(QStringLiteral("medio_") + medio.codigo());
        b->setCheckable(true);
        // Reached with Tab only: a click doesn't pull the focus out of the amount field, so
        // elegirMedio decides where it goes.
        b->setFocusPolicy(Qt::TabFocus);
        b->setAccessibleName(texto);
        auto* dentro = new QVBoxLayout(b);
        auto* vi = new VistaIcono(icono, 22 * k, colores::texto, b);
        auto* t = new QLabel(texto, b);
        t->setAlignment(Qt::AlignCenter);
        // The label covers part of the button; clicks have to pass through it to reach the button.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        dentro->addWidget(vi, 0, Qt::AlignHCenter);
        dentro->addWidget(t);
        const int pos = i++;
        alAjustar(b, [b, t, dentro, k, pos] {
            dentro->setContentsMargins(px(8 * k), px(6 * k), px(8 * k), px(6 * k));
            dentro->setSpacing(px(2 * k));
            const QString radio = QString::number(px(10 * k));
            // Only the outer corners of the first and the last segment are rounded, so the three
            // read as one bar.
            const QString esquinas = pos == 0   ? QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px; "
                                                                 "border-top-right-radius: 0; border-bottom-right-radius: 0;")
                                                      .arg(radio)
                                     : pos == 2 ? QStringLiteral("border-top-right-radius: %1px; border-bottom-right-radius: %1px; "
                                                                 "border-top-left-radius: 0; border-bottom-left-radius: 0;")
                                                      .arg(radio)
                                                : QStringLiteral("border-radius: 0;");
            // The first arg fills %1 and the second call fills %2 to %4 together; esquinas has had
            // its own %1 replaced already.
            b->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; padding: 0; %2 }"
                                            " QPushButton:checked { background: %3; border: 2px solid %4; }")
                                 .arg(px(64 * k))
                                 .arg(esquinas, Colores::marcaSuave().name(), Colores::marca().name()));
            t->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; background: transparent;").arg(px(16 * k)));
        });
        const MedioPago m = medio;
        connect(b, &QPushButton::clicked, this, [this, m] { errores::proteger([this, m] { elegirMedio(m); }); });
        filaSel->addWidget(b, 1);
        _segmentos << b;
    }
    col->addWidget(selector);
    col->addSpacing(px(20 * k));
}

void VistaCobro::construirEfectivo() {
    const double k = _k;
    QWidget* contenido = _contenido;
    QVBoxLayout* col = _columna;
    // Cash: amount received, suggested amounts and the change box.
    _zonaEfectivo = new QWidget(contenido);
    auto* colE = new QVBoxLayout(_zonaEfectivo);
    colE->setContentsMargins(0, 0, 0, 0);
    colE->setSpacing(0);
    _campoRecibido = new CampoPesos(QStringLiteral("Monto recibido"), true, _zonaEfectivo);
    _campoRecibido->setObjectName(QStringLiteral("campoRecibido"));
    // The amount is stored before the signal because the refresh reads it through calculo. While
    // the saved text is being put back the callback does nothing.
    _campoRecibido->alCambiar = [this](std::optional<qint64> v) {
        if (_construyendo)
            return;
        _montoRecibido = v;
        errores::proteger([this] { emit pideRefresco(); }, false);
    };
    colE->addWidget(_campoRecibido);
    colE->addSpacing(px(10 * k));
    _sugeridos = new QWidget(_zonaEfectivo);
    _sugeridos->setObjectName(QStringLiteral("sugeridos"));
    new DisposicionFluida(8 * k, 8 * k, false, _sugeridos);
    colE->addWidget(_sugeridos);
    colE->addSpacing(px(20 * k));
    auto* caja = new QWidget(_zonaEfectivo);
    // Holds one widget at a time, the hint or the box with what is missing or the change, swapped
    // by refrescar.
    _capaResultado = new QVBoxLayout(caja);
    _capaResultado->setContentsMargins(0, 0, 0, 0);
    colE->addWidget(caja);
    col->addWidget(_zonaEfectivo);
    // Placed outside _zonaEfectivo, which is hidden for the very methods that need this notice.
    _avisoMedio = new QWidget(contenido);
    _capaAvisoMedio = new QVBoxLayout(_avisoMedio);
    _capaAvisoMedio->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_avisoMedio);
    col->addSpacing(px(24 * k));
}

void VistaCobro::construirBotones() {
    const double k = _k;
    QWidget* contenido = _contenido;
    QVBoxLayout* col = _columna;
    _botonConfirmar = new BotonPrincipal(QStringLiteral("Confirmar venta"), [this] { errores::lanzar(confirmar()); }, contenido);
    _botonConfirmar->setObjectName(QStringLiteral("botonConfirmar"));
    _botonConfirmar->ponerIcono(iconos::check);
    _botonConfirmar->ponerGrande(true);
    _botonConfirmar->ponerAnchoCompleto(true);
    col->addWidget(_botonConfirmar);
    col->addSpacing(px(10 * k));
    auto* volver = _botonContorno(QStringLiteral("Volver a la venta"), std::nullopt, contenido);
    volver->setObjectName(QStringLiteral("volverALaVenta"));
    connect(volver, &QPushButton::clicked, this, [this] { emit pideVolver(); });
    col->addWidget(volver);
    col->addStretch(1);
    // Only now does the content enter the view. The scroll area takes ownership, so _contenido is
    // set to null below; otherwise desarmar or the destructor would delete it a second time.
    tarvo_piezas::llenarConDesplazable(this)->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    _contenido = nullptr;
    _columna = nullptr;
    // Only the text has to come back, as _montoRecibido was never dropped; the flag keeps the
    // field's callback from storing it again and asking for a refresh.
    _construyendo = true;
    recibido()->setText(_textoRecibido);
    _construyendo = false;
}

// Can be called at any moment after the fourth piece. The parts that create widgets are guarded by
// a key or an amount, so repeated calls with the same figures only set texts and states.
void VistaCobro::refrescar() {
    EstadoApp& estado = AlcanceApp::leer(_estado);
    const CalculoCobro c = calculo();
    const qint64 monto = c.montoACobrar();
    _totalCobrar->ponerTexto(dinero::formatearPesos(monto));
    const auto& cliente = estado.carrito().cliente;
    _clienteCobro->setVisible(cliente.has_value());
    if (cliente)
        _clienteCobro->setText(QStringLiteral("Cliente: ") + cliente->nombre);
    // The amount to collect can differ from the cart's total through cash rounding; the line
    // explaining it shows only then. The plus sign is added here for an adjustment of 1 or more.
    const bool redondeado = monto != c.total();
    _lineaRedondeo->setVisible(redondeado);
    if (redondeado)
        _lineaRedondeo->setText(QStringLiteral("Total ") + dinero::formatearPesos(c.total()) +
                                QStringLiteral(" · redondeo efectivo ") + (c.ajusteRedondeo() >= 1 ? QStringLiteral("+") : QString()) +
                                dinero::formatearPesos(c.ajusteRedondeo()));
    // Set from _medio on each refresh. A checkable button toggles itself on a click, so tapping
    // the chosen segment would otherwise leave none checked.
    for (QPushButton* b : _segmentos)
        b->setChecked(b->objectName() == QStringLiteral("medio_") + _medio.codigo());

    const bool efectivo = _medio == MedioPago::efectivo;
    _zonaEfectivo->setVisible(efectivo);
    if (efectivo) {
        // The buttons depend on the amount to collect alone. Tapping one changes the amount
        // received, not this, so the tapped button isn't deleted during its own click.
        if (monto != _sugeridosPara) {
            _sugeridosPara = monto;
            comunes::vaciarCapa(_sugeridos->layout());
            for (qint64 m : billetesSugeridos(monto)) {
                auto* b = _botonContorno(m == monto ? QStringLiteral("Exacto") : dinero::formatearPesos(m), std::nullopt,
                                         _sugeridos);
                b->setObjectName(QStringLiteral("sugerido_%1").arg(m));
                // The amount is captured by value, since the loop that made the button is long
                // over when it is tapped.
                connect(b, &QPushButton::clicked, this, [this, m] {
                    errores::proteger([this, m] {
                        // The field shows the amount without its "$"; the amount itself is set directly.
                        _campoRecibido->ponerTexto(dinero::formatearPesos(m).remove(QLatin1Char('$')));
                        _montoRecibido = m;
                        emit pideRefresco();
                        recibido()->setFocus();
                    });
                });
                _sugeridos->layout()->addWidget(b);
            }
        }
        // Names the state and its figure, so the box is remade only when it would look different.
        // With 8500 to collect, 5000 received gives "falta|3500", 10000 gives "vuelto|1500" and
        // the exact amount "vuelto|0".
        QString clave;
        if (!_montoRecibido)
            clave = QStringLiteral("nada");
        else if (c.faltante() > 0)
            clave = QStringLiteral("falta|") + QString::number(c.faltante());
        else
            clave = QStringLiteral("vuelto|") + QString::number(c.vuelto());
        if (clave != _claveResultado) {
            _claveResultado = clave;
            comunes::vaciarCapa(_capaResultado);
            _capaResultado->addWidget(resultadoEfectivo(c));
        }
    }
    // Method and amount both appear in the notice, so both are in the key. For cash the key is
    // empty, which clears the box when coming back from another method.
    const QString claveAviso = efectivo ? QString() : _medio.codigo() + QString::number(monto);
    if (claveAviso != _claveAvisoMedio) {
        _claveAvisoMedio = claveAviso;
        comunes::vaciarCapa(_capaAvisoMedio);
        if (!efectivo) {
            const QString texto =
                _medio == MedioPago::tarjeta
                    ? QStringLiteral("Cobra ") + dinero::formatearPesos(monto) +
                          QStringLiteral(" en el terminal de tarjetas. Confirma aquí solo cuando el pago esté aprobado.")
                    : QStringLiteral("Verifica que la transferencia por ") + dinero::formatearPesos(monto) +
                          QStringLiteral(" llegó a la cuenta antes de confirmar.");
            auto* aviso = new Aviso(texto, TipoAviso::info, nullptr, _avisoMedio);
            aviso->setObjectName(QStringLiteral("avisoMedio"));
            _capaAvisoMedio->addWidget(aviso);
        }
    }
    _avisoMedio->setVisible(!efectivo);
    _botonConfirmar->ponerTexto(efectivo ? QStringLiteral("Confirmar venta") : QStringLiteral("Pago recibido · Confirmar venta"));
    _botonConfirmar->ponerCargando(_guardando);
    // Off while the payment is short and while a sale is being stored.
    _botonConfirmar->setEnabled(c.puedeConfirmar() && !_guardando);
}

// Returns a new widget without a parent; the layout it is added to in refrescar takes it in. An
// exact payment counts as change of zero, not as a separate case.
QWidget* VistaCobro::resultadoEfectivo(const CalculoCobro& c) {
    const double k = _k;
    if (!_montoRecibido) {
        auto* l = _texto(QStringLiteral("Escribe cuánto entregó el cliente."), 15, 400, colores::secundario, nullptr);
        l->setObjectName(QStringLiteral("resultadoEfectivo"));
        return l;
    }
    const bool falta = c.faltante() > 0;
    const QColor color = falta ? colores::errorTexto : colores::okTexto;
    auto* caja = new QFrame;
    caja->setObjectName(QStringLiteral("resultadoEfectivo"));
    caja->setProperty("texto", falta ? QStringLiteral("Falta") : QStringLiteral("Vuelto"));
    // The selector names this frame, so its background and rounded corners don't spread to the
    // labels inside.
    caja->setStyleSheet(QStringLiteral("QFrame#resultadoEfectivo { background: %1; border-radius: %2px; }")
                            .arg((falta ? colores::errorFondo : colores::okFondo).name())
                            .arg(px(10 * k)));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(px(16 * k), px(16 * k), px(16 * k), px(16 * k));
    fila->setSpacing(px(12 * k));
    fila->addWidget(new VistaIcono(falta ? iconos::error : iconos::checkCirculo, 28 * k, color, caja));
    fila->addWidget(_texto(falta ? QStringLiteral("Falta") : QStringLiteral("Vuelto"), 20, 700, color, caja), 1);
    auto* monto = new TextoCifras(dinero::formatearPesos(falta ? c.faltante() : c.vuelto()), 34 * k, QFont::Bold, color, caja);
    monto->setObjectName(QStringLiteral("montoResultado"));
    monto->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
    monto->ponerEncoger(true);
    fila->addWidget(monto);
    return caja;
}

// ------------------------------------------------------------------------------------------- the method
void VistaCobro::empezar() {
    _medio = MedioPago::efectivo;
    borrarRecibido();
}

// The text in the field and the amount used in the calculation are stored apart, so both are
// emptied.
void VistaCobro::borrarRecibido() {
    if (_campoRecibido)
        recibido()->clear();
    _montoRecibido.reset();
}

// Waits for the next turn of the event loop, because a field that is only now being shown can't
// take the focus yet. The conditions are tested when the timer fires, as the method or the active
// view may have changed by then.
void VistaCobro::enfocarRecibidoLuego() {
    QPointer<VistaCobro> yo(this);
    QTimer::singleShot(0, this, [yo] {
        if (yo && yo->_activa && yo->_medio == MedioPago::efectivo && yo->isVisible())
            yo->recibido()->setFocus(Qt::OtherFocusReason);
    });
}


// For card and transfer the amount received is left out but not forgotten: back in cash, what was
// typed counts again.
CalculoCobro VistaCobro::calculo() {
    EstadoApp& estado = AlcanceApp::leer(_estado);
    return CalculoCobro(estado.carrito().total(), _medio, estado.pos().redondearEfectivo(),
                        _medio == MedioPago::efectivo ? _montoRecibido : std::nullopt);
}

// The exact amount plus the next multiples of common notes, four entries at most and no
// duplicates. For 8500 the notes give 9000, 10000, 10000, 10000 and 20000, so the list is 8500,
// 9000, 10000, 20000. For 20000 each rounding gives 20000 itself and only the exact amount is
// left.
QList<qint64> VistaCobro::billetesSugeridos(qint64 m) {
    QList<qint64> r{m};
    for (qint64 billete : {1000, 2000, 5000, 10000, 20000}) {
        // Integer division rounds up to a multiple of the note: (8500 + 1999) / 2000 = 5, times
        // 2000 is 10000.
        const qint64 c = (m + billete - 1) / billete * billete;
        if (c > m && !r.contains(c))
            r << c;
        if (r.size() >= 4)
            break;
    }
    std::sort(r.begin(), r.end());
    return r;
}

// Null until the cash piece is built and again after desarmar.
QLineEdit* VistaCobro::recibido() const { return _campoRecibido ? _campoRecibido->entrada() : nullptr; }

void VistaCobro::elegirMedio(MedioPago medio) {
    // The amount field hides for card and transfer: the focus it held stays in the view, where Enter confirms.
    const bool focoEnLaVista = isAncestorOf(QApplication::focusWidget());
    // Where the focus was has been noted above, before the refresh hides the amount field and Qt
    // moves the focus away. Focus held by a widget outside this view is left there.
    _medio = medio;
    emit pideRefresco();
    if (medio == MedioPago::efectivo)
        enfocarRecibidoLuego();
    else if (focoEnLaVista || !QApplication::focusWidget())
        setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------------------------------- confirming
QCoro::Task<void> VistaCobro::confirmar() {
    // Enter can arrive again while a sale is being stored or the question about the change is
    // open, or when the view isn't the active one; all of these are ignored.
    if (_guardando || _revisandoVuelto || !_activa)
        co_return;
    // Taken before the first wait: after a co_await the view may be gone, and this local copy can
    // still be asked.
    std::weak_ptr<bool> vivo = _vivo;
    const CalculoCobro c = calculo();
    if (!c.puedeConfirmar()) {
        comunes::mostrarMensaje(this, QStringLiteral("Falta ") + dinero::formatearPesos(c.faltante()) +
                                          QStringLiteral(" para completar el pago."),
                                true);
        recibido()->setFocus();
        co_return;
    }
    // Change from 100,000 up suggests extra zeros in the amount typed. With 8500 to collect,
    // 850000 typed would mean 841500 back, so the cashier is asked first.
    if (c.medio() == MedioPago::efectivo && c.vuelto() >= 100'000) {
        auto pregunta = vueltoCorrecto(c);
        const bool seguir = co_await pregunta;
        // Whether the view still exists is tested before anything else, since the lines after this
        // use its members.
        if (vivo.expired() || !seguir)
            co_return;
    }
    EstadoApp& estado = AlcanceApp::leer(_estado);
    if (!estado.usuario())
        co_return;
    // Only the button changes here: nothing may fail between the checks and the storing.
    _guardando = true;
    _botonConfirmar->ponerCargando(true);
    std::optional<Venta> venta;
    // Failures are carried out of the handlers in variables, because C++ doesn't allow co_await
    // inside a catch block and the dialog below needs one.
    std::exception_ptr falla;
    QString errorPos;
    try {
        // The store gets the cart, the method, the amount and the rounding setting, not the
        // figures worked out in c.
        venta = estado.pos().ventas().confirmar(estado.carrito(), _medio, _montoRecibido,
                                                estado.pos().redondearEfectivo(), *estado.usuario());
    } catch (const ErrorPos& e) {
        errorPos = e.mensaje();
    } catch (...) {
        falla = std::current_exception();
    }
    // An ErrorPos brings its own message for the cashier. The flag goes down before the refresh,
    // so the button comes back enabled.
    if (!errorPos.isEmpty()) {
        _guardando = false;
        emit pideRefresco();
        comunes::mostrarMensaje(this, errorPos, true);
        co_return;
    }
    if (falla) {
        // Other exceptions are logged first, then explained in a dialog that has to be
        // acknowledged, since the goods must not be handed over.
        arranque_nativo::anotarError(falla, errores::trazaActual());
        _guardando = false;
        emit pideRefresco();
        auto aviso = comunes::confirmar(this, QStringLiteral("Entendido"),
                                        errores::explicarError(falla) +
                                            QStringLiteral("\n\nLa venta sigue en la pantalla. No entregues los productos todavía."),
                                        QStringLiteral("La venta NO quedó guardada"), std::nullopt);
        co_await aviso;
        // The dialog may have outlived the view or its turn on the screen, so both are tested
        // before the focus is moved.
        if (!vivo.expired() && _activa)
            recibido()->setFocus();
        co_return;
    }
    // Cleared before the signal, so whoever receives the sale finds the view idle. Nothing is
    // touched after the signal, which leaves its receiver free to take the view down.
    _guardando = false;
    emit ventaRegistrada(*venta);
}

// The calculation is taken by value because a coroutine's reference parameter could dangle once it
// has been suspended. True means the sale goes on; false means the amount was erased or the view
// is gone.
QCoro::Task<bool> VistaCobro::vueltoCorrecto(CalculoCobro c) {
    std::weak_ptr<bool> vivo = _vivo;
    const QString r = dinero::formatearPesos(_montoRecibido.value_or(0));
    bool si = false;
    // From 1,000,000 of change there is no question, only a refusal. With 8500 to collect, 8500000
    // typed would give 8491500 back and is turned down outright.
    if (c.vuelto() >= 1'000'000) {
        comunes::mostrarMensaje(this, r + QStringLiteral(" no puede ser lo que entregó el cliente. Escribe de nuevo el monto."),
                                true);
    } else {
        // Makes confirmar ignore further presses of Enter while the question is open. It is
        // cleared only after the check that the view still exists.
        _revisandoVuelto = true;
        auto pregunta = comunes::confirmar(this, QStringLiteral("Sí, está bien"),
                                           QStringLiteral("El vuelto sería de ") + dinero::formatearPesos(c.vuelto()) +
                                               QStringLiteral(". Revisa que el monto esté bien escrito."),
                                           QStringLiteral("¿El cliente entregó ") + r + QStringLiteral("?"),
                                           QStringLiteral("Corregir"), false, true);
        si = co_await pregunta;
        if (vivo.expired())
            co_return false;
        _revisandoVuelto = false;
        if (si)
            co_return true;
    }
    // Reached by the refusal and by "Corregir": the amount is erased and refreshed, and the cursor
    // waits in the field for a new one.
    borrarRecibido();
    emit pideRefresco();
    recibido()->setFocus();
    co_return false;
}


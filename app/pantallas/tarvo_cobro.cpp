// The register's payment: the way in with its shift and customer checks, the payment view with its suggested
// amounts and change, the confirmation that stores the sale, and the view of the sale just registered.
#include "db/turnos.h"
#include "db/ventas.h"
#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/tarvo.h"
#include "plataforma/arranque_nativo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/area_desplazable.h"
#include "widgets/boleta.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// A view filled by one such area (which never takes the focus): the view scrolls when its panel is shorter.
QScrollArea* llenarConDesplazable(QWidget* vista) {
    auto* exterior = new QVBoxLayout(vista);
    exterior->setContentsMargins(0, 0, 0, 0);
    // The area becomes the view's single child in the layout; the caller still has to hand it the
    // content with setWidget, and both callers turn off the content's background fill after that.
    auto* a = area_desplazable::vertical(vista);
    a->setFocusPolicy(Qt::NoFocus);
    exterior->addWidget(a);
    return a;
}

// The question asked before the payment when the sale has no customer. Closes with 1 for "persona natural",
// 2 for "es cliente" and 0 for nothing.
class DialogoSinCliente : public Dialogo {
public:
    // Each of the three buttons closes the dialog with its own number, which _irACobro receives by
    // awaiting resultado(). The numbers are a contract between the two: 1 goes on to the payment,
    // 2 opens the customer choice first, 0 returns to the search field.
    explicit DialogoSinCliente(QWidget* contexto)
        : Dialogo(contexto, QStringLiteral("No has puesto el nombre del cliente"), true, 488) {
        setObjectName(QStringLiteral("dialogoSinCliente"));
        auto* icono = new VistaIcono(iconos::info, 44, Colores::marca(), tarjeta());
        icono->ponerIcono(Icono{0xe7ff, "person_outline"});
        // Index 0 puts the icon above whatever the body already holds; the question and the
        // buttons are appended below it.
        cuerpo()->insertWidget(0, icono, 0, Qt::AlignHCenter);
        auto* pregunta = new QLabel(QStringLiteral("¿Es un cliente de la tienda o una persona natural?"), tarjeta());
        pregunta->setWordWrap(true);
        pregunta->setAlignment(Qt::AlignCenter);
        estiloTexto(pregunta, 18, 400);
        cuerpo()->addWidget(pregunta);
        cuerpo()->addSpacing(px(8));
        natural = new BotonPrincipal(QStringLiteral("Persona natural, seguir sin nombre"), [this] { cerrar(1); }, tarjeta());
        natural->setObjectName(QStringLiteral("botonPersonaNatural"));
        natural->ponerIcono(iconos::flechaAdelante);
        natural->ponerGrande(true);
        natural->ponerAnchoCompleto(true);
        cuerpo()->addWidget(natural);
        auto* esCliente = new QPushButton(QStringLiteral("Es cliente, poner el nombre"), tarjeta());
        esCliente->setObjectName(QStringLiteral("botonEsCliente"));
        esCliente->setProperty("tipo", "contorno");
        esCliente->setFocusPolicy(Qt::TabFocus);
        esCliente->setIcon(iconos::qicon(Icono{0xe7fe, "person_add"}, px(22), colores::texto));
        esCliente->setIconSize(QSize(px(22), px(22)));
        esCliente->setMinimumSize(px(64), px(56));
        connect(esCliente, &QPushButton::clicked, this, [this] { cerrar(2); });
        cuerpo()->addWidget(esCliente);
        auto* volver = new QPushButton(QStringLiteral("Volver a la venta"), tarjeta());
        volver->setObjectName(QStringLiteral("botonVolverVenta"));
        volver->setProperty("tipo", "texto");
        volver->setFocusPolicy(Qt::TabFocus);
        connect(volver, &QPushButton::clicked, this, [this] { cerrar(0); });
        cuerpo()->addWidget(volver, 0, Qt::AlignHCenter);
        ponerPredeterminado(natural);
    }
    // Public so that _irACobro can give it the focus once the dialog is open. The card is its
    // parent and owns it.
    BotonPrincipal* natural;
};

// The content of the sale-registered view. Its scroll area sizes it by the height its wrapped texts need at
// the panel's width, which counts every line of the mini receipt: a sale of many lines would push the buttons
// below the panel. The height asked for counts the mini receipt at its smallest instead; the column then
// shrinks it to the room left and only a panel too short for everything else scrolls.
class ContenidoVentaLista : public QWidget {
public:
    using QWidget::QWidget;
    // The part whose shrinking is discounted from the height. Set by _vistaLista to the mini
    // receipt; while it is null, or once that widget is gone, the plain height applies.
    QPointer<QWidget> encoge;
    int heightForWidth(int ancho) const override {
        // A negative height means that no height depends on the width, and it is passed on
        // untouched. Otherwise the mini receipt's spare height is taken off: with 900 needed, a
        // size hint of 400 and a minimum of 120, the answer is 900 - 280 = 620.
        const int h = QWidget::heightForWidth(ancho);
        if (h < 0 || !encoge)
            return h;
        // The floor of zero covers a minimum larger than the hint, where the subtraction would
        // otherwise add height.
        return h - std::max(0, encoge->sizeHint().height() - encoge->minimumSizeHint().height());
    }
};

// A compact list of a stored sale's lines that appears sliding down.
class MiniBoleta : public QFrame {
public:
    // Builds the heading with the product count and a scrolling column with one row per line, then
    // bounds the column's height and starts the entrance. Sizes are multiplied by k before px, so
    // the receipt follows the scale of the screen that shows it.
    MiniBoleta(const Venta& venta, double k, QWidget* padre) : QFrame(padre), _k(k) {
        setObjectName(QStringLiteral("miniBoleta"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(px(16 * k), px(12 * k), px(16 * k), px(12 * k));
        col->setSpacing(px(6 * k));
        auto* cabeza = new QHBoxLayout;
        cabeza->setSpacing(px(6 * k));
        cabeza->addWidget(new VistaIcono(tarvo_iconos::boleta, 18 * k, colores::secundario, this));
        auto* n = new QLabel(productosTexto(venta.lineas.size()), this);
        n->setObjectName(QStringLiteral("cuentaProductos"));
        estiloTexto(n, 14 * k, 700);
        cabeza->addWidget(n, 1);
        col->addLayout(cabeza);
        auto* desplaza = area_desplazable::vertical(this);
        auto* lineas = new QWidget;
        lineas->setAutoFillBackground(false);
        auto* colL = new QVBoxLayout(lineas);
        colL->setContentsMargins(0, 0, 0, 0);
        colL->setSpacing(0);
        for (const LineaVenta& l : venta.lineas) {
            auto* fila = new QHBoxLayout;
            fila->setContentsMargins(0, px(3 * k), 0, px(3 * k));
            fila->setSpacing(px(8 * k));
            auto* nombre = new TextoCifras(dinero::formatearCantidad(l.cantidadMilesimas) + QStringLiteral(" × ") + l.nombre,
                                           14 * k, QFont::Normal, colores::texto, lineas);
            nombre->setObjectName(QStringLiteral("lineaMini"));
            fila->addWidget(nombre, 1);
            // The line total is computed here from the unit price and the quantity through
            // dinero::totalLinea, not read from a stored figure.
            auto* total = new TextoCifras(dinero::formatearPesos(dinero::totalLinea(l.precioUnitario, l.cantidadMilesimas)),
                                          14 * k, QFont::DemiBold, colores::texto, lineas);
            total->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
            fila->addWidget(total);
            colL->addLayout(fila);
        }
        // Takes the leftover height, so that a few rows stay together at the top instead of
        // spreading apart.
        colL->addStretch(1);
        desplaza->setWidget(lineas);
        lineas->setAutoFillBackground(false);  // setWidget turns it on
        col->addWidget(desplaza);
        // As tall as the lines need, shrinking to the room left.
        const int altoLinea = static_cast<int>(QFontMetricsF(fuente(14 * k)).height()) + px(6 * k);
        // At least two rows stay visible, or one if the sale has a single line. With five lines
        // the area may shrink to two rows, the rest being reached by scrolling, and may grow to
        // five rows plus a small slack.
        desplaza->setMinimumHeight(std::min<int>(altoLinea * 2, altoLinea * static_cast<int>(venta.lineas.size())));
        desplaza->setMaximumHeight(altoLinea * static_cast<int>(venta.lineas.size()) + px(4 * k));
        _efecto = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(_efecto);
        const int ms = Movimiento::duracion(this, 600);
        // A duration of zero or less means no entrance. Removing an effect from a widget deletes
        // it, so the pointer is cleared together with it here and again when the animation
        // finishes.
        if (ms <= 0) {
            setGraphicsEffect(nullptr);
            _efecto = nullptr;
        } else {
            // Transparent from the start, because the animation begins one turn of the event loop
            // later and a first paint before that would show the receipt at full strength.
            _efecto->setOpacity(0);
            auto* anim = new QVariantAnimation(this);
            anim->setDuration(ms);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            anim->setEasingCurve(Movimiento::curvaEntrada());
            // One value drives both the fade and the slide. Halfway, at t = 0.5, the opacity is
            // 0.5 and the offset 9 of its 18 units; at t = 1 the offset is 0. The top margin moves
            // the contents and paintEvent moves the background by the same offset, so the two stay
            // together.
            connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                const double t = v.toDouble();
                if (_efecto)
                    _efecto->setOpacity(t);
                _desplazamiento = (1 - t) * 18;
                setContentsMargins(0, px(_desplazamiento * _k), 0, 0);
            });
            // Drops the effect when the fade is done, so that the receipt is painted directly
            // again, and leaves the margins at zero, as they are when there is no animation.
            connect(anim, &QVariantAnimation::finished, this, [this] {
                setGraphicsEffect(nullptr);
                _efecto = nullptr;
                setContentsMargins(0, 0, 0, 0);
            });
            // Starts from the event loop, after the code that is building the view has returned.
            // With the animation as context the call is dropped if the receipt is destroyed first,
            // and the animation deletes itself at its end.
            QTimer::singleShot(0, anim, [anim] { anim->start(QAbstractAnimation::DeleteWhenStopped); });
        }
    }

protected:
    // Draws the rounded background by hand so that its top edge can follow the slide. The half
    // pixel insets centre the one pixel border on the pixel grid and keep it inside the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFFE6E9EDu), 1));
        p.setBrush(QColor(0xFFF5F6F8u));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5 + pxf(_desplazamiento * _k), -0.5, -0.5), pxf(10 * _k),
                          pxf(10 * _k));
    }

private:
    double _k;
    // The current slide offset before k and px are applied: it goes from 18 down to 0 during the
    // entrance and stays 0 without one.
    double _desplazamiento = 0;
    // Null when no fade is running; the widget owns the effect, this is just a way to reach it.
    QGraphicsOpacityEffect* _efecto = nullptr;
};
}  // namespace

// ----------------------------------------------------------------------------------------- way to payment
QCoro::Task<void> PantallaTarvo::_irACobro() {
    // Taken before the first wait. The screen can be destroyed while this coroutine is suspended,
    // so after each wait this pointer is tested before a member is touched.
    std::weak_ptr<bool> vivo = _vivo;
    EstadoApp& estado = _est();
    if (estado.carrito().vacio() || _modo != Modo::venta)
        co_return;
    // Without an open shift the payment does not start; the cart stays as it is and a message
    // tells the cashier what to do first.
    if (!estado.pos().turnos().abierto()) {
        comunes::mostrarMensaje(this, QStringLiteral("Abre un turno antes de cobrar."), true);
        co_return;
    }
    // Asked when the cart has no customer and the cashier has not yet answered "persona natural".
    // That answer sets _clientePreguntado, so coming back to the payment does not repeat the
    // question while the flag stands.
    if (!estado.carrito().cliente && !_clientePreguntado) {
        _preguntandoCliente = true;
        auto* d = new DialogoSinCliente(this);
        _dialogoCliente = d;
        d->open();
        d->natural->setFocus(Qt::OtherFocusReason);
        // The dialog may be destroyed during the wait, for instance together with the screen, so
        // it is reached afterwards through a guarded pointer.
        QPointer<Dialogo> dp(d);
        int r = 0;
        try {
            r = co_await d->resultado();
        } catch (...) {
            // On a failure the flag is released if the screen still exists, and the exception goes
            // on to whoever awaits this coroutine.
            if (!vivo.expired())
                _preguntandoCliente = false;
            throw;
        }
        // Comes before the test of the screen because it uses nothing but the local pointer, so
        // the dialog is let go on every normal outcome.
        if (dp)
            dp->deleteLater();
        if (vivo.expired())
            co_return;
        _preguntandoCliente = false;
        _dialogoCliente = nullptr;
        // Going back to the sale leaves _clientePreguntado as it was, so the next attempt asks
        // again.
        if (r == 0) {
            _buscar->setFocus();
            co_return;
        }
        // The customer choice may end without a customer; then the cashier stays in the sale and
        // no payment opens. _clientePreguntado is not set on this path, since the cart's customer
        // already answers the question next time.
        if (r == 2) {
            auto eleccion = _elegirCliente();
            co_await eleccion;
            if (vivo.expired() || !_est().carrito().cliente)
                co_return;
        } else {
            _clientePreguntado = true;
        }
    }
    // Checked a second time because the cart and the mode may have changed while the dialog or the
    // customer choice was open.
    if (_est().carrito().vacio() || _modo != Modo::venta)
        co_return;
    // Every entry to the payment starts with cash and no amount, so nothing typed for an earlier
    // attempt is carried over. recibido() is used without a null test, which requires the payment
    // view to be built by now.
    _medio = MedioPago::efectivo;
    recibido()->clear();
    _montoRecibido.reset();
    _ponerModo(Modo::cobro);
    _enfocarRecibidoLuego();
}

// Puts the cursor in the amount field one turn of the event loop later, when the mode switch has
// taken effect. The conditions are tested at that moment and not now: if the cashier has meanwhile
// chosen card or gone back to the sale, the focus is left alone.
void PantallaTarvo::_enfocarRecibidoLuego() {
    QPointer<PantallaTarvo> yo(this);
    QTimer::singleShot(0, this, [yo] {
        if (yo && yo->_modo == Modo::cobro && yo->_medio == MedioPago::efectivo && yo->isVisible())
            yo->recibido()->setFocus(Qt::OtherFocusReason);
    });
}

// Works out the payment from the current cart, method and rounding setting. It is made anew on
// each call, so what _refrescarCobro shows and what _confirmar checks come from the same inputs.
// An amount typed for cash does not count while another method is chosen; it stays in
// _montoRecibido.
CalculoCobro PantallaTarvo::_calculo() {
    EstadoApp& estado = _est();
    return CalculoCobro(estado.carrito().total(), _medio, estado.pos().redondearEfectivo(),
                        _medio == MedioPago::efectivo ? _montoRecibido : std::nullopt);
}

// Offers the exact amount plus that amount rounded up to each banknote, without repeats, in
// ascending order and four at most. For 3500 the steps give 4000, 4000 again, 5000 and 10000, so
// the list is 3500, 4000, 5000, 10000 and the loop stops before 20000.
QList<qint64> PantallaTarvo::_billetesSugeridos(qint64 m) {
    QList<qint64> r{m};
    for (qint64 billete : {1000, 2000, 5000, 10000, 20000}) {
        // Whole-number rounding up: for 3500 and 2000, 5499 / 2000 is 2, which gives 4000. An
        // amount that is already a multiple gives itself and is skipped by the test below; an
        // amount of zero therefore offers just the exact button.
        const qint64 c = (m + billete - 1) / billete * billete;
        if (c > m && !r.contains(c))
            r << c;
        if (r.size() >= 4)
            break;
    }
    std::sort(r.begin(), r.end());
    return r;
}

// Null until the payment view has created the field. Callers that use the result directly rely on
// the view being there.
QLineEdit* PantallaTarvo::recibido() const { return _campoRecibido ? _campoRecibido->entrada() : nullptr; }

// Leaves the payment without storing anything. The amount typed so far needs no clearing here,
// because _irACobro resets it on the next way in.
void PantallaTarvo::_volverALaVenta() {
    _ponerModo(Modo::venta);
    _buscar->setFocus();
}

void PantallaTarvo::_elegirMedio(MedioPago medio) {
    // The amount field hides for card and transfer: the focus it held stays in the view, where Enter confirms.
    const bool focoEnLaVista = _paginaCobro->isAncestorOf(QApplication::focusWidget());
    _medio = medio;
    refrescar();
    // Cash sends the focus to the amount field. Card and transfer send it to the view itself if it
    // was in this view or nowhere; a focus held elsewhere is not taken away.
    if (medio == MedioPago::efectivo)
        _enfocarRecibidoLuego();
    else if (focoEnLaVista || !QApplication::focusWidget())
        _paginaCobro->findChild<VistaConEnter*>()->setFocus(Qt::OtherFocusReason);
}

// --------------------------------------------------------------------------------------------- payment view
QWidget* PantallaTarvo::_vistaCobro() {
    // Builds the widgets of the payment once, with the changing texts left empty; _refrescarCobro
    // fills them from the state. The members assigned here are used there without null tests, so
    // this has to run before the first refresh of the payment.
    const double k = _k;
    // Enter and the confirm button lead to the same coroutine, and the tests at the start of
    // _confirmar discard a second call while one is in progress.
    auto* vista = new VistaConEnter([this] { errores::lanzar(_confirmar()); });
    vista->setObjectName(QStringLiteral("vistaCobro"));
    auto* desplaza = llenarConDesplazable(vista);
    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(px(20 * k), px(20 * k), px(20 * k), px(20 * k));
    col->setSpacing(0);

    auto* atras = _botonIcono(tarvo_iconos::flechaAtras, 26, colores::texto, QStringLiteral("Volver a la venta (Esc)"), contenido);
    atras->setObjectName(QStringLiteral("atrasCobro"));
    connect(atras, &QToolButton::clicked, this, [this] { errores::proteger([this] { _volverALaVenta(); }); });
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

    // Method selector: exactly one segment selected.
    auto* selector = new QWidget(contenido);
    selector->setObjectName(QStringLiteral("selectorMedio"));
    auto* filaSel = new QHBoxLayout(selector);
    filaSel->setContentsMargins(0, 0, 0, 0);
    filaSel->setSpacing(0);
    // Empties the list first, so that it holds the buttons of this build and not pointers to those
    // of an earlier one.
    _segmentos.clear();
    const std::tuple<MedioPago, Icono, QString> medios[] = {
        {MedioPago::efectivo, tarvo_iconos::billetes, QStringLiteral("Efectivo")},
        {MedioPago::tarjeta, tarvo_iconos::tarjeta, QStringLiteral("Tarjeta")},
        {MedioPago::transferencia, tarvo_iconos::flechasCruzadas, QStringLiteral("Transferencia")}};
    int i = 0;
    for (const auto& [medio, icono, texto] : medios) {
        auto* b = new QPushButton(selector);
        // The name is also a key: _refrescarCobro compares it with the code of the chosen method
        // to decide which segment is checked.
        b->setObjectName(QStringLiteral("medio_") + medio.codigo());
        // A click toggles a checkable button by itself. _elegirMedio then refreshes and every
        // segment is set from _medio, so clicking the selected one leaves it selected.
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
        b->setAccessibleName(texto);
        auto* dentro = new QVBoxLayout(b);
        auto* vi = new VistaIcono(icono, 22 * k, colores::texto, b);
        auto* t = new QLabel(texto, b);
        t->setAlignment(Qt::AlignCenter);
        // The label covers part of the button; clicks pass through it to the button underneath.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        dentro->addWidget(vi, 0, Qt::AlignHCenter);
        dentro->addWidget(t);
        const int pos = i++;
        // Margins, corners and font size are computed inside the callback, so each run uses the
        // scale that px gives at that time. The position is captured by value because the counter
        // has moved on by then.
        alAjustar(b, [b, t, dentro, k, pos] {
            dentro->setContentsMargins(px(8 * k), px(6 * k), px(8 * k), px(6 * k));
            dentro->setSpacing(px(2 * k));
            const QString radio = QString::number(px(10 * k));
            // The first segment is rounded on its left side, the last, at position 2, on its right
            // and the middle one not at all, so the three read as one bar. Adding a method means
            // changing that 2.
            const QString esquinas = pos == 0   ? QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px; "
                                                                 "border-top-right-radius: 0; border-bottom-right-radius: 0;")
                                                      .arg(radio)
                                     : pos == 2 ? QStringLiteral("border-top-right-radius: %1px; border-bottom-right-radius: %1px; "
                                                                 "border-top-left-radius: 0; border-bottom-left-radius: 0;")
                                                      .arg(radio)
                                                : QStringLiteral("border-radius: 0;");
            b->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; padding: 0; %2 }"
                                            " QPushButton:checked { background: %3; border: 2px solid %4; }")
                                 .arg(px(64 * k))
                                 .arg(esquinas, Colores::marcaSuave().name(), Colores::marca().name()));
            t->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; background: transparent;").arg(px(16 * k)));
        });
        // The click handler outlives the local array that the loop variable refers to, so it keeps
        // its own copy of the method.
        const MedioPago m = medio;
        connect(b, &QPushButton::clicked, this, [this, m] { errores::proteger([this, m] { _elegirMedio(m); }); });
        filaSel->addWidget(b, 1);
        _segmentos << b;
    }
    col->addWidget(selector);
    col->addSpacing(px(20 * k));

    // Cash: amount received, suggested amounts and the change box.
    _zonaEfectivo = new QWidget(contenido);
    auto* colE = new QVBoxLayout(_zonaEfectivo);
    colE->setContentsMargins(0, 0, 0, 0);
    colE->setSpacing(0);
    _campoRecibido = new CampoPesos(QStringLiteral("Monto recibido"), true, _zonaEfectivo);
    _campoRecibido->setObjectName(QStringLiteral("campoRecibido"));
    // Each edit of the amount arrives here and leads to a refresh of the totals and the change.
    // Edits made while _construyendo is set are ignored. An empty optional means that there is no
    // amount, which is different from an amount of zero.
    _campoRecibido->alCambiar = [this](std::optional<qint64> v) {
        if (_construyendo)
            return;
        _montoRecibido = v;
        errores::proteger([this] { refrescar(); }, false);
    };
    colE->addWidget(_campoRecibido);
    colE->addSpacing(px(10 * k));
    _sugeridos = new QWidget(_zonaEfectivo);
    _sugeridos->setObjectName(QStringLiteral("sugeridos"));
    // The layout belongs to _sugeridos from its construction on; _refrescarCobro reaches it again
    // through layout() to replace the buttons.
    new DisposicionFluida(8 * k, 8 * k, false, _sugeridos);
    colE->addWidget(_sugeridos);
    colE->addSpacing(px(20 * k));
    // Holds one widget at a time, the hint or the box with the missing amount or the change;
    // _refrescarCobro swaps it.
    _caja = new QWidget(_zonaEfectivo);
    _capaResultado = new QVBoxLayout(_caja);
    _capaResultado->setContentsMargins(0, 0, 0, 0);
    colE->addWidget(_caja);
    col->addWidget(_zonaEfectivo);
    _avisoMedio = new QWidget(contenido);
    _capaAvisoMedio = new QVBoxLayout(_avisoMedio);
    _capaAvisoMedio->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_avisoMedio);
    col->addSpacing(px(24 * k));
    _botonConfirmar = new BotonPrincipal(QStringLiteral("Confirmar venta"), [this] { errores::lanzar(_confirmar()); }, contenido);
    _botonConfirmar->setObjectName(QStringLiteral("botonConfirmar"));
    _botonConfirmar->ponerIcono(iconos::check);
    _botonConfirmar->ponerGrande(true);
    _botonConfirmar->ponerAnchoCompleto(true);
    col->addWidget(_botonConfirmar);
    col->addSpacing(px(10 * k));
    auto* volver = _botonContorno(QStringLiteral("Volver a la venta"), std::nullopt, contenido);
    volver->setObjectName(QStringLiteral("volverALaVenta"));
    connect(volver, &QPushButton::clicked, this, [this] { errores::proteger([this] { _volverALaVenta(); }); });
    col->addWidget(volver);
    col->addStretch(1);
    desplaza->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    return vista;
}

// Brings the payment view in line with the cart, the method and the amount received. Plain texts
// are rewritten on every call; the suggested amounts, the result box and the notice are rebuilt
// just when the value or key remembered for them changes, so typing does not recreate them all.
void PantallaTarvo::_refrescarCobro() {
    EstadoApp& estado = _est();
    const CalculoCobro c = _calculo();
    const qint64 monto = c.montoACobrar();
    _totalCobrar->ponerTexto(dinero::formatearPesos(monto));
    const auto& cliente = estado.carrito().cliente;
    _clienteCobro->setVisible(cliente.has_value());
    if (cliente)
        _clienteCobro->setText(QStringLiteral("Cliente: ") + cliente->nombre);
    // The charge differs from the cart's total when cash rounding applies. The explaining line
    // appears just then, with a plus sign written here for an adjustment of 1 or more.
    const bool redondeado = monto != c.total();
    _lineaRedondeo->setVisible(redondeado);
    if (redondeado)
        _lineaRedondeo->setText(QStringLiteral("Total ") + dinero::formatearPesos(c.total()) +
                                QStringLiteral(" · redondeo efectivo ") + (c.ajusteRedondeo() >= 1 ? QStringLiteral("+") : QString()) +
                                dinero::formatearPesos(c.ajusteRedondeo()));
    for (QPushButton* b : _segmentos)
        b->setChecked(b->objectName() == QStringLiteral("medio_") + _medio.codigo());

    const bool efectivo = _medio == MedioPago::efectivo;
    _zonaEfectivo->setVisible(efectivo);
    if (efectivo) {
        // The buttons depend on the charge alone. Choosing one changes the amount received and not
        // the charge, so the refresh inside its click handler does not replace the button that is
        // being clicked.
        if (monto != _sugeridosPara) {
            _sugeridosPara = monto;
            comunes::vaciarCapa(_sugeridos->layout());
            for (qint64 m : _billetesSugeridos(monto)) {
                auto* b = _botonContorno(m == monto ? QStringLiteral("Exacto") : dinero::formatearPesos(m), std::nullopt,
                                         _sugeridos);
                b->setObjectName(QStringLiteral("sugerido_%1").arg(m));
                connect(b, &QPushButton::clicked, this, [this, m] {
                    errores::proteger([this, m] {
                        // The field shows the amount without its "$"; the amount itself is set directly.
                        _campoRecibido->ponerTexto(dinero::formatearPesos(m).remove(QLatin1Char('$')));
                        // Assigned after the text, so this value stands whatever the field
                        // reported while its text changed, and before the refresh, which computes
                        // the change from it.
                        _montoRecibido = m;
                        refrescar();
                        recibido()->setFocus();
                    });
                });
                _sugeridos->layout()->addWidget(b);
            }
        }
        // The key names the state and its figure. With 3500 to pay, 3000 received gives
        // "falta|500" and 5000 gives "vuelto|1500"; no amount gives "nada". The exact amount
        // counts as change of 0.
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
            _capaResultado->addWidget(_resultadoEfectivo(c));
        }
    }
    // Empty for cash, otherwise the method's code followed by the amount. Going to cash thus
    // clears the notice, and returning to card or transfer, or a different amount, builds it again
    // with the right figure.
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
    // Disabled while the payment is incomplete and while a sale is being stored.
    _botonConfirmar->setEnabled(c.puedeConfirmar() && !_guardando);
}

// Returns a new widget without a parent; adding it to _capaResultado gives it one. It shows the
// hint, the missing amount or the change, the same three cases as the key in _refrescarCobro.
QWidget* PantallaTarvo::_resultadoEfectivo(const CalculoCobro& c) {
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
    // The selector names this one frame, so the background and the rounded corners do not spread
    // to the frames and labels inside it.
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

// ------------------------------------------------------------------------------------------- confirming
QCoro::Task<void> PantallaTarvo::_confirmar() {
    // Enter can arrive again while the sale is being stored or the question about the change is
    // open. These tests keep one confirmation from running inside another, which could store the
    // sale twice.
    if (_guardando || _revisandoVuelto || _modo != Modo::cobro)
        co_return;
    std::weak_ptr<bool> vivo = _vivo;
    const CalculoCobro c = _calculo();
    if (!c.puedeConfirmar()) {
        comunes::mostrarMensaje(this, QStringLiteral("Falta ") + dinero::formatearPesos(c.faltante()) +
                                          QStringLiteral(" para completar el pago."),
                                true);
        recibido()->setFocus();
        co_return;
    }
    // A very large change usually means extra zeros in the amount. With 5000 to pay, 50000
    // received goes through with 45000 of change, 500000 gives 495000 and asks first, and 5000000
    // is refused by _vueltoCorrecto.
    if (c.medio() == MedioPago::efectivo && c.vuelto() >= 100'000) {
        auto pregunta = _vueltoCorrecto(c);
        const bool seguir = co_await pregunta;
        if (vivo.expired() || !seguir)
            co_return;
    }
    EstadoApp& estado = _est();
    // The sale is stored under the person logged in; without one the coroutine ends here and
    // nothing is written.
    if (!estado.usuario())
        co_return;
    // Only the button changes here: nothing may fail between the checks and the storing.
    _guardando = true;
    _botonConfirmar->ponerCargando(true);
    std::optional<Venta> venta;
    // The outcome is carried out of the try block in these variables because C++ does not allow
    // co_await inside a catch handler, and the failure path below waits for a dialog.
    std::exception_ptr falla;
    QString errorPos;
    try {
        venta = estado.pos().ventas().confirmar(estado.carrito(), _medio, _montoRecibido,
                                                estado.pos().redondearEfectivo(), *estado.usuario());
    } catch (const ErrorPos& e) {
        errorPos = e.mensaje();
    } catch (...) {
        falla = std::current_exception();
    }
    // A refusal with its own message is shown as it is. The cart is kept, and _guardando is
    // released before the refresh so that the button becomes usable again.
    if (!errorPos.isEmpty()) {
        _guardando = false;
        refrescar();
        comunes::mostrarMensaje(this, errorPos, true);
        co_return;
    }
    // For any other failure the error is logged and the cashier has to acknowledge that the sale
    // was not saved. The cart and the payment mode are not changed here, so the sale can be tried
    // again.
    if (falla) {
        arranque_nativo::anotarError(falla, errores::trazaActual());
        _guardando = false;
        refrescar();
        auto aviso = comunes::confirmar(this, QStringLiteral("Entendido"),
                                        errores::explicarError(falla) +
                                            QStringLiteral("\n\nLa venta sigue en la pantalla. No entregues los productos todavía."),
                                        QStringLiteral("La venta NO quedó guardada"), std::nullopt);
        co_await aviso;
        // The dialog has been open for an unknown time: the focus goes back to the amount field if
        // the screen still exists and is still in the payment.
        if (!vivo.expired() && _modo == Modo::cobro)
            recibido()->setFocus();
        co_return;
    }
    // Reached only after the store succeeded. Emptying the cart any earlier would lose the sale on
    // a failure.
    estado.ponerCarrito(Carrito());
    _limpiarCantidades();
    _guardando = false;
    // Set before the switch to the list mode, because _vistaLista reads the sale through this
    // member without testing that it is there.
    _ventaLista = venta;
    _vistaListaActual = nullptr;
    _ponerModo(Modo::lista);
    estado.huboCambios();
    QPointer<PantallaTarvo> yo(this);
    // Waits for the event loop so that the new view is in place, then focuses the button that
    // _vistaLista left in _botonNuevaVenta, provided the screen and the button still exist.
    QTimer::singleShot(0, this, [yo] {
        if (yo && yo->isVisible() && yo->_botonNuevaVenta)
            yo->_botonNuevaVenta->setFocus(Qt::OtherFocusReason);
    });
}

// Answers true only when the cashier confirms the amount; on a refusal or a correction it clears
// the field and answers false. The calculation is taken by value because a coroutine's reference
// parameter could outlive what it refers to across the wait.
QCoro::Task<bool> PantallaTarvo::_vueltoCorrecto(CalculoCobro c) {
    std::weak_ptr<bool> vivo = _vivo;
    // Formatted up front, so both messages name the amount as it was entered.
    const QString r = dinero::formatearPesos(_montoRecibido.value_or(0));
    bool si = false;
    // Change of a million or more is rejected without a question; from 100000, the limit tested by
    // _confirmar, up to that point the cashier decides.
    if (c.vuelto() >= 1'000'000) {
        comunes::mostrarMensaje(this, r + QStringLiteral(" no puede ser lo que entregó el cliente. Escribe de nuevo el monto."),
                                true);
    } else {
        // Makes _confirmar ignore further calls while the question is open.
        _revisandoVuelto = true;
        auto pregunta = comunes::confirmar(this, QStringLiteral("Sí, está bien"),
                                           QStringLiteral("El vuelto sería de ") + dinero::formatearPesos(c.vuelto()) +
                                               QStringLiteral(". Revisa que el monto esté bien escrito."),
                                           QStringLiteral("¿El cliente entregó ") + r + QStringLiteral("?"),
                                           QStringLiteral("Corregir"), false, true);
        si = co_await pregunta;
        // With the screen gone the answer is false and no member is touched, not even the flag.
        if (vivo.expired())
            co_return false;
        _revisandoVuelto = false;
        if (si)
            co_return true;
    }
    // Shared by the refused amount and the answer "Corregir": the field and the stored amount are
    // emptied together, the view is refreshed and the cursor waits for a new figure.
    recibido()->clear();
    _montoRecibido.reset();
    refrescar();
    recibido()->setFocus();
    co_return false;
}

// ---------------------------------------------------------------------------------- sale registered
QWidget* PantallaTarvo::_vistaLista() {
    // Requires _ventaLista to be set. What is shown below comes from the stored sale and not from
    // the cart, which _confirmar has already emptied.
    const Venta& v = *_ventaLista;
    const double k = _k;
    auto* vista = new VistaConEnter([this] { errores::proteger([this] { _nuevaVenta(); }); });
    vista->setObjectName(QStringLiteral("vistaLista"));
    vista->ponerParaLeer();  // the change to hand back stays on screen after a double Enter
    // Scrolls when the panel is shorter than the view (a large zoom on a small window).
    auto* desplaza = llenarConDesplazable(vista);
    auto* contenido = new ContenidoVentaLista;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(px(24 * k), px(24 * k), px(24 * k), px(24 * k));
    col->setSpacing(0);
    col->addSpacing(px(4 * k));
    col->addWidget(new CheckVenta(k, contenido), 0, Qt::AlignHCenter);
    col->addSpacing(px(10 * k));
    auto* titulo = _texto(QStringLiteral("Venta registrada"), 24, 700, colores::texto, contenido);
    titulo->setAlignment(Qt::AlignCenter);
    col->addWidget(titulo);
    // The folio and the method are optional in a sale; a missing one leaves its place in the line
    // empty.
    auto* datos = _texto(QStringLiteral("Folio ") + (v.folio ? QString::number(*v.folio) : QString()) +
                             QStringLiteral(" · ") + (v.medio ? v.medio->etiqueta() : QString()) + QStringLiteral(" · ") +
                             HoraChile::hora(v.momento()),
                         15, 400, colores::secundario, contenido);
    datos->setObjectName(QStringLiteral("datosVenta"));
    datos->setAlignment(Qt::AlignCenter);
    col->addWidget(datos);
    col->addSpacing(px(24 * k));
    if (v.clienteNombre && !v.clienteNombre->isEmpty()) {
        auto* f = new FilaValor(QStringLiteral("Cliente"), *v.clienteNombre, false, std::nullopt, std::nullopt, contenido);
        f->setObjectName(QStringLiteral("filaCliente"));
        col->addWidget(f);
    }
    auto* total = new FilaValor(QStringLiteral("Total"), dinero::formatearPesos(v.total), true, std::nullopt, std::nullopt, contenido);
    total->setObjectName(QStringLiteral("filaTotal"));
    col->addWidget(total);
    // Comparing an optional with a value is false when it is empty, so a sale without a method,
    // like one paid by card or transfer, shows neither the amount received nor the change.
    if (v.medio == MedioPago::efectivo) {
        auto* rec = new FilaValor(QStringLiteral("Recibido"), dinero::formatearPesos(v.recibido.value_or(0)), false,
                                  std::nullopt, std::nullopt, contenido);
        rec->setObjectName(QStringLiteral("filaRecibido"));
        col->addWidget(rec);
        col->addSpacing(px(12 * k));
        auto* caja = new QFrame(contenido);
        caja->setObjectName(QStringLiteral("cajaVuelto"));
        caja->setStyleSheet(QStringLiteral("QFrame#cajaVuelto { background: %1; border-radius: %2px; }")
                                .arg(colores::okFondo.name())
                                .arg(px(12 * k)));
        auto* colV = new QVBoxLayout(caja);
        colV->setContentsMargins(px(18 * k), px(18 * k), px(18 * k), px(18 * k));
        colV->setSpacing(0);
        auto* tv = _texto(QStringLiteral("Vuelto"), 20, 700, colores::okTexto, caja);
        tv->setAlignment(Qt::AlignCenter);
        colV->addWidget(tv);
        auto* mv = new MontoAnimado(v.vuelto.value_or(0), true, 52 * k, QFont::Bold, colores::okTexto, Qt::AlignCenter, caja);
        mv->setObjectName(QStringLiteral("montoVuelto"));
        colV->addWidget(mv);
        col->addWidget(caja);
    }
    col->addSpacing(px(16 * k));
    auto* mini = new MiniBoleta(v, k, contenido);
    // Maximum makes the size hint the upper limit of the height: the receipt may shrink when room
    // is short but does not stretch when there is plenty, which leaves the spare height to the
    // stretch below it.
    mini->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Without this link the content would ask for the receipt's full height and a long sale would
    // push the buttons out of the panel.
    contenido->encoge = mini;
    col->addWidget(mini);
    col->addStretch(1);
    col->addSpacing(px(16 * k));
    col->addWidget(new BotonesBoleta(_est(), v, true, contenido));
    col->addSpacing(px(12 * k));
    auto* nueva = new BotonPrincipal(QStringLiteral("Nueva venta (Enter)"), [this] { errores::proteger([this] { _nuevaVenta(); }); }, contenido);
    nueva->setObjectName(QStringLiteral("botonNuevaVenta"));
    nueva->ponerIcono(tarvo_iconos::agregarAlCarro);
    nueva->ponerGrande(true);
    nueva->ponerAnchoCompleto(true);
    // Kept for _confirmar, which gives this button the focus once the view is shown.
    _botonNuevaVenta = nueva;
    col->addWidget(nueva);
    col->addSpacing(px(8 * k));
    auto* pista = _texto(QStringLiteral("También puedes escanear el siguiente producto directamente."), 14, 400,
                         colores::secundario, contenido);
    pista->setAlignment(Qt::AlignCenter);
    pista->setWordWrap(true);
    col->addWidget(pista);
    desplaza->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    return vista;
}

// The register's ways between its views: into the payment (with the no-customer question), back to the sale,
// on to the sale just registered, parking the sale, resuming a parked one, and dropping the customer.
#include "db/turnos.h"
#include "db/ventas.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/caja/tarvo.h"
#include "pantallas/caja/tarvo_pendientes.h"
#include "pos.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// The question asked before the payment when the sale has no customer. Closes with 1 for "persona natural",
// 2 for "es cliente" and 0 for nothing.
class DialogoSinCliente : public Dialogo {
public:
    // Each button closes with its own code through cerrar, and _irACobro awaits that number to
    // decide where to go. The codes have to match its tests for 0 and 2, since it treats any other
    // result as "persona natural".
    explicit DialogoSinCliente(QWidget* contexto)
        : Dialogo(contexto, QStringLiteral("No has puesto el nombre del cliente"), true, 488) {
        setObjectName(QStringLiteral("dialogoSinCliente"));
        auto* icono = new VistaIcono(iconos::info, 44, Colores::marca(), tarjeta());
        icono->ponerIcono(Icono{0xe7ff, "person_outline"});
        // Inserted at index 0, so the icon comes before anything the base dialog already placed in
        // the body; the widgets after it are appended in reading order.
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
    // Public so that _irACobro can give it the focus once the dialog is open.
    BotonPrincipal* natural;
};

}  // namespace

// A coroutine that may wait twice, for the question and for the choice of customer. The screen can
// be destroyed during either wait, so a weak copy of _vivo is taken first and tested after each
// one before any member is touched.
QCoro::Task<void> PantallaTarvo::_irACobro() {
    std::weak_ptr<bool> vivo = _vivo;
    EstadoApp& estado = _est();
    if (estado.carrito().vacio() || _modo != Modo::venta)
        co_return;
    if (!estado.pos().turnos().abierto()) {
        comunes::mostrarMensaje(this, QStringLiteral("Abre un turno antes de cobrar."), true);
        co_return;
    }
    // Asked only while the cart has no customer and the question is still unanswered. Answer 1
    // sets _clientePreguntado, so going back to the sale and charging again does not by itself
    // repeat the question; dropping the customer or resuming a parked sale clears it.
    if (!estado.carrito().cliente && !_clientePreguntado) {
        _preguntandoCliente = true;
        auto* d = new DialogoSinCliente(this);
        _dialogoCliente = d;
        d->open();
        d->natural->setFocus(Qt::OtherFocusReason);
        // The dialog may be gone by the time the wait ends, so it is reached through a QPointer
        // and deleted only if it still exists.
        QPointer<Dialogo> dp(d);
        int r = 0;
        try {
            r = co_await d->resultado();
        } catch (...) {
            // The mark must come down on failure too, or the screen would go on believing the
            // question is open. The exception is then passed on to whoever awaits this coroutine.
            if (!vivo.expired())
                _preguntandoCliente = false;
            throw;
        }
        if (dp)
            dp->deleteLater();
        if (vivo.expired())
            co_return;
        // Members are written only after the expired check above, because until then the screen
        // itself may no longer exist.
        _preguntandoCliente = false;
        _dialogoCliente = nullptr;
        if (r == 0) {
            buscar()->setFocus();
            co_return;
        }
        if (r == 2) {
            // The payment goes on only if a customer really ended up in the cart. Leaving the
            // choice without one stays in the sale with _clientePreguntado unset, so the next
            // attempt asks again.
            auto eleccion = _venta->elegirCliente();
            co_await eleccion;
            if (vivo.expired() || !_est().carrito().cliente)
                co_return;
        } else {
            _clientePreguntado = true;
        }
    }
    // The first check is repeated because events ran during the waits: the cart may have been
    // emptied or the view changed meanwhile.
    if (_est().carrito().vacio() || _modo != Modo::venta)
        co_return;
    // The payment is reset before it is shown, so no method or amount from an earlier one appears.
    // The focus comes last because the late focus acts only while the register shows the payment.
    _cobro->empezar();
    _ponerModo(Modo::cobro);
    _cobro->enfocarRecibidoLuego();
}

void PantallaTarvo::_volverALaVenta() {
    _ponerModo(Modo::venta);
    buscar()->setFocus();
}


// Runs once the sale is stored. The cart is emptied, and the new sale and the cleared view pointer
// are set before the mode changes, so the list view is not entered with the previous sale's data.
void PantallaTarvo::_ventaRegistrada(const Venta& venta) {
    EstadoApp& estado = _est();
    estado.ponerCarrito(Carrito());
    _venta->limpiarCantidades();
    _ventaLista = venta;
    _vistaListaActual = nullptr;
    _ponerModo(Modo::lista);
    estado.huboCambios();
    QPointer<PantallaTarvo> yo(this);
    // The focus waits for the next pass of the event loop, after the mode change has been handled.
    // The button is looked up at that moment, and nothing happens if the screen is hidden or has
    // no such button by then.
    QTimer::singleShot(0, this, [yo] {
        if (yo && yo->isVisible() && yo->focoNuevaVenta())
            yo->focoNuevaVenta()->setFocus(Qt::OtherFocusReason);
    });
}

void PantallaTarvo::_quitarCliente() {
    // Without a customer the earlier answer no longer holds, so the next payment asks again.
    _clientePreguntado = false;
    _est().carrito().cliente.reset();
    _avisarCarrito();
    refrescar();
    buscar()->setFocus();
}

void PantallaTarvo::_dejarPendiente() {
    EstadoApp& estado = _est();
    // A copy, not a reference: the live cart is replaced further down, and the message still needs
    // the customer's name after that.
    const Carrito carrito = estado.carrito();
    if (carrito.vacio() || !estado.usuario())
        return;
    try {
        // Stored first and cleared afterwards. If storing throws ErrorPos, the sale stays in the
        // register as it was and only the message is shown.
        estado.pos().ventas().guardarPendiente(carrito, *estado.usuario());
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    estado.ponerCarrito(Carrito());
    _venta->limpiarCantidades();
    estado.huboCambios();
    _ponerModo(Modo::venta);
    comunes::mostrarMensaje(this, carrito.cliente ? QStringLiteral("Venta de ") + carrito.cliente->nombre +
                                                        QStringLiteral(" guardada como pendiente. Puedes retomarla cuando quieras.")
                                                  : QStringLiteral("Venta guardada como pendiente. Puedes retomarla cuando quieras."));
    buscar()->setFocus();
}

QCoro::Task<void> PantallaTarvo::_verPendientes() {
    std::weak_ptr<bool> vivo = _vivo;
    auto* d = new DialogoPendientes(this, _est().pos());
    d->open();
    QPointer<DialogoPendientes> dp(d);
    const int r = co_await d->resultado();
    // The result is the row's position counted from one, and 0 means closed. Retomar on the second
    // row gives 2 and reads ids()[1]. A closed dialog, a vanished one or a number out of range
    // leaves the id empty, which ends the method below.
    const QString id = dp && r > 0 && r <= dp->ids().size() ? dp->ids()[r - 1] : QString();
    if (dp)
        dp->deleteLater();
    if (vivo.expired() || id.isEmpty())
        co_return;
    EstadoApp& estado = _est();
    // The resumed cart will replace the current one, so a sale in progress is parked first;
    // otherwise its lines would be lost.
    if (!estado.carrito().vacio() && estado.usuario()) {
        estado.pos().ventas().guardarPendiente(estado.carrito(), *estado.usuario());
        comunes::mostrarMensaje(this, QStringLiteral("La venta que tenías en curso quedó pendiente."));
    }
    Carrito retomado;
    try {
        retomado = estado.pos().ventas().retomar(id);
    } catch (const ErrorPos& e) {
        if (!estado.carrito().vacio())
            estado.huboCambios();  // the sale in progress was parked all the same
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    estado.ponerCarrito(std::move(retomado));
    // The resumed sale starts with the question unanswered. If it carries a customer, _irACobro
    // skips the question anyway.
    _clientePreguntado = false;
    _venta->limpiarCantidades();
    estado.huboCambios();
    _ponerModo(Modo::venta);
    buscar()->setFocus();
}

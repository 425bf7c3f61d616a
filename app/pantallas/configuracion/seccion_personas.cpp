/*
 * Lists the active people with their roles and lets an administrator add one, change a PIN or
 * remove someone. refrescar rebuilds all the rows from the database, and each row's buttons start
 * a coroutine with its own copy of the person. The three coroutines share one pattern: open a
 * dialog, wait, stop if it was cancelled or the panel has gone, change the data with the role
 * checked, record the PIN change, announce it and show a message. Rows are not edited in place;
 * the announcement is what leads to a new list.
 */
#include "pantallas/configuracion/seccion_personas.h"

#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/configuracion/dialogo_persona.h"
#include "pantallas/configuracion/dialogo_pin.h"
#include "pantallas/arranque/pin_olvidado.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "pos.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr Icono iconoAdmin{0xef3d, "admin_panel_settings"};
constexpr Icono iconoPersona{0xe7fd, "person"};
constexpr Icono iconoPin{0xf045, "pin"};
constexpr Icono iconoAgregarPersona{0xe7fe, "person_add"};

// What a dialog returned, read before the dialog goes (it deletes itself once closed).
template <typename D> QCoro::Task<decltype(std::declval<D>().valor())> esperarValor(QPointer<D> d) {
    using V = decltype(std::declval<D>().valor());
    Promesa<int> promesa = d->resultado();
    // Stays default-constructed if the dialog goes away without emitting cerrado; for the optional
    // values used here that reads as cancelled.
    V valor;
    // The lambda writes to a local by reference, which holds because the coroutine's frame lives
    // until the wait below has ended. The dialog is also the context object, so the connection
    // ends with it.
    QObject::connect(d.data(), &Dialogo::cerrado, d.data(), [d, &valor](int) {
        if (d)
            valor = d->valor();
    });
    // The result code is ignored; what counts is the value read in the handler.
    co_await promesa;
    co_return V(valor);
}
}  // namespace

SeccionPersonas::SeccionPersonas(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionPersonas"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new Titulo(QStringLiteral("Personas y PIN"),
                               QStringLiteral("Cajero: vende, elige clientes, ve el inventario y cierra turnos. "
                                              "Administrador: además edita productos y clientes, importa Excel y "
                                              "cambia la configuración."),
                               this));
    _lista = new QWidget(this);
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    col->addWidget(_lista);
    _agregarBoton = new QPushButton(QStringLiteral("Agregar persona"), this);
    _agregarBoton->setObjectName(QStringLiteral("botonAgregarPersona"));
    _agregarBoton->setProperty("tipo", "texto");
    _agregarBoton->setFocusPolicy(Qt::TabFocus);
    // Only the icon depends on the scale here, so the callback is tied to the button itself.
    alAjustar(_agregarBoton, [this] {
        _agregarBoton->setIcon(iconos::qicon(iconoAgregarPersona, px(20), colores::foco));
        _agregarBoton->setIconSize(QSize(px(20), px(20)));
    });
    connect(_agregarBoton, &QPushButton::clicked, this, [this] { errores::lanzar(_agregar()); });
    col->addWidget(_agregarBoton, 0, Qt::AlignLeft);
    alAjustar(this, [col] { col->setSpacing(px(12)); });
    // Needs _filas and _lista, which hold the rows.
    refrescar();
}

void SeccionPersonas::refrescar() {
    // The rows hold no typed text, so they are built again from the database.
    while (QLayoutItem* item = _filas->takeAt(0)) {
        // Refreshes run from a timer, never inside a handler of these widgets: they can go at once.
        delete item->widget();
        delete item;
    }
    BaseLocal& base = _estado.pos().base();
    // The general warning depends on one flag for the whole shop, while the label in each row
    // depends on that person's own flag.
    const bool demo = !ajustes::pinDemoCambiado.puesta(base);
    if (demo) {
        // _avisoDemo is a QPointer: once the old notice is deleted above it becomes null, and it
        // stays null when no warning is due.
        _avisoDemo = new Aviso(
            QStringLiteral("Hay PIN de demostración (") + RepoUsuarios::pinDemoAdmin() + QStringLiteral(" y ") +
                RepoUsuarios::pinDemoCajero() + QStringLiteral("). Cámbialos antes de usar la tarvo con clientes."),
            TipoAviso::alerta, nullptr, _lista);
        _avisoDemo->setObjectName(QStringLiteral("avisoPinDemo"));
        _filas->addWidget(_avisoDemo);
        _filas->addSpacing(px(8));
    }
    // Here yo is the person who is logged in; in the coroutines below the same name is a pointer
    // to the panel.
    const std::optional<Usuario>& yo = _estado.usuario();
    const QList<Usuario> usuarios = _estado.pos().usuarios().activos();
    for (int i = 0; i < usuarios.size(); ++i) {
        const Usuario u = usuarios[i];
        // With nobody logged in, no row counts as one's own.
        const bool propio = yo && yo->id == u.id;
        // The line goes before each row except the first, so three people get two lines.
        if (i > 0) {
            auto* linea = new QFrame(_lista);
            linea->setProperty("divisor", true);
            linea->setFixedHeight(1);
            _filas->addWidget(linea);
        }
        auto* fila = new QWidget(_lista);
        fila->setObjectName(QStringLiteral("filaPersona_") + u.id);
        auto* h = new QHBoxLayout(fila);
        // Measures are taken directly with px() because the rows are built afresh at each refresh.
        h->setContentsMargins(0, px(10), 0, px(10));
        h->setSpacing(px(12));
        h->addWidget(new VistaIcono(u.esAdmin() ? iconoAdmin : iconoPersona, 28, colores::secundario, fila));
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* nombre = new QLabel(u.nombre + (propio ? QStringLiteral(" (tú)") : QString()), fila);
        nombre->setObjectName(QStringLiteral("nombrePersona"));
        estiloTexto(nombre, 16, 600);
        auto* rol = new QLabel(u.rol.etiqueta(), fila);
        rol->setObjectName(QStringLiteral("rolPersona"));
        rol->setProperty("estilo", "secundario");
        textos->addWidget(nombre);
        textos->addWidget(rol);
        h->addLayout(textos, 1);
        // Shown until this person's PIN is recorded as changed, whatever the others have done.
        if (!ajustes::pinCambiado.puesta(base, u.id)) {
            auto* pill = new Etiqueta(QStringLiteral("PIN de demostración"), colores::alertaTexto, colores::alertaFondo,
                                      iconos::alerta, fila);
            pill->setObjectName(QStringLiteral("pillPinDemo"));
            h->addWidget(pill);
        }
        auto* cambiar = configuracion::botonContornoPersonas(QStringLiteral("Cambiar PIN"), fila);
        cambiar->setObjectName(QStringLiteral("botonCambiarPin"));
        cambiar->setIcon(iconos::qicon(iconoPin, px(20), colores::texto));
        cambiar->setIconSize(QSize(px(20), px(20)));
        // The person is captured by value: the list is local to this function and would be gone by
        // the time of the click.
        connect(cambiar, &QPushButton::clicked, this, [this, u] { errores::lanzar(_cambiarPin(u)); });
        h->addWidget(cambiar);
        auto* quitar = new QToolButton(fila);
        quitar->setObjectName(QStringLiteral("botonQuitarPersona"));
        quitar->setIcon(iconos::qicon(iconos::papelero, px(22), colores::peligro));
        quitar->setIconSize(QSize(px(22), px(22)));
        quitar->setFocusPolicy(Qt::TabFocus);
        // People cannot remove themselves from here, so one's own row gets no handler for this
        // button.
        if (propio) {
            // Its place is kept so the rows stay aligned, but it can be neither seen nor used.
            QSizePolicy sp = quitar->sizePolicy();
            sp.setRetainSizeWhenHidden(true);
            quitar->setSizePolicy(sp);
            quitar->setEnabled(false);
            quitar->hide();
        } else {
            quitar->setToolTip(QStringLiteral("Quitar a ") + u.nombre);
            quitar->setAccessibleName(QStringLiteral("Quitar a ") + u.nombre);
            connect(quitar, &QToolButton::clicked, this, [this, u] { errores::lanzar(_quitar(u)); });
        }
        h->addWidget(quitar);
        _filas->addWidget(fila);
    }
}

QCoro::Task<void> SeccionPersonas::_agregar() {
    QPointer<SeccionPersonas> yo(this);
    QPointer<DialogoPersona> d = new DialogoPersona(this);
    d->open();
    // Waits in the same turn in which the dialog is opened, so the handler for its closing is
    // connected before the user can answer.
    const std::optional<NuevaPersona> p = co_await esperarValor(d);
    // The panel is tested before any use of _estado, which is a member of it.
    if (!p || !yo)
        co_return;
    Usuario nuevo;
    try {
        // The role is checked after the dialog and not only on opening it; exigirAdmin throws
        // before crear runs, and nothing is added.
        nuevo = _estado.pos().usuarios().crear(p->nombre, p->rol, p->pin, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    // Comes after crear because the id is only known once the person exists.
    pin_olvidado::registrarPinCambiado(_estado, nuevo.id);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, nuevo.nombre + QStringLiteral(" ya puede entrar con su PIN."));
}

// The person is taken by value, so the copy lives in the coroutine even if a refresh deletes the
// row whose button started it.
QCoro::Task<void> SeccionPersonas::_cambiarPin(Usuario u) {
    QPointer<SeccionPersonas> yo(this);
    QPointer<DialogoPin> d = new DialogoPin(this, QStringLiteral("Cambiar PIN de ") + u.nombre);
    d->open();
    const std::optional<QString> pin = co_await esperarValor(d);
    if (!pin || !yo)
        co_return;
    try {
        // The id decides whose PIN changes; the name from the copy is used only in the texts.
        _estado.pos().usuarios().cambiarPin(u.id, *pin, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    // Reached only when the change succeeded, so a rejected PIN does not count as changed.
    pin_olvidado::registrarPinCambiado(_estado, u.id);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, QStringLiteral("PIN de ") + u.nombre + QStringLiteral(" cambiado."));
}

QCoro::Task<void> SeccionPersonas::_quitar(Usuario u) {
    QPointer<SeccionPersonas> yo(this);
    auto pregunta = comunes::confirmar(this, QStringLiteral("Quitar"),
                                       QStringLiteral("Ya no podrá entrar con su PIN. Las ventas que hizo se mantienen "
                                                      "con su nombre."),
                                       QStringLiteral("¿Quitar a ") + u.nombre + QStringLiteral("?"),
                                       QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // A refusal ends here without a message and without touching the data.
    if (!si || !yo)
        co_return;
    try {
        _estado.pos().usuarios().quitar(u.id, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    // No id is passed, since the person removed has no PIN left to record.
    pin_olvidado::registrarPinCambiado(_estado, std::nullopt);
    _estado.avisarCambio();
    // The name comes from the coroutine's copy, so it does not have to be looked up after the
    // removal.
    comunes::mostrarMensaje(this, u.nombre + QStringLiteral(" ya no puede entrar."));
}

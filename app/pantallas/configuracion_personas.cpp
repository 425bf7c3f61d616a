// The "Personas y PIN" panel of the settings and its two dialogs.
#include "errores.h"
#include "db/ajustes.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion.h"
#include "pantallas/pin_olvidado.h"
#include "pos.h"
#include "tema.h"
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

// Capitalises the first letter of every word as it is typed, keeping the caret where it was.
void capitalizarPalabras(QLineEdit* campo) {
    // textEdited fires for the user's edits but not for setText, so the correction below does not
    // call this handler again.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        QString t = texto;
        // True at the start and after each space, so "ana maría" becomes "Ana María". Letters
        // inside a word are left as typed: "mcKay" becomes "McKay".
        bool inicio = true;
        for (QChar& c : t) {
            if (c.isSpace()) {
                inicio = true;
            } else {
                if (inicio)
                    c = c.toUpper();
                inicio = false;
            }
        }
        if (t != texto) {
            // setText sends the caret to the end, so its position is saved first. It stays valid
            // because each character is replaced by exactly one.
            const int pos = campo->cursorPosition();
            campo->setText(t);
            campo->setCursorPosition(pos);
        }
    });
}

QPushButton* botonContornoPersonas(const QString& texto, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setProperty("tipo", "contorno");
    // Reachable with the Tab key, while a click does not take the focus away from the field being
    // filled in.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// "Cancelar" and the dialog's own action (its default button), which runs `aceptar` under the error guard.
void ponerAcciones(Dialogo* d, const QString& accion, std::function<void()> aceptar) {
    auto* cancelar = botonContornoPersonas(QStringLiteral("Cancelar"), d->tarjeta());
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    // Closes with 0 and leaves the dialog's value unset; the accepting path closes with 1 after
    // setting it.
    QObject::connect(cancelar, &QPushButton::clicked, d, [d] { d->cerrar(0); });
    d->acciones()->addWidget(cancelar);
    auto* boton = new QPushButton(accion, d->tarjeta());
    boton->setObjectName(QStringLiteral("botonAccion"));
    boton->setProperty("tipo", "principal");
    boton->setFocusPolicy(Qt::TabFocus);
    // The callback is captured by value, since the connection outlives this function's parameters.
    QObject::connect(boton, &QPushButton::clicked, d, [aceptar] { errores::proteger(aceptar); });
    d->acciones()->addWidget(boton);
    d->ponerPredeterminado(boton);
}
}  // namespace

// --------------------------------------------------------------------------------------------- DialogoPersona
DialogoPersona::DialogoPersona(QWidget* contexto) : Dialogo(contexto, QStringLiteral("Agregar persona"), true, 380) {
    setObjectName(QStringLiteral("dialogoPersona"));
    auto* etiqueta = new QLabel(QStringLiteral("Nombre"), tarjeta());
    etiqueta->setProperty("estilo", "etiquetaCampo");
    cuerpo()->addWidget(etiqueta);
    _nombre = new QLineEdit(tarjeta());
    _nombre->setObjectName(QStringLiteral("campoNombrePersona"));
    _nombre->setAccessibleName(QStringLiteral("Nombre"));
    capitalizarPalabras(_nombre);
    cuerpo()->addWidget(_nombre);
    _errorNombre = new QLabel(tarjeta());
    _errorNombre->setObjectName(QStringLiteral("errorNombrePersona"));
    _errorNombre->setProperty("estilo", "error");
    _errorNombre->setWordWrap(true);
    _errorNombre->hide();
    cuerpo()->addWidget(_errorNombre);
    auto* etiquetaRol = new QLabel(QStringLiteral("Rol"), tarjeta());
    etiquetaRol->setProperty("estilo", "etiquetaCampo");
    cuerpo()->addWidget(etiquetaRol);
    _rol = new QComboBox(tarjeta());
    _rol->setObjectName(QStringLiteral("rolPersona"));
    _rol->setAccessibleName(QStringLiteral("Rol"));
    // The order of the two items matters: _aceptar takes index 1 as administrator and anything
    // else as cashier. The first item is selected at the start, so a new person is a cashier
    // unless changed.
    _rol->addItem(QStringLiteral("Cajero"), QStringLiteral("cajero"));
    _rol->addItem(QStringLiteral("Administrador"), QStringLiteral("admin"));
    cuerpo()->addWidget(_rol);
    _pin = new CampoPin(QStringLiteral("PIN (4 a 6 números)"), false, tarjeta());
    _pin->setObjectName(QStringLiteral("pinPersona"));
    cuerpo()->addWidget(_pin);
    _repetir = new CampoPin(QStringLiteral("Repite el PIN"), false, tarjeta());
    _repetir->setObjectName(QStringLiteral("pinRepetidoPersona"));
    // Submitting from the last field does the same as the button, under the same error guard.
    _repetir->alEnviar = [this] { errores::proteger([this] { _aceptar(); }); };
    cuerpo()->addWidget(_repetir);
    ponerAcciones(this, QStringLiteral("Agregar"), [this] { _aceptar(); });
    ponerFocoInicial(_nombre);
    alAjustar(_rol, [this] { _rol->setMinimumHeight(px(44)); });
}

// The label is asked for its visibility relative to the dialog, so a hidden error gives an empty
// text.
QString DialogoPersona::errorNombre() const {
    return _errorNombre->isVisibleTo(this) ? _errorNombre->text() : QString();
}

// Checks name and PIN before deciding, so both errors can appear in one go. The dialog stays open
// until both pass.
void DialogoPersona::_aceptar() {
    const QString nombre = _nombre->text().trimmed();
    const std::optional<QString> eNombre =
        nombre.isEmpty() ? std::optional<QString>(QStringLiteral("Escribe el nombre.")) : std::nullopt;
    const std::optional<QString> ePin = pin_olvidado::validarPinNuevo(_pin->texto(), _repetir->texto());
    _errorNombre->setText(eNombre.value_or(QString()));
    _errorNombre->setVisible(eNombre.has_value());
    _nombre->setProperty("error", eNombre.has_value());
    // A style sheet rule that depends on a property is not applied again by itself when the
    // property changes; removing and reapplying the style makes the field take or lose its error
    // look.
    _nombre->style()->unpolish(_nombre);
    _nombre->style()->polish(_nombre);
    // The PIN error goes under the second field, also when it concerns the first one; an empty
    // value clears an earlier message.
    _repetir->ponerError(ePin);
    if (eNombre || ePin)
        return;
    // Set before closing, because the code waiting for the dialog reads the value at the moment it
    // closes.
    _valor = NuevaPersona{nombre, _rol->currentIndex() == 1 ? Rol(Rol::admin) : Rol(Rol::cajero), _pin->texto()};
    cerrar(1);
}

// ------------------------------------------------------------------------------------------------- DialogoPin
DialogoPin::DialogoPin(QWidget* contexto, const QString& titulo) : Dialogo(contexto, titulo, true, 360) {
    setObjectName(QStringLiteral("dialogoPin"));
    _pin = new CampoPin(QStringLiteral("PIN nuevo (4 a 6 números)"), true, tarjeta());
    _pin->setObjectName(QStringLiteral("pinNuevo"));
    cuerpo()->addWidget(_pin);
    _repetir = new CampoPin(QStringLiteral("Repite el PIN"), false, tarjeta());
    _repetir->setObjectName(QStringLiteral("pinRepetido"));
    _repetir->alEnviar = [this] { errores::proteger([this] { _aceptar(); }); };
    cuerpo()->addWidget(_repetir);
    ponerAcciones(this, QStringLiteral("Guardar PIN"), [this] { _aceptar(); });
    // The focus goes to the input inside the PIN field, not to the field's container.
    ponerFocoInicial(_pin->entrada());
}

// Accepts only a PIN that passes the same check as for a new person, and stores it before closing
// for the waiting coroutine to read.
void DialogoPin::_aceptar() {
    const std::optional<QString> e = pin_olvidado::validarPinNuevo(_pin->texto(), _repetir->texto());
    _repetir->ponerError(e);
    if (e)
        return;
    _valor = _pin->texto();
    cerrar(1);
}

// -------------------------------------------------------------------------------------------- SeccionPersonas
namespace {
// What a dialog returned, read before the dialog goes (it deletes itself once closed).
template <typename D> QCoro::Task<decltype(std::declval<D>().valor())> esperarValor(QPointer<D> d) {
    using V = decltype(std::declval<D>().valor());
    // Taken before the wait, while the dialog surely exists.
    Promesa<int> promesa = d->resultado();
    V valor;
    // Copies the value while the closing signal is being sent, as reading it after the wait could
    // find the dialog gone. Writing to a local by reference works because the coroutine's frame is
    // kept during the wait.
    QObject::connect(d.data(), &Dialogo::cerrado, d.data(), [d, &valor](int) {
        if (d)
            valor = d->valor();
    });
    // The numeric result is ignored: callers tell a cancelled dialog by the empty value.
    co_await promesa;
    co_return V(valor);
}
}  // namespace

// As refrescar fills the list, the callback given here must not run before the list and its layout
// are built below.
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
    // A container of its own for the rows, so a refresh can empty its layout without touching the
    // title or the add button.
    _lista = new QWidget(this);
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    col->addWidget(_lista);
    _agregarBoton = new QPushButton(QStringLiteral("Agregar persona"), this);
    _agregarBoton->setObjectName(QStringLiteral("botonAgregarPersona"));
    _agregarBoton->setProperty("tipo", "texto");
    _agregarBoton->setFocusPolicy(Qt::TabFocus);
    alAjustar(_agregarBoton, [this] {
        _agregarBoton->setIcon(iconos::qicon(iconoAgregarPersona, px(20), colores::foco));
        _agregarBoton->setIconSize(QSize(px(20), px(20)));
    });
    connect(_agregarBoton, &QPushButton::clicked, this, [this] { errores::lanzar(_agregar()); });
    col->addWidget(_agregarBoton, 0, Qt::AlignLeft);
    alAjustar(this, [col] { col->setSpacing(px(12)); });
    refrescar();
}

// Builds the demo warning and one row for each active person. Pointers to row widgets do not
// survive a call, so handlers must keep the person's data and not the widgets.
void SeccionPersonas::refrescar() {
    // The rows hold no typed text, so they are built again from the database.
    while (QLayoutItem* item = _filas->takeAt(0)) {
        // Refreshes run from a timer, never inside a handler of these widgets: they can go at once.
        delete item->widget();
        delete item;
    }
    BaseLocal& base = _estado.pos().base();
    // A general flag for the whole device, separate from the per-person flag that decides the
    // label in each row.
    const bool demo = !ajustes::pinDemoCambiado.puesta(base);
    if (demo) {
        _avisoDemo = new Aviso(
            QStringLiteral("Hay PIN de demostración (") + RepoUsuarios::pinDemoAdmin() + QStringLiteral(" y ") +
                RepoUsuarios::pinDemoCajero() + QStringLiteral("). Cámbialos antes de usar la tarvo con clientes."),
            TipoAviso::alerta, nullptr, _lista);
        _avisoDemo->setObjectName(QStringLiteral("avisoPinDemo"));
        _filas->addWidget(_avisoDemo);
        _filas->addSpacing(px(8));
    }
    // Empty when nobody is signed in; then no row counts as one's own.
    const std::optional<Usuario>& yo = _estado.usuario();
    const QList<Usuario> usuarios = _estado.pos().usuarios().activos();
    for (int i = 0; i < usuarios.size(); ++i) {
        // A copy, because the button handlers capture it and run long after this list is gone.
        const Usuario u = usuarios[i];
        const bool propio = yo && yo->id == u.id;
        // The divider comes before each row except the first, so 3 people get 2 lines and none
        // hangs at an end.
        if (i > 0) {
            auto* linea = new QFrame(_lista);
            linea->setProperty("divisor", true);
            linea->setFixedHeight(1);
            _filas->addWidget(linea);
        }
        auto* fila = new QWidget(_lista);
        // The identifier in the name lets one person's row be told from another's; the names
        // inside the rows repeat.
        fila->setObjectName(QStringLiteral("filaPersona_") + u.id);
        auto* h = new QHBoxLayout(fila);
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
        if (!ajustes::pinCambiado.puesta(base, u.id)) {
            auto* pill = new Etiqueta(QStringLiteral("PIN de demostración"), colores::alertaTexto, colores::alertaFondo,
                                      iconos::alerta, fila);
            pill->setObjectName(QStringLiteral("pillPinDemo"));
            h->addWidget(pill);
        }
        auto* cambiar = botonContornoPersonas(QStringLiteral("Cambiar PIN"), fila);
        cambiar->setObjectName(QStringLiteral("botonCambiarPin"));
        cambiar->setIcon(iconos::qicon(iconoPin, px(20), colores::texto));
        cambiar->setIconSize(QSize(px(20), px(20)));
        // The person is passed by value to the coroutine, so its dialog keeps working even if a
        // refresh destroys this row and its button meanwhile.
        connect(cambiar, &QPushButton::clicked, this, [this, u] { errores::lanzar(_cambiarPin(u)); });
        h->addWidget(cambiar);
        auto* quitar = new QToolButton(fila);
        quitar->setObjectName(QStringLiteral("botonQuitarPersona"));
        quitar->setIcon(iconos::qicon(iconos::papelero, px(22), colores::peligro));
        quitar->setIconSize(QSize(px(22), px(22)));
        quitar->setFocusPolicy(Qt::TabFocus);
        // The signed-in person's button gets no handler as well as being hidden, so nobody can
        // remove themselves from this list.
        if (propio) {
            // Its place is kept so the rows stay aligned, but it can be neither seen nor used.
            QSizePolicy sp = quitar->sizePolicy();
            sp.setRetainSizeWhenHidden(true);
            quitar->setSizePolicy(sp);
            quitar->setEnabled(false);
            quitar->hide();
        } else {
            // The name is part of the accessible text because the button has only an icon, equal
            // in each row.
            quitar->setToolTip(QStringLiteral("Quitar a ") + u.nombre);
            quitar->setAccessibleName(QStringLiteral("Quitar a ") + u.nombre);
            connect(quitar, &QToolButton::clicked, this, [this, u] { errores::lanzar(_quitar(u)); });
        }
        h->addWidget(quitar);
        _filas->addWidget(fila);
    }
}

// Opens the dialog, waits for its value and creates the person. Nothing is written before the
// dialog is accepted, so cancelling has no effect to undo.
QCoro::Task<void> SeccionPersonas::_agregar() {
    QPointer<SeccionPersonas> yo(this);
    QPointer<DialogoPersona> d = new DialogoPersona(this);
    // open returns at once and does not block like exec; the waiting is done by the coroutine.
    d->open();
    const std::optional<NuevaPersona> p = co_await esperarValor(d);
    // An empty value means cancelled. A null pointer means the panel was destroyed with the dialog
    // open, and then its members can no longer be used.
    if (!p || !yo)
        co_return;
    // Declared outside the try because its identifier and name are needed after it.
    Usuario nuevo;
    try {
        // The rights are asked after the dialog, so they belong to the user present when the
        // person is created. A refusal by either call ends as a message and the dialog's data is
        // dropped.
        nuevo = _estado.pos().usuarios().crear(p->nombre, p->rol, p->pin, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    pin_olvidado::registrarPinCambiado(_estado, nuevo.id);
    // Announced after both writes, so a refresh that follows reads the person and the PIN record
    // together.
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, nuevo.nombre + QStringLiteral(" ya puede entrar con su PIN."));
}

// The person comes by value because the row that launched this may be rebuilt while the dialog is
// open.
QCoro::Task<void> SeccionPersonas::_cambiarPin(Usuario u) {
    QPointer<SeccionPersonas> yo(this);
    QPointer<DialogoPin> d = new DialogoPin(this, QStringLiteral("Cambiar PIN de ") + u.nombre);
    d->open();
    const std::optional<QString> pin = co_await esperarValor(d);
    if (!pin || !yo)
        co_return;
    try {
        // Identified by id and not by name, so two people with the same name are not confused.
        _estado.pos().usuarios().cambiarPin(u.id, *pin, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    pin_olvidado::registrarPinCambiado(_estado, u.id);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, QStringLiteral("PIN de ") + u.nombre + QStringLiteral(" cambiado."));
}

QCoro::Task<void> SeccionPersonas::_quitar(Usuario u) {
    QPointer<SeccionPersonas> yo(this);
    // The question comes first and names the person; the final flag is the same one used for
    // disconnecting the cloud.
    auto pregunta = comunes::confirmar(this, QStringLiteral("Quitar"),
                                       QStringLiteral("Ya no podrá entrar con su PIN. Las ventas que hizo se mantienen "
                                                      "con su nombre."),
                                       QStringLiteral("¿Quitar a ") + u.nombre + QStringLiteral("?"),
                                       QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // Without a yes nothing is changed.
    if (!si || !yo)
        co_return;
    try {
        _estado.pos().usuarios().quitar(u.id, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    // No identifier is passed, since no PIN was changed: a person was removed.
    pin_olvidado::registrarPinCambiado(_estado, std::nullopt);
    _estado.avisarCambio();
    // The name comes from this coroutine's copy, so it does not have to be looked up among the
    // active people after the removal.
    comunes::mostrarMensaje(this, u.nombre + QStringLiteral(" ya no puede entrar."));
}

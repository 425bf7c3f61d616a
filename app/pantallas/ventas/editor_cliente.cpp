/*
 * Edits one customer, new or existing, and reports the outcome through callbacks instead of
 * closing itself. Submitting a field, the main button and Ctrl+S all lead to _guardar, which
 * builds a customer from the fields and gives it to the repository. A refusal from the repository
 * appears inside the form and leaves what was typed in place. Deleting is a coroutine that asks
 * first and then goes through the repository too. Whoever creates the form decides what saving,
 * closing and deleting lead to.
 */
#include "pantallas/ventas/editor_cliente.h"

#include "db/clientes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/ventas/clientes_comun.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Gives the repository calls the person who is acting. With nobody logged in it throws instead of
// dereferencing an empty value.
const Usuario& usuarioActual(EstadoApp& estado) {
    if (!estado.usuario())
        throw ErrorEstado(QStringLiteral("No hay nadie con la sesión iniciada"));
    return *estado.usuario();
}

QWidget* divisorClientes(QWidget* padre) {
    auto* d = new QFrame(padre);
    d->setProperty("divisor", true);
    d->setFixedHeight(1);
    return d;
}
}  // namespace

EditorCliente::EditorCliente(EstadoApp& estado, std::optional<Cliente> cliente, std::optional<QString> nombreInicial,
                             std::function<void(const Cliente&)> alGuardar, std::function<void()> alCerrar,
                             std::function<void(const Cliente&)> alBorrar, QWidget* padre)
    : QWidget(padre), _estado(estado), _cliente(std::move(cliente)), _alGuardar(std::move(alGuardar)),
      _alCerrar(std::move(alCerrar)), _alBorrar(std::move(alBorrar)) {
    setObjectName(QStringLiteral("editorCliente"));
    auto* interior = new QWidget;
    auto* col = new QVBoxLayout(interior);
    col->setContentsMargins(0, 0, 0, 0);

    auto* cabecera = new QHBoxLayout;
    _titulo = new QLabel(_cliente ? QStringLiteral("Editar cliente") : QStringLiteral("Nuevo cliente"));
    _titulo->setObjectName(QStringLiteral("tituloEditor"));
    estiloTexto(_titulo, 20, 700);
    cabecera->addWidget(_titulo, 1);
    // Deletion needs both a stored customer and a caller that handles it; otherwise _borrar stays
    // null.
    if (_cliente && _alBorrar) {
        _borrar = new QPushButton(QStringLiteral("Borrar cliente"));
        _borrar->setObjectName(QStringLiteral("borrarCliente"));
        _borrar->setProperty("tipo", QStringLiteral("texto"));
        _borrar->setFocusPolicy(Qt::TabFocus);
        alAjustar(_borrar, [b = _borrar] {
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colores::peligro.name()));
            b->setIcon(iconos::qicon(iconos::papelero, px(20), colores::peligro));
            b->setIconSize(QSize(px(20), px(20)));
        });
        connect(_borrar, &QPushButton::clicked, this, [this] { errores::lanzar(_borrarCliente()); });
        cabecera->addWidget(_borrar);
    }
    auto* cerrar = new QToolButton;
    cerrar->setObjectName(QStringLiteral("cerrarEditor"));
    cerrar->setToolTip(QStringLiteral("Cerrar (Esc)"));
    cerrar->setFocusPolicy(Qt::TabFocus);
    alAjustar(cerrar, [cerrar] {
        cerrar->setIcon(iconos::qicon(iconos::cerrar, px(24), colores::texto));
        cerrar->setIconSize(QSize(px(24), px(24)));
    });
    connect(cerrar, &QToolButton::clicked, this, [this] {
        if (_alCerrar)
            _alCerrar();
    });
    cabecera->addWidget(cerrar);
    col->addLayout(cabecera);

    // The fields scroll between the header and the bottom bar when the panel is shorter than they are.
    auto* campos = new QWidget;
    auto* colCampos = new QVBoxLayout(campos);
    colCampos->setContentsMargins(0, 0, 0, 0);
    _nombre = new CampoTexto(QStringLiteral("Nombre *"));
    _nombre->setObjectName(QStringLiteral("campoNombre"));
    _nombre->ponerAyuda(QStringLiteral("Persona o empresa, por ejemplo «Ferretería Don Pedro»"));
    _rut = new CampoTexto(QStringLiteral("RUT"));
    _rut->setObjectName(QStringLiteral("campoRut"));
    _rut->ponerAyuda(QStringLiteral("Opcional · por ejemplo 12.345.678-5"));
    _telefono = new CampoTexto(QStringLiteral("Teléfono"));
    _telefono->setObjectName(QStringLiteral("campoTelefono"));
    _telefono->ponerAyuda(QStringLiteral("Opcional"));
    _telefono->entrada()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // An existing customer takes precedence over nombreInicial, which fills just the name of a new
    // one. A missing RUT or telephone is shown as empty text.
    if (_cliente) {
        _nombre->ponerTexto(_cliente->nombre);
        _rut->ponerTexto(_cliente->rut.value_or(QString()));
        _telefono->ponerTexto(_cliente->telefono.value_or(QString()));
    } else if (nombreInicial) {
        _nombre->ponerTexto(*nombreInicial);
    }
    for (CampoTexto* c : {_nombre, _rut, _telefono}) {
        c->alEnviar = [this] { errores::proteger([this] { _guardar(); }); };
        colCampos->addWidget(c);
    }
    // A new customer has no switch: _activo stays null and _guardar then takes true.
    if (_cliente) {
        _activo = new FilaInterruptor(QStringLiteral("Cliente activo"),
                                      QStringLiteral("Si lo desactivas, ya no aparece al elegir cliente en la Tarvo."));
        _activo->setObjectName(QStringLiteral("clienteActivo"));
        _activo->ponerValor(_cliente->activo);
        colCampos->addWidget(_activo);
    }
    // An empty place where _mostrarRechazo puts its notice. It stands before the stretch, so the
    // notice appears right under the last field.
    _lugarRechazo = new QVBoxLayout;
    _lugarRechazo->setContentsMargins(0, 0, 0, 0);
    colCampos->addLayout(_lugarRechazo);
    colCampos->addStretch(1);
    col->addWidget(campo_texto::desplazable(campos), 1);
    col->addWidget(divisorClientes(interior));
    auto* barra = new QHBoxLayout;
    _cancelar = new QPushButton(QStringLiteral("Cancelar"));
    _cancelar->setFocusPolicy(Qt::TabFocus);
    connect(_cancelar, &QPushButton::clicked, this, [this] {
        if (_alCerrar)
            _alCerrar();
    });
    _guardarBoton = new BotonPrincipal(_cliente ? QStringLiteral("Guardar cambios") : QStringLiteral("Crear cliente"),
                                       [this] { errores::proteger([this] { _guardar(); }); });
    _guardarBoton->ponerIcono(iconos::check);
    _guardarBoton->ponerAnchoCompleto(true);
    barra->addWidget(_cancelar, 1);
    barra->addWidget(_guardarBoton, 2);
    col->addLayout(barra);

    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto* panel = new Panel(interior, 20);
    exterior->addWidget(panel);
    alAjustar(this, [col, colCampos, cabecera, barra] {
        col->setSpacing(px(14));
        colCampos->setSpacing(px(14));
        cabecera->setSpacing(px(8));
        barra->setSpacing(px(12));
    });
}

void EditorCliente::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The name takes the focus at the first showing; when the form is hidden and shown again the
    // focus is left alone.
    if (!_enfocado) {
        _enfocado = true;
        _nombre->entrada()->setFocus(Qt::OtherFocusReason);
    }
}

void EditorCliente::keyPressEvent(QKeyEvent* e) {
    // Keys arrive here when the focused field has not used them. Ctrl+S is also tested by hand, in
    // case the platform has no standard shortcut for saving.
    if (e->matches(QKeySequence::Save) ||
        (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier))) {
        errores::proteger([this] { _guardar(); });
        e->accept();
        return;
    }
    // Escape counts without modifiers only. Accepting the event keeps it from travelling on to the
    // parent widget, such as the dialog around the form.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (_alCerrar)
            _alCerrar();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void EditorCliente::_mostrarRechazo(std::optional<QString> texto) {
    // Kept apart from the notice so that rechazo() can report the text. An empty optional clears
    // both.
    _rechazo = texto;
    // The old notice goes in every case, so two refusals in a row do not pile up. The QPointer is
    // null after the deletion.
    if (_aviso)
        delete _aviso;
    if (texto) {
        _aviso = new Aviso(*texto, TipoAviso::error);
        _aviso->setObjectName(QStringLiteral("rechazo"));
        _lugarRechazo->addWidget(_aviso);
    }
}

void EditorCliente::_guardar() {
    Cliente c;
    // An existing customer keeps its id, so saving refers to the same record; a new one takes the
    // id of a fresh record.
    c.id = _cliente ? _cliente->id : RepoClientes::nuevo().id;
    c.nombre = _nombre->texto();
    // An empty field leaves an empty string in the optional here, not a missing value, and the
    // same goes for the telephone.
    c.rut = _rut->texto();
    c.telefono = _telefono->texto();
    c.activo = _activo ? _activo->valor() : true;
    Cliente guardado;
    try {
        guardado = _estado.pos().clientes().guardar(c, usuarioActual(_estado));
    } catch (const ErrorPos& e) {
        _mostrarRechazo(e.mensaje());
        return;
    }
    // Removes the notice of an earlier failed attempt before the caller is told.
    _mostrarRechazo(std::nullopt);
    if (_alGuardar)
        _alGuardar(guardado);
}

QCoro::Task<void> EditorCliente::_borrarCliente() {
    if (!_cliente)
        co_return;
    // The form can be destroyed while the question is open; this pointer shows that afterwards.
    QPointer<EditorCliente> yo(this);
    // A copy held by the coroutine, used for the question, the deletion and the callback.
    const Cliente cliente = *_cliente;
    QCoro::Task<bool> pregunta = comunes::confirmar(
        this, QStringLiteral("Borrar"),
        QStringLiteral("Se borrará a «") + cliente.nombre +
            QStringLiteral("» de la lista de clientes. Las ventas que ya tiene no cambian: siguen mostrando su nombre."),
        QStringLiteral("Borrar cliente"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // The pointer has to be tested before _estado or any other member is used again.
    if (!si || !yo)
        co_return;
    try {
        _estado.pos().clientes().eliminar(cliente.id, usuarioActual(_estado));
    } catch (const ErrorPos& e) {
        _mostrarRechazo(e.mensaje());
        co_return;
    }
    // Reached after a successful deletion only; a refusal has already returned with its notice
    // shown.
    if (_alBorrar)
        _alBorrar(cliente);
}

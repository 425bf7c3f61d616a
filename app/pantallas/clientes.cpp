/*
 * Lets an administrator search, create, edit, deactivate and delete customers, and lets a sale
 * pick one of them. The page and the picker dialog work alike: refrescar queries the repository
 * with the typed text, keeps the result in _clientes and gives its size to a ListaLarga, whose
 * builder makes the row of an index from that list. The form saves or deletes by itself and
 * reports through callbacks; its owner then updates its own state and calls huboCambios. On the
 * page, creando and seleccionadoId decide which form is open, so they must be set before refrescar
 * runs.
 */
#include "pantallas/clientes.h"

#include "db/clientes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/marco.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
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
inline constexpr Icono personaAgregar{0xe7fe, "person_add"};
inline constexpr Icono personaBuscar{0xf106, "person_search"};
inline constexpr Icono lupa{0xe8b6, "search"};
inline constexpr Icono chevronDerecha{0xe5cc, "chevron_right"};

// The form key that _ponerEditor uses while a new customer is being created. It shares one string
// with customer ids, so no id may equal it; otherwise going from the new form to that customer
// would keep the wrong form.
const QString kNuevo = QStringLiteral("nuevo");

// The person in whose name a save or a deletion is made. It throws instead of returning an empty
// value, so neither reaches the repository without a user.
const Usuario& usuarioActual(EstadoApp& estado) {
    if (!estado.usuario())
        throw ErrorEstado(QStringLiteral("No hay nadie con la sesión iniciada"));
    return *estado.usuario();
}

// False as well when nobody is logged in, so callers need no separate check for a missing user.
bool esAdmin(EstadoApp& estado) { return estado.usuario() && estado.usuario()->esAdmin(); }

QPushButton* botonContorno(const QString& texto, Icono icono, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    // With TabFocus a mouse click does not take the focus, so someone typing in the search field
    // stays there after pressing the button. The other buttons here follow the same rule.
    b->setFocusPolicy(Qt::TabFocus);
    // The icon is drawn for a pixel size that depends on the zoom, so it has to be made again on
    // each adjustment, not only once.
    alAjustar(b, [b, icono] {
        b->setIcon(iconos::qicon(icono, px(20), colores::texto));
        b->setIconSize(QSize(px(20), px(20)));
    });
    return b;
}

QWidget* divisorClientes(QWidget* padre) {
    auto* d = new QFrame(padre);
    d->setProperty("divisor", true);
    // Not passed through px: the line stays one pixel high at any zoom.
    d->setFixedHeight(1);
    return d;
}
}  // namespace

namespace clientes_ui {
// The letter for the row's circle. It takes the first grapheme, not the first QChar, so a letter
// followed by a combining accent, or an emoji made of two surrogates, is not cut in half. A blank
// name gives "?"; "  ana" gives "A".
QString inicial(const QString& nombre) {
    const QString t = nombre.trimmed();
    if (t.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, t);
    const qsizetype fin = f.toNextBoundary();
    return t.left(fin > 0 ? fin : 1).toUpper();
}

// Joins just the parts that exist, so no separator is left hanging: a phone alone gives the phone,
// and a deactivated customer without other data gives "Desactivado". The result is empty for an
// active customer with neither RUT nor phone, and the row then centres the name alone. The
// optionals are also tested for empty text because the form stores an untouched field as an empty
// string.
QString subtitulo(const Cliente& c) {
    QStringList partes;
    if (c.rut && !c.rut->isEmpty())
        partes << QStringLiteral("RUT ") + *c.rut;
    if (c.telefono && !c.telefono->isEmpty())
        partes << *c.telefono;
    if (!c.activo)
        partes << QStringLiteral("Desactivado");
    return partes.join(QStringLiteral(" · "));
}

QLineEdit* campoBusqueda(QWidget* padre, double tamanoTexto) {
    auto* e = new QLineEdit(padre);
    e->setPlaceholderText(QStringLiteral("Buscar por nombre, RUT o teléfono"));
    iconos::alInicio(e, lupa, 22, colores::secundario);
    auto* limpiar = e->addAction(QIcon(), QLineEdit::TrailingPosition);
    limpiar->setToolTip(QStringLiteral("Borrar búsqueda"));
    limpiar->setObjectName(QStringLiteral("borrarBusqueda"));
    limpiar->setVisible(false);
    // Clearing emits textChanged, which hides this action and makes the owner search again; the
    // focus then goes back to the field so that typing can continue.
    QObject::connect(limpiar, &QAction::triggered, e, [e] {
        e->clear();
        e->setFocus();
    });
    QObject::connect(e, &QLineEdit::textChanged, limpiar, [limpiar](const QString& t) { limpiar->setVisible(!t.isEmpty()); });
    alAjustar(e, [e, limpiar, tamanoTexto] {
        limpiar->setIcon(iconos::qicon(iconos::cerrar, px(20), colores::secundario));
        e->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; }").arg(px(tamanoTexto)));
    });
    return e;
}
}  // namespace clientes_ui

// ---------------------------------------------------------------------------------------------------------------

FilaCliente::FilaCliente(const Cliente& cliente, std::function<void()> alTocar, bool seleccionado, QWidget* derecha,
                         QWidget* padre)
    : QAbstractButton(padre), _cliente(cliente), _alTocar(std::move(alTocar)), _seleccionado(seleccionado),
      _derecha(derecha) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves; paintEvent needs that for its
    // underMouse background.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(cliente.nombre);
    // The row becomes the parent, and so the owner, of the widget on its right. No layout holds
    // it: resizeEvent places it and paintEvent leaves room for it.
    if (_derecha)
        _derecha->setParent(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_alTocar)
            errores::proteger(_alTocar);
    });
}

QSize FilaCliente::sizeHint() const { return {px(320), px(64)}; }
QSize FilaCliente::minimumSizeHint() const { return {px(160), px(64)}; }

// Keeps the right widget at its size hint, 20 from the edge and centred vertically. The same 20
// and the same hint are used in paintEvent to end the text, so the two must change together.
void FilaCliente::resizeEvent(QResizeEvent* e) {
    QAbstractButton::resizeEvent(e);
    if (_derecha) {
        const QSize s = _derecha->sizeHint();
        _derecha->setGeometry(width() - px(20) - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void FilaCliente::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover: a selected row keeps its colour under the pointer.
    if (_seleccionado)
        p.fillRect(rect(), Colores::marcaSuave());
    else if (underMouse())
        p.fillRect(rect(), colores::conOpacidad(colores::texto, 0.03));
    // The pen is 2 wide and centred on its path, so the rectangle is moved in by 1 to keep the
    // whole ring inside the row.
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const double lado = pxf(40);
    const double x0 = pxf(20);
    const QRectF circulo(x0, (height() - lado) / 2, lado, lado);
    p.setPen(Qt::NoPen);
    p.setBrush(_cliente.activo ? colores::neutro : colores::fondoPagina);
    p.drawEllipse(circulo);
    p.setPen(Colores::marca());
    p.setFont(fuente(17, QFont::Bold));
    p.drawText(circulo, Qt::AlignCenter, clientes_ui::inicial(_cliente.nombre));

    const double xTexto = circulo.right() + pxf(16);
    // The text ends 20 before the edge or, with a right widget, 12 before that widget. At scale 1,
    // a row 500 wide with an icon 24 wide ends its text at 500 - 20 - 36 = 444; it starts at 20 +
    // 40 + 16 = 76, which leaves 368.
    const double derecha = width() - pxf(20) - (_derecha ? _derecha->sizeHint().width() + pxf(12) : 0);
    // A very narrow row would give a negative width; zero keeps the rectangles and the eliding
    // valid.
    const double ancho = std::max(0.0, derecha - xTexto);
    const QFont fNombre = fuente(17, QFont::DemiBold);
    const QFont fSub = fuente(14);
    const QString sub = clientes_ui::subtitulo(_cliente);
    const QFontMetricsF mn(fNombre), ms(fSub);
    // Name and subtitle are centred as one block. With heights of 22 and 18 and a gap of 2 the
    // block is 42, so in a row of 64 the name starts at 11 and the subtitle at 35. Without a
    // subtitle neither its height nor the gap counts.
    const double alto = mn.height() + (sub.isEmpty() ? 0 : pxf(2) + ms.height());
    double y = (height() - alto) / 2;
    p.setFont(fNombre);
    p.setPen(_cliente.activo ? colores::texto : colores::secundario);
    p.drawText(QRectF(xTexto, y, ancho, mn.height()), Qt::AlignLeft | Qt::AlignVCenter,
               mn.elidedText(_cliente.nombre, Qt::ElideRight, ancho));
    if (!sub.isEmpty()) {
        y += mn.height() + pxf(2);
        p.setFont(fSub);
        p.setPen(colores::secundario);
        p.drawText(QRectF(xTexto, y, ancho, ms.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   ms.elidedText(sub, Qt::ElideRight, ancho));
    }
    // Painted last so that the selection or hover background does not cover it.
    if (_divisor)
        p.fillRect(QRect(0, height() - 1, width(), 1), colores::borde);
}

// ---------------------------------------------------------------------------------------------------------------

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
    // Deleting needs both a stored customer and an owner that handles the deletion, so a form for
    // a new customer never shows the button.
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
    // An existing customer fills all the fields and nombreInicial is then ignored; the initial
    // name counts only for a new one, where it carries over what was typed in the search.
    if (_cliente) {
        _nombre->ponerTexto(_cliente->nombre);
        _rut->ponerTexto(_cliente->rut.value_or(QString()));
        _telefono->ponerTexto(_cliente->telefono.value_or(QString()));
    } else if (nombreInicial) {
        _nombre->ponerTexto(*nombreInicial);
    }
    for (CampoTexto* c : {_nombre, _rut, _telefono}) {
        // Enter in any of the three fields saves the whole form, by the same path as the button
        // and Ctrl+S.
        c->alEnviar = [this] { errores::proteger([this] { _guardar(); }); };
        colCampos->addWidget(c);
    }
    // A new customer has no switch, and _guardar reads the missing switch as active.
    if (_cliente) {
        _activo = new FilaInterruptor(QStringLiteral("Cliente activo"),
                                      QStringLiteral("Si lo desactivas, ya no aparece al elegir cliente en la Tarvo."));
        _activo->setObjectName(QStringLiteral("clienteActivo"));
        _activo->ponerValor(_cliente->activo);
        colCampos->addWidget(_activo);
    }
    // An empty place right under the fields where _mostrarRechazo puts its notice; the stretch
    // after it takes the spare height, so the notice stays next to what has to be corrected.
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

// Puts the focus on the name the first time only. A later show of the same form leaves the focus
// where the person has it.
void EditorCliente::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!_enfocado) {
        _enfocado = true;
        _nombre->entrada()->setFocus(Qt::OtherFocusReason);
    }
}

// Ctrl+S is tested apart from the platform's Save key, so it works where that binding is another
// one; just the Control bit is checked, so Ctrl+Shift+S saves too. Escape closes only without
// modifiers. Other keys go on to the base class.
void EditorCliente::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Save) ||
        (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier))) {
        errores::proteger([this] { _guardar(); });
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (_alCerrar)
            _alCerrar();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Shows one notice at a time: the previous one goes before the new one is added, and nullopt just
// removes it.
void EditorCliente::_mostrarRechazo(std::optional<QString> texto) {
    _rechazo = texto;
    if (_aviso)
        delete _aviso;
    if (texto) {
        _aviso = new Aviso(*texto, TipoAviso::error);
        _aviso->setObjectName(QStringLiteral("rechazo"));
        _lugarRechazo->addWidget(_aviso);
    }
}

// Builds the customer from the fields and leaves its validation to the repository. An ErrorPos
// becomes the notice in the form, which stays open with the typed text; other exceptions go on to
// the errores::proteger around each call.
void EditorCliente::_guardar() {
    Cliente c;
    // Editing keeps the id, so the save refers to the same customer; a new one takes its id from
    // the repository.
    c.id = _cliente ? _cliente->id : RepoClientes::nuevo().id;
    c.nombre = _nombre->texto();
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
    // The old notice is removed before the callback because the callback may replace this form. It
    // receives the customer that guardar returned, not the one put together from the fields.
    _mostrarRechazo(std::nullopt);
    if (_alGuardar)
        _alGuardar(guardado);
}

QCoro::Task<void> EditorCliente::_borrarCliente() {
    if (!_cliente)
        co_return;
    // The form can be destroyed while the question is open, so yo is checked after the wait,
    // before any member is used. The customer is copied first, so the deletion and the callback
    // refer to the one named in the question.
    QPointer<EditorCliente> yo(this);
    const Cliente cliente = *_cliente;
    QCoro::Task<bool> pregunta = comunes::confirmar(
        this, QStringLiteral("Borrar"),
        QStringLiteral("Se borrará a «") + cliente.nombre +
            QStringLiteral("» de la lista de clientes. Las ventas que ya tiene no cambian: siguen mostrando su nombre."),
        QStringLiteral("Borrar cliente"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    try {
        _estado.pos().clientes().eliminar(cliente.id, usuarioActual(_estado));
    } catch (const ErrorPos& e) {
        _mostrarRechazo(e.mensaje());
        co_return;
    }
    if (_alBorrar)
        _alBorrar(cliente);
}

// ---------------------------------------------------------------------------------------------------------------

PantallaClientes::PantallaClientes(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("pantallaClientes"));
    setProperty("fondo", QStringLiteral("pagina"));
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    alAjustar(this, [col] { col->setContentsMargins(px(24), px(24), px(24), px(24)); });
    // Without an administrator the page is only this notice. The constructor ends here with no
    // list made, which is why refrescar begins by checking _lista.
    if (!esAdmin(_estado)) {
        col->addWidget(new EstadoVacio(iconos::candado, QStringLiteral("Solo para administrador"),
                                       QStringLiteral("Pide a un administrador que cree o edite clientes.")));
        return;
    }
    _nuevoBoton = new BotonPrincipal(QStringLiteral("Nuevo cliente"), [this] { _nuevo(); });
    _nuevoBoton->ponerIcono(personaAgregar);
    col->addWidget(new Encabezado(
        QStringLiteral("Clientes"),
        QStringLiteral("Personas o empresas que compran. En la Tarvo puedes poner el cliente en cada venta."),
        {_nuevoBoton}));

    auto* filaBusqueda = new QHBoxLayout;
    _busqueda = clientes_ui::campoBusqueda(this, 16);
    _busqueda->setObjectName(QStringLiteral("buscarClientes"));
    _filtro = new QPushButton(QStringLiteral("Mostrar desactivados"));
    _filtro->setObjectName(QStringLiteral("mostrarDesactivados"));
    _filtro->setCheckable(true);
    _filtro->setFocusPolicy(Qt::TabFocus);
    filaBusqueda->addWidget(_busqueda);
    filaBusqueda->addWidget(_filtro);
    filaBusqueda->addStretch(1);
    col->addLayout(filaBusqueda);
    alAjustar(_filtro, [this, filaBusqueda] {
        _busqueda->setFixedWidth(px(340));
        filaBusqueda->setSpacing(px(12));
        _filtro->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; min-height: %2px; }"
                                              "QPushButton:checked { background: %3; border-color: %4; }")
                                   .arg(px(20))
                                   .arg(px(40))
                                   .arg(Colores::marcaSuave().name(), Colores::marca().name()));
        _filtro->setIcon(_filtro->isChecked() ? iconos::qicon(iconos::check, px(18), colores::texto) : QIcon());
    });
    errores::conectar(_busqueda, &QLineEdit::textChanged, this, [this] { refrescar(); });
    // The flag is set before refrescar, which reads it for the search. The check icon is set here
    // and also in the adjustment above: here when the state changes, there when the zoom does.
    errores::conectar(_filtro, &QPushButton::toggled, this, [this](bool v) {
        mostrarDesactivados = v;
        _filtro->setIcon(v ? iconos::qicon(iconos::check, px(18), colores::texto) : QIcon());
        refrescar();
    });

    auto* cuerpo = new QHBoxLayout;
    col->addSpacing(0);
    col->addLayout(cuerpo, 1);
    auto* contenido = new QWidget;
    _contenidoPanel = new QVBoxLayout(contenido);
    _contenidoPanel->setContentsMargins(0, 0, 0, 0);
    _lista = new ListaLarga(0, 64, [this](int i) -> QWidget* {
        // refrescar replaces _clientes before it gives the list its new count, so an index from
        // the old count may no longer exist.
        if (i < 0 || i >= _clientes.size())
            return nullptr;
        const Cliente& c = _clientes[i];
        // The id is captured by copy: c refers to an element of _clientes, which the next refresh
        // replaces.
        auto* f = new FilaCliente(c, [this, id = c.id] { _abrir(id); }, seleccionadoId == c.id);
        f->ponerDivisor(i + 1 < _clientes.size());
        return f;
    });
    _contenidoPanel->addWidget(_lista);
    cuerpo->addWidget(new Panel(contenido, 0), 1);
    _lugarEditor = new QWidget;
    _lugarEditor->setObjectName(QStringLiteral("lugarEditor"));
    auto* lugar = new QVBoxLayout(_lugarEditor);
    lugar->setContentsMargins(0, 0, 0, 0);
    _lugarEditor->hide();
    cuerpo->addWidget(_lugarEditor);
    alAjustar(this, [this, col, cuerpo] {
        col->setSpacing(px(20));
        cuerpo->setSpacing(px(20));
        _lugarEditor->setFixedWidth(px(420));
    });
    refrescar();
}

// The single way to redraw the page: search, filter, opening and closing the form, and changes
// notified by the application all end here. It first corrects the selection, then the form, and
// last the list.
void PantallaClientes::refrescar() {
    if (!_lista)
        return;
    if (!esAdmin(_estado))
        return;  // the frame builds the section anew for another person
    const QString texto = _busqueda->text();
    _clientes = _estado.pos().clientes().buscar(2000, texto, mostrarDesactivados);
    // Closes the form of a customer that no longer exists. It asks the repository and not
    // _clientes, so a search that leaves the open customer out of the list does not close its
    // form. It must come before _ponerEditor, which reads seleccionadoId.
    if (seleccionadoId && !_estado.pos().clientes().porId(*seleccionadoId))
        seleccionadoId.reset();
    _ponerEditor();
    if (_vacio)
        delete _vacio;
    if (_clientes.isEmpty()) {
        // Text made only of spaces counts as no search, so the page then says there are no
        // customers yet. The button to create one appears only after a real search without
        // results.
        const bool conTexto = !texto.trimmed().isEmpty();
        QWidget* accion = nullptr;
        if (conTexto) {
            auto* crear = botonContorno(QStringLiteral("Crear cliente nuevo"), personaAgregar, nullptr);
            crear->setObjectName(QStringLiteral("crearClienteNuevo"));
            errores::conectar(crear, &QPushButton::clicked, this, [this] { _nuevo(); });
            accion = crear;
        }
        _vacio = new EstadoVacio(iconos::personas,
                                 conTexto ? QStringLiteral("Sin resultados") : QStringLiteral("Aún no hay clientes"),
                                 conTexto ? QStringLiteral("Prueba con otra palabra, el RUT o el teléfono.")
                                          : QStringLiteral("Presiona «Nuevo cliente» para agregar el primero."),
                                 accion);
        _contenidoPanel->addWidget(_vacio);
        _vacio->show();
        _lista->hide();
    } else {
        _lista->show();
    }
    _lista->ponerCantidad(_clientes.size());
}

// Pressing it again while a new form is open keeps that form and what was typed in it, since the
// key does not change.
void PantallaClientes::_nuevo() {
    creando = true;
    seleccionadoId.reset();
    refrescar();
}

void PantallaClientes::_abrir(const QString& id) {
    creando = false;
    seleccionadoId = id;
    refrescar();
}

void PantallaClientes::_cerrarEditor() {
    creando = false;
    seleccionadoId.reset();
    refrescar();
}

// The form follows the open customer: built anew only when it changes.
void PantallaClientes::_ponerEditor() {
    // One string stands for what should be open: the fixed key for a new customer, the id for an
    // existing one, empty for none.
    const QString clave = creando ? kNuevo : seleccionadoId.value_or(QString());
    // Leaves the form alone while the key is the same, so half-typed fields survive the refresh
    // that each letter in the search causes. A key whose form could not be made does not count as
    // done and is tried again on the next refresh.
    if (clave == _claveEditor && (_editor || clave.isEmpty()))
        return;
    _claveEditor = clave;
    if (_editor) {
        _editor->hide();
        // Deleted later, not at once: the change often comes from a callback of this very form,
        // such as its close button, and its code is still running.
        _editor->deleteLater();
    }
    _editor = nullptr;
    if (clave.isEmpty()) {
        _lugarEditor->hide();
        return;
    }
    std::optional<Cliente> cliente;
    if (!creando) {
        cliente = _estado.pos().clientes().porId(clave);
        if (!cliente) {
            _lugarEditor->hide();
            return;
        }
    }
    QPointer<PantallaClientes> yo(this);
    // A new form starts with the searched text as its name: searching "Ana " without success and
    // then creating gives "Ana".
    _editor = new EditorCliente(
        _estado, cliente, creando ? std::optional<QString>(_busqueda->text().trimmed()) : std::nullopt,
        [this](const Cliente& c) {
            // After creating, the key goes from the fixed one to the new id, so the next refresh
            // swaps the form for one that edits the saved customer. After editing, the key is the
            // same and the form stays.
            creando = false;
            seleccionadoId = c.id;
            // The refresh set off by huboCambios may destroy this page, so the message is shown
            // only if it is still there.
            QPointer<PantallaClientes> yo(this);
            _estado.huboCambios();
            if (yo)
                comunes::mostrarMensaje(this, QStringLiteral("Cliente «") + c.nombre + QStringLiteral("» guardado."));
        },
        [this] { _cerrarEditor(); },
        [this](const Cliente& c) {
            // The selection is dropped before huboCambios, so the refresh finds nothing open and
            // hides the form's place.
            creando = false;
            seleccionadoId.reset();
            QPointer<PantallaClientes> yo(this);
            _estado.huboCambios();
            if (yo)
                comunes::mostrarMensaje(this, QStringLiteral("Cliente «") + c.nombre + QStringLiteral("» borrado."));
        });
    _lugarEditor->layout()->addWidget(_editor);
    _lugarEditor->show();
}

// ---------------------------------------------------------------------------------------------------------------

DialogoElegirCliente::DialogoElegirCliente(QWidget* contexto, EstadoApp& estado)
    : Dialogo(contexto, QStringLiteral("Cliente de la venta"), true, 540), _estado(estado) {
    setObjectName(QStringLiteral("dialogoElegirCliente"));
    _caja = new QWidget;
    _contenido = new QVBoxLayout(_caja);
    _contenido->setContentsMargins(0, 0, 0, 0);
    _busqueda = clientes_ui::campoBusqueda(_caja, 18);
    _busqueda->setObjectName(QStringLiteral("buscarCliente"));
    _contenido->addWidget(_busqueda);
    _contenido->addSpacing(0);
    _lista = new ListaLarga(0, 64, [this](int i) -> QWidget* {
        if (i < 0 || i >= _clientes.size())
            return nullptr;
        // Copied, not referenced: the row's callback keeps the whole customer and must not depend
        // on _clientes, which each typed letter replaces.
        const Cliente c = _clientes[i];
        auto* chevron = new VistaIcono(chevronDerecha, 24, colores::secundario);
        auto* f = new FilaCliente(c, [this, c] { _elegir(c); }, false, chevron);
        f->ponerDivisor(i + 1 < _clientes.size());
        return f;
    });
    _contenido->addWidget(_lista, 1);
    cuerpo()->addWidget(_caja);
    // Only an administrator may create customers from here; the text for an empty result in
    // refrescar changes by the same condition.
    if (esAdmin(_estado)) {
        _crear = botonContorno(QStringLiteral("Crear cliente nuevo"), personaAgregar, nullptr);
        _crear->setObjectName(QStringLiteral("crearClienteNuevo"));
        connect(_crear, &QPushButton::clicked, this, [this] { errores::lanzar(_crearCliente()); });
        acciones()->addWidget(_crear);
    }
    _cancelar = new QPushButton(QStringLiteral("Cancelar"));
    _cancelar->setFocusPolicy(Qt::TabFocus);
    connect(_cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(_cancelar);
    errores::conectar(_busqueda, &QLineEdit::textChanged, this, [this] { refrescar(); });
    // Enter picks the customer only when exactly one is left; with none or several it does
    // nothing, so nobody is chosen by chance.
    connect(_busqueda, &QLineEdit::returnPressed, this, [this] {
        if (_clientes.size() == 1)
            _elegir(_clientes.first());
    });
    alAjustar(_caja, [this] {
        _contenido->setSpacing(px(12));
        _ajustarAlto();
    });
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    refrescar();
}

// Converts the window's height to logical pixels, clamps it and converts back. At scale 1 a window
// of 600 gives 340; at scale 2 one of 1080 is 540 logical and gives 280. It never goes below 120,
// and without a window it counts 720, which gives 460.
void DialogoElegirCliente::_ajustarAlto() {
    // As tall as the window less 260, at most 460 (logical pixels).
    const QWidget* v = parentWidget();
    const double escala = Escala::instancia().valor();
    const double logico = v ? v->height() / escala : 720;
    _caja->setFixedHeight(px(std::clamp(logico - 260, 120.0, 460.0)));
}

void DialogoElegirCliente::refrescar() {
    const QString texto = _busqueda->text();
    // The last argument is false where the page passes its filter: deactivated customers are not
    // offered for a sale.
    _clientes = _estado.pos().clientes().buscar(100, texto, false);
    if (_vacio)
        delete _vacio;
    if (_clientes.isEmpty()) {
        const QString t = texto.trimmed();
        _vacio = new EstadoVacio(
            personaBuscar,
            t.isEmpty() ? QStringLiteral("Aún no hay clientes") : QStringLiteral("No hay clientes con «") + t + "»",
            esAdmin(_estado) ? QStringLiteral("Puedes crearlo con el botón «Crear cliente nuevo».")
                             : QStringLiteral("Pide a un administrador que lo agregue en Clientes. La venta se puede "
                                              "cobrar igual, sin cliente."));
        _contenido->addWidget(_vacio, 1);
        _vacio->show();
        _lista->hide();
    } else {
        _lista->show();
    }
    _lista->ponerCantidad(_clientes.size());
}

// The customer is stored before closing, because elegir reads it once the result 1 arrives.
void DialogoElegirCliente::_elegir(const Cliente& c) {
    _elegido = c;
    cerrar(1);
}

// Opens the dialog and waits for its result: 1 means a customer was picked, 0 that it was
// cancelled. The caller gets nullopt on cancel, and also if the dialog was destroyed during the
// wait, which the QPointer reveals.
QCoro::Task<std::optional<Cliente>> DialogoElegirCliente::elegir(QWidget* contexto, EstadoApp& estado) {
    QPointer<DialogoElegirCliente> d = new DialogoElegirCliente(contexto, estado);
    d->open();
    d->_busqueda->setFocus(Qt::OtherFocusReason);
    Promesa<int> espera = d->resultado();
    const int r = co_await espera;
    std::optional<Cliente> elegido;
    if (d) {
        if (r == 1)
            elegido = d->_elegido;
        d->deleteLater();
    }
    co_return elegido;
}

QCoro::Task<void> DialogoElegirCliente::_crearCliente() {
    // One creation dialog at a time: a second press while it is open does nothing.
    if (_dialogoCrear)
        co_return;
    creando = true;
    QPointer<DialogoElegirCliente> yo(this);
    QPointer<Dialogo> d = new Dialogo(parentWidget(), QString(), false, 460);
    d->setObjectName(QStringLiteral("dialogoCrearCliente"));
    // The form brings its own card: the dialog around it is only the scrim.
    alAjustar(d->tarjeta(), [t = d->tarjeta()] {
        t->setStyleSheet(QStringLiteral("QFrame#tarjetaDialogo { background: transparent; }"));
        if (t->layout())
            t->layout()->setContentsMargins(0, 0, 0, 0);
    });
    _dialogoCrear = d;
    // Filled by the form's save callback through a reference. It lives in the coroutine's frame,
    // which outlasts the wait, so the value can be read after resuming.
    std::optional<Cliente> nuevo;
    auto* editor = new EditorCliente(
        _estado, std::nullopt, _busqueda->text().trimmed(),
        [d, &nuevo](const Cliente& c) {
            nuevo = c;
            if (d)
                d->cerrar(1);
        },
        [d] {
            if (d)
                d->cerrar(0);
        });
    // As tall as the window allows, at the zoom in force.
    alAjustar(editor, [editor, v = QPointer<QWidget>(parentWidget())] {
        const double logico = v ? v->height() / Escala::instancia().valor() : 720;
        // The window's height less 96, between 200 and 520 logical pixels: a window of 500 gives
        // 404 and one of 720 gives 520. The fields scroll inside the form when that is not enough.
        editor->setFixedHeight(px(std::clamp(logico - 48 - 48, 200.0, 520.0)));
    });
    d->cuerpo()->addWidget(editor);
    d->open();
    editor->nombre()->entrada()->setFocus(Qt::OtherFocusReason);
    Promesa<int> espera = d->resultado();
    co_await espera;
    if (d)
        d->deleteLater();
    // The picker may be gone after the wait. Only locals are used up to here; from this point on
    // members are touched.
    if (!yo)
        co_return;
    _dialogoCrear = nullptr;
    creando = false;
    // A customer just created is picked at once, which closes the picker too. huboCambios goes
    // first so the others learn of the customer, and since it may destroy the picker, yo is
    // checked again.
    if (nuevo) {
        _estado.huboCambios();
        if (yo)
            _elegir(*nuevo);
    } else {
        // Cancelled: back to the search, with its text as it was.
        _busqueda->setFocus(Qt::OtherFocusReason);
    }
}

namespace {
// The constant exists only so that its initialiser runs when the program starts and registers the
// page's builder under its section.
const bool registradaClientes = [] {
    marco::pantallas()[Seccion::clientes] = [](EstadoApp& e) -> QWidget* { return new PantallaClientes(e); };
    return true;
}();
}  // namespace

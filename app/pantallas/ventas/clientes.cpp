/*
 * Shows administrators a searchable customer list with a form beside it, and shows anyone else
 * only a notice. User actions change a small piece of state and then call refrescar, which queries
 * again, settles the form and hands the list its new count. The form is driven by creando and
 * seleccionadoId: _ponerEditor turns them into one key and rebuilds the form when that key
 * changes. Saving or deleting updates the same state and then announces the change through
 * huboCambios.
 */
#include "pantallas/ventas/clientes.h"

#include "db/clientes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/ventas/clientes_comun.h"
#include "pantallas/marco/marco.h"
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
// Key of the blank form in _claveEditor. Customer ids are kept in the same string, so a customer
// with this id would be taken for the blank form.
const QString kNuevo = QStringLiteral("nuevo");
}  // namespace

PantallaClientes::PantallaClientes(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("pantallaClientes"));
    setProperty("fondo", QStringLiteral("pagina"));
    setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(this);
    alAjustar(this, [col] { col->setContentsMargins(px(24), px(24), px(24), px(24)); });
    // Without an administrator the constructor ends here and the other widget pointers stay null.
    // The _lista check in refrescar covers this case; callers of the accessors must expect null
    // too.
    if (!clientes_ui::esAdmin(_estado)) {
        col->addWidget(new EstadoVacio(iconos::candado, QStringLiteral("Solo para administrador"),
                                       QStringLiteral("Pide a un administrador que cree o edite clientes.")));
        return;
    }
    _nuevoBoton = new BotonPrincipal(QStringLiteral("Nuevo cliente"), [this] { _nuevo(); });
    _nuevoBoton->ponerIcono(clientes_ui::personaAgregar);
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
    // The check icon is set here and in the toggled handler: its size depends on px(), its
    // presence on the checked state, and either can change without the other.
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
    errores::conectar(_filtro, &QPushButton::toggled, this, [this](bool v) {
        // Set before refrescar, which passes the flag to the query.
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
    // Rows are built from an index into _clientes, so an index outside the current result yields
    // no row. The click callback holds its own copy of the id because refrescar replaces
    // _clientes. With three customers, rows 0 and 1 get a divider and row 2 does not, since 2 + 1
    // < 3 is false.
    _lista = new ListaLarga(0, 64, [this](int i) -> QWidget* {
        if (i < 0 || i >= _clientes.size())
            return nullptr;
        const Cliente& c = _clientes[i];
        auto* f = new FilaCliente(c, [this, id = c.id] { _abrir(id); }, seleccionadoId == c.id);
        f->ponerDivisor(i + 1 < _clientes.size());
        return f;
    });
    _contenidoPanel->addWidget(_lista);
    cuerpo->addWidget(new Panel(contenido, 0), 1);
    // Hidden while no form is open; a hidden widget takes no room in the layout, so the list then
    // gets the full width.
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
    // Has to come last, as it uses the list, the panel layout and the form's place created above.
    refrescar();
}

void PantallaClientes::refrescar() {
    if (!_lista)
        return;
    if (!clientes_ui::esAdmin(_estado))
        return;  // the frame builds the section anew for another person
    const QString texto = _busqueda->text();
    _clientes = _estado.pos().clientes().buscar(2000, texto, mostrarDesactivados);
    // Looks the customer up by id instead of in _clientes, so a form stays open when the search or
    // the filter hides its row. The selection is dropped only when the id no longer exists.
    if (seleccionadoId && !_estado.pos().clientes().porId(*seleccionadoId))
        seleccionadoId.reset();
    _ponerEditor();
    if (_vacio)
        delete _vacio;
    if (_clientes.isEmpty()) {
        // Spaces alone count as no search, so the button to create a customer appears only when
        // real text found nothing.
        const bool conTexto = !texto.trimmed().isEmpty();
        QWidget* accion = nullptr;
        if (conTexto) {
            auto* crear = clientes_ui::botonContorno(QStringLiteral("Crear cliente nuevo"), clientes_ui::personaAgregar, nullptr);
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
    // Follows the replacement of _clientes, because the row builder reads that list and its size.
    _lista->ponerCantidad(_clientes.size());
}

void PantallaClientes::_nuevo() {
    // creando and seleccionadoId are kept exclusive: one of them set, or neither when the form is
    // closed. The search text is left alone because _ponerEditor passes it to the new form.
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
    const QString clave = creando ? kNuevo : seleccionadoId.value_or(QString());
    // An unchanged key keeps the living form, so typing in the search box does not throw away what
    // was entered in it. If the form is gone but the key is not empty, it is built again.
    if (clave == _claveEditor && (_editor || clave.isEmpty()))
        return;
    _claveEditor = clave;
    if (_editor) {
        // The form's own callbacks lead here through _cerrarEditor, so it is deleted later, once
        // control is back in the event loop. Hiding it now keeps it from showing beside its
        // successor.
        _editor->hide();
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
    // An empty cliente means a new customer, and only then is the search text passed: after
    // searching " Ana ", the form receives "Ana".
    _editor = new EditorCliente(
        _estado, cliente, creando ? std::optional<QString>(_busqueda->text().trimmed()) : std::nullopt,
        [this](const Cliente& c) {
            // A newly created customer changes the key from "nuevo" to its id, so the next
            // refrescar swaps the blank form for that customer's. Saving an existing one leaves
            // the key, and so the form, as it was. The message is shown only if this screen
            // outlives huboCambios.
            creando = false;
            seleccionadoId = c.id;
            QPointer<PantallaClientes> yo(this);
            _estado.huboCambios();
            if (yo)
                comunes::mostrarMensaje(this, QStringLiteral("Cliente «") + c.nombre + QStringLiteral("» guardado."));
        },
        [this] { _cerrarEditor(); },
        [this](const Cliente& c) {
            // Clearing both empties the key, so the next refrescar closes the form of the deleted
            // customer.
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

namespace {
// The constant exists for its initializer, which registers the section's factory during static
// initialization. The screen is created without a parent, so whoever calls the factory takes
// ownership.
const bool registradaClientes = [] {
    marco::pantallas()[Seccion::clientes] = [](EstadoApp& e) -> QWidget* { return new PantallaClientes(e); };
    return true;
}();
}  // namespace

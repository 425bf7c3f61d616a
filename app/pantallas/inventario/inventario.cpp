/*
 * Builds the inventory screen piece by piece and redraws it from its state. Signals from the list
 * page change a filter flag or start an action, and both end in refrescar, which picks the page to
 * show: catalogue, import preview or list. For the list, a text key made from the data's revision,
 * the reload count, the filters and the order decides whether consultar must read again. The
 * categories, low-stock count and product list it leaves in fields then feed the filter bar, the
 * table or empty state, and last the side panel.
 */
#include "pantallas/inventario/inventario.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/aviso_ejemplos.h"
#include "pantallas/inventario/barra_conteo.h"
#include "pantallas/inventario/barra_filtros.h"
#include "pantallas/inventario/contenido_inventario.h"
#include "pantallas/inventario/editor_producto.h"
#include "pantallas/inventario/inventario_comun.h"
#include "pantallas/marco/marco.h"
#include "pantallas/inventario/tabla_productos.h"
#include "pantallas/inventario/vista_lista_inventario.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/iconos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <utility>

namespace {
constexpr Icono kLupaTachada{0xea76, "search_off"};
constexpr Icono kCerrarInventario{0xe5cd, "close"};
constexpr Icono kSubirVacio{0xf09b, "upload"};
constexpr Icono kMasVacio{0xe145, "add"};

// The lambda runs while static objects are initialized, so both ways of making this screen are
// registered under its section without a call from elsewhere: one whole, one to be built by
// construirPieza.
const bool registradaInventario = [] {
    marco::pantallas()[Seccion::inventario] = [](EstadoApp& e) -> QWidget* { return new PantallaInventario(e); };
    marco::pantallasPorPiezas()[Seccion::inventario] = [](EstadoApp& e) -> QWidget* {
        return new PantallaInventario(e, PantallaInventario::PorPiezas{});
    };
    return true;
}();
}  // namespace

PantallaInventario::PantallaInventario(EstadoApp& estado, QWidget* padre)
    : PantallaInventario(estado, PorPiezas{}, padre) {
    // Runs every stage in a row, so the screen is complete when this constructor returns and a
    // later construirPieza answers false at once.
    while (construirPieza()) {
    }
}

PantallaInventario::PantallaInventario(EstadoApp& estado, PorPiezas, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("pantallaInventario"));
    _pila = new QStackedLayout(this);
    // Made without a parent: until the stack takes it in, the destructor has to delete it. Whether
    // the user is an administrator is passed to the page here, once.
    _vistaLista = new VistaListaInventario(_estado, esAdmin(), VistaListaInventario::PorPiezas{});
}

// One stage per call, advanced through _armado. The stages after the first move _armado on before
// they do their work, so each of them is entered once.
bool PantallaInventario::construirPieza() {
    switch (_armado) {
    case Armado::vista:
        // The list page has pieces of its own, so this stage may last several calls. It answers
        // true even after the page's last piece, because the stages below are still to come.
        if (!_vistaLista->construirPieza())
            _armado = Armado::senales;
        return true;
    case Armado::senales:
        // The list page is whole: its signals and its place; the screen follows the data's changes from the next
        // piece on, which reads them.
        _armado = Armado::consulta;
        conectarLista();
        _pila->addWidget(_vistaLista);
        return true;
    case Armado::consulta:
        // The list's first query, in a piece apart from the table it fills: on a cold cache it is the longest step.
        _armado = Armado::tabla;
        AlcanceApp::de(_estado, this, [this] { refrescar(); });
        if (!_estado.desechado()) {
            const OrdenProductos orden = _estado.pos().ordenInventario();
            consultar(clavesLista(orden).first, orden);
            // The table is not drawn in this piece. The flag makes the next refrescarLista treat
            // the list as newly read although its key already matches.
            _leidaSinMostrar = true;
        }
        return true;
    case Armado::tabla:
        _armado = Armado::entera;
        refrescar();
        // The last piece answers false itself, so the caller needs no extra call to learn that the
        // screen is whole.
        return false;
    case Armado::entera:
        break;
    }
    return false;
}

PantallaInventario::~PantallaInventario() {
    // The comparison relies on Armado being declared in building order: vista and senales come
    // before consulta. From consulta on the page is a child of the screen and Qt deletes it, so
    // deleting it here too would free it twice.
    if (_armado < Armado::consulta)
        delete _vistaLista;  // left before it was whole, so never placed in the screen
}

// Must run once, since a second run would connect every handler again. Filter text and category
// stay in the bar and are read from there, while the two chips are copied into fields before the
// refresh that uses them. Actions that wait for an answer are coroutines, so the handlers start
// them with errores::lanzar and return at once.
void PantallaInventario::conectarLista() {
    VistaListaInventario* v = _vistaLista;
    errores::conectar(v, &VistaListaInventario::filtrosCambiados, this, [this] { refrescar(); });
    errores::conectar(v, &VistaListaInventario::stockBajoElegido, this, [this](bool on) {
        _soloStockBajo = on;
        refrescar();
    });
    errores::conectar(v, &VistaListaInventario::inactivosElegido, this, [this](bool on) {
        _incluirInactivos = on;
        refrescar();
    });
    errores::conectar(v, &VistaListaInventario::limpiarFiltros, this, [this] { limpiarFiltros(); });
    errores::conectar(v, &VistaListaInventario::nuevo, this, [this] { errores::lanzar(nuevo()); });
    errores::conectar(v, &VistaListaInventario::abrirCategorias, this, [this] { errores::lanzar(abrirCategorias()); });
    errores::conectar(v, &VistaListaInventario::abrirUnidades, this, [this] { errores::lanzar(abrirUnidades()); });
    errores::conectar(v, &VistaListaInventario::abrirCatalogo, this, [this] { errores::lanzar(abrirCatalogo()); });
    errores::conectar(v, &VistaListaInventario::cargarExcel, this, [this] { errores::lanzar(elegirExcel()); });
    errores::conectar(v, &VistaListaInventario::descargar, this, [this](Descarga d) { descargar(d); });
    errores::conectar(v, &VistaListaInventario::borrarEjemplos, this, [this] { errores::lanzar(borrarEjemplos()); });
    errores::conectar(v, &VistaListaInventario::ordenElegido, this, [this](OrdenProductos o) { cambiarOrden(o); });
}

bool PantallaInventario::esAdmin() const {
    const auto& u = _estado.usuario();
    // With nobody signed in the answer is false, so the screen behaves as for a user without
    // administrator rights.
    return u && u->esAdmin();
}

// These accessors walk through the list page's parts with no null check on the way, so they are
// meant for a screen whose pieces are built.
QLineEdit* PantallaInventario::busqueda() const { return _vistaLista->barra()->busqueda(); }
QComboBox* PantallaInventario::comboCategoria() const { return _vistaLista->barra()->combo(); }
QPushButton* PantallaInventario::chipStockBajo() const { return _vistaLista->chipStockBajo(); }
QPushButton* PantallaInventario::chipInactivos() const { return _vistaLista->chipInactivos(); }
QPushButton* PantallaInventario::botonLimpiar() const { return _vistaLista->botonLimpiar(); }
QPushButton* PantallaInventario::botonOrden() const { return _vistaLista->barraConteo()->botonOrden(); }
QPushButton* PantallaInventario::botonCargar() const { return _vistaLista->botonCargar(); }
QPushButton* PantallaInventario::botonDescargar() const { return _vistaLista->botonDescargar(); }
QMenu* PantallaInventario::menuOrden() const { return _vistaLista->barraConteo()->menuOrden(); }
QLabel* PantallaInventario::conteo() const { return _vistaLista->barraConteo()->conteo(); }
TablaProductos* PantallaInventario::tabla() const { return _vistaLista->contenido()->tabla(); }
AvisoEjemplos* PantallaInventario::avisoEjemplos() const { return _vistaLista->avisoEjemplos(); }
QWidget* PantallaInventario::vacio() const { return _vistaLista->contenido()->vacio(); }
QWidget* PantallaInventario::panelLateral() const { return _vistaLista->contenido()->panelLateral(); }

std::optional<QString> PantallaInventario::categoriaEfectiva() const {
    const std::optional<QString>& filtro = _vistaLista->barra()->categoria();
    // A chosen category that is no longer among those last read counts as no filter. If «Bebidas»
    // is chosen and then disappears, the list shows every category instead of coming out empty.
    if (filtro && _categorias.contains(*filtro))
        return filtro;
    return std::nullopt;
}

bool PantallaInventario::filtrosActivos() const {
    // Including inactive products is left out, because it widens the list rather than narrowing
    // it. Text made only of spaces does not count either.
    return !_vistaLista->barra()->texto().trimmed().isEmpty() || categoriaEfectiva().has_value() || _soloStockBajo;
}

void PantallaInventario::consultar(const QString& clave, OrdenProductos orden) {
    RepoProductos& repo = _estado.pos().productos();
    _clave = clave;
    // Has to be read before categoriaEfectiva is called below, which checks the chosen category
    // against this list.
    _categorias = repo.categorias();
    _stockBajo = repo.contarStockBajo();
    const std::optional<QString> categoria =
        categoriaEfectiva();
    // Each query makes a new list object, shared with the table that shows it. Inactive products
    // need both the flag and an administrator, so the flag alone shows nothing more to other
    // users.
    _productos = std::make_shared<ListaProductos>(
        repo.lista(categoria, esAdmin() && _incluirInactivos, orden, _soloStockBajo, _vistaLista->barra()->texto()));
    ++_consultas;
    if (_productos->completa())
        return;
    // The timer is made at the first incomplete list and reused by later ones. Its handler reads
    // _productos when it fires, so after a new query it goes on with the new list.
    if (!_completarOrden) {
        _completarOrden = new QTimer(this);
        _completarOrden->setInterval(kCompletarCada);
        connect(_completarOrden, &QTimer::timeout, this, [this] {
            errores::proteger(
                [this] {
                    // A failing read stops the stretches; the list's next read of a row meets it again.
                    _completarOrden->stop();
                    // Restarted only after a stretch that left rows to read, so the pause counts
                    // from the end of the work and stretches cannot pile up. With 10000 entries
                    // left and 2000 per stretch, that takes five rounds with 10 ms between them.
                    if (_productos && !_productos->avanzar(kCompletarFilas))
                        _completarOrden->start();
                },
                false);
        });
    }
    _completarOrden->start();
}

// Swaps the visible page. The list page stays in the stack for the life of the screen, while the
// other views are added when shown and thrown away when replaced.
void PantallaInventario::ponerModo(QWidget* w) {
    if (_vistaModo == w)
        return;
    QPointer<QWidget> viejo = _vistaModo;
    _vistaModo = w;
    if (w && w != _vistaLista)
        _pila->addWidget(w);
    // The new page becomes current before the old one is removed. In the opposite order the stack
    // would choose some other page for a moment.
    _pila->setCurrentWidget(w);
    if (viejo && viejo != _vistaLista) {
        _pila->removeWidget(viejo);
        viejo->hide();
        // Deferred because the replaced view is often the caller: its close button runs a callback
        // that leads here through refrescar, and deleting it now would destroy it in the middle of
        // its own call.
        viejo->deleteLater();
    }
}

// Chooses the page from the state alone, so an action only has to set fields and call this. The
// catalogue comes before an import preview when both are set, and the list shows when neither is.
void PantallaInventario::refrescar() {
    if (_estado.desechado())
        return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    // Catalogue mode.
    if (_enCatalogo) {
        if (!_vistaCatalogo) {
            // The callbacks hold a guarded pointer instead of this, so one that fires after the
            // screen is gone does nothing.
            QPointer<PantallaInventario> yo(this);
            _vistaCatalogo = new VistaCatalogo(
                estado,
                [yo] {
                    if (!yo)
                        return;
                    yo->_enCatalogo = false;
                    yo->refrescar();
                },
                [yo](int n) {
                    if (!yo)
                        return;
                    // Cleared before the change is announced and the screen refreshed: with the
                    // flag still set, refrescar would put the catalogue back.
                    yo->_enCatalogo = false;
                    yo->_estado.huboCambios();
                    comunes::mostrarMensaje(yo, n == 1 ? QStringLiteral("Se agregó 1 producto a tu inventario.")
                                                       : QStringLiteral("Se agregaron ") + QString::number(n) +
                                                             QStringLiteral(" productos a tu inventario."));
                    yo->refrescar();
                });
        }
        ponerModo(_vistaCatalogo);
        return;
    }
    // Import mode.
    if (_importacion) {
        // Each loaded file raises _generacionImportacion, and a view drawn for another generation
        // is replaced. _generacionVista starts at -1, so the first file, generation 1, gets a
        // view, and a second file, generation 2, gets a new one. With the same generation only the
        // reading state is updated.
        if (!_vistaImportacion || _generacionVista != _generacionImportacion) {
            QPointer<PantallaInventario> yo(this);
            auto* vieja = _vistaImportacion.data();
            _vistaImportacion = new VistaImportacion(
                _importacion->archivo, _importacion->resultado,
                [yo] {
                    if (yo)
                        errores::lanzar(yo->aplicarImportacion(false));
                },
                [yo] {
                    if (yo)
                        errores::lanzar(yo->aplicarImportacion(true));
                },
                [yo] {
                    if (yo)
                        errores::lanzar(yo->elegirExcel());
                },
                [yo] {
                    if (!yo)
                        return;
                    // Dropping the preview is what brings the list back, because refrescar shows
                    // the import view only while _importacion holds a value.
                    yo->_importacion.reset();
                    yo->refrescar();
                },
                _leyendo);
            _generacionVista = _generacionImportacion;
            (void)vieja;
        } else {
            _vistaImportacion->ponerLeyendo(_leyendo);
        }
        ponerModo(_vistaImportacion);
        return;
    }
    ponerModo(_vistaLista);
    refrescarLista();
}

QWidget* PantallaInventario::crearVacio(bool admin, bool filtros) {
    QWidget* accion = nullptr;
    EstadoVacio* vacio;
    // Active filters come first: products may exist that they hide, so the way out is to clear
    // them. Only without filters does the text say there are no products, with buttons for an
    // administrator and plain advice for others.
    if (filtros) {
        auto* b = inventario::botonContorno(QStringLiteral("Limpiar filtros"), kCerrarInventario, QStringLiteral("limpiarFiltrosVacio"));
        errores::conectar(b, &QPushButton::clicked, this, [this] { limpiarFiltros(); });
        vacio = new EstadoVacio(kLupaTachada, QStringLiteral("Ningún producto coincide"),
                                QStringLiteral("Prueba con otra palabra o quita los filtros."), b);
    } else if (admin) {
        accion = new QWidget;
        auto* fila = new QHBoxLayout(accion);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(px(12));
        // Inside this statement the name nuevo already means the button, so the method has to be
        // reached through this.
        auto* nuevo = new BotonPrincipal(QStringLiteral("Nuevo producto"), [this] { errores::lanzar(this->nuevo()); });
        nuevo->setObjectName(QStringLiteral("nuevoProductoVacio"));
        nuevo->ponerIcono(kMasVacio);
        auto* cargar = inventario::botonContorno(QStringLiteral("Cargar Excel"), kSubirVacio, QStringLiteral("cargarExcelVacio"));
        errores::conectar(cargar, &QPushButton::clicked, this, [this] { errores::lanzar(elegirExcel()); });
        fila->addWidget(nuevo);
        fila->addWidget(cargar);
        vacio = new EstadoVacio(iconos::caja, QStringLiteral("Aún no hay productos"),
                                QStringLiteral("Crea tus productos con «Nuevo producto» o carga tu lista en Excel."),
                                accion);
    } else {
        vacio = new EstadoVacio(iconos::caja, QStringLiteral("Aún no hay productos"),
                                QStringLiteral("Pide a un administrador que cargue los productos."));
    }
    vacio->setObjectName(QStringLiteral("vacioInventario"));
    return vacio;
}

void PantallaInventario::actualizarPanel(bool admin) {
    std::optional<Producto> producto;
    // Read again at every refresh. If the selected product no longer exists, nothing is found and
    // the panel closes, even though _seleccionado still holds its id.
    if (_seleccionado && !_creando)
        producto = _estado.pos().productos().porId(*_seleccionado);
    const bool mostrar = _creando || producto.has_value();
    QString clave;
    // The key names what the panel holds. The second new product after 5 reloads gives
    // «nuevo-2-5», and a product with id p7 gives «p7-5». An administrator's key leaves the
    // revision out, so a change elsewhere in the data does not alter the key of an editor with
    // text being typed.
    if (mostrar)
        clave = _creando ? QStringLiteral("nuevo-") + QString::number(_nuevos) + QLatin1Char('-') + QString::number(_recargas)
                         : producto->id + QLatin1Char('-') + QString::number(_recargas);
    if (!admin && producto)
        // The card shows what is stored now.
        clave += QLatin1Char('-') + QString::number(_estado.revision());
    if (!mostrar) {
        _vistaLista->contenido()->mostrarPanel(clave, {});
        return;
    }
    // The panel is made by a function, so nothing is built here. It captures the product by value,
    // since the local variable is gone once this method returns.
    _vistaLista->contenido()->mostrarPanel(clave, [this, admin, producto]() -> QWidget* {
        QWidget* panel = nullptr;
        if (admin) {
            OpcionesEditor o;
            o.producto = producto;
            o.categorias = _categorias;
            o.alGuardar = [this](const Producto& p) { productoGuardado(p); };
            o.alEliminar = [this](const Producto& p) { productoEliminado(p); };
            o.alCerrar = [this] { errores::lanzar(cerrarPanel()); };
            o.alCambiar = [this](bool c) { _cambios = c; };
            panel = new EditorProducto(_estado, std::move(o));
        } else if (producto) {
            panel = new FichaProducto(_estado, *producto, [this] { errores::lanzar(cerrarPanel()); });
        }
        return panel;
    });
}

std::pair<QString, QString> PantallaInventario::clavesLista(const OrdenProductos& orden) const {
    const BarraFiltros* barra = _vistaLista->barra();
    // For the text «pan», no category, low stock on and inactive off, this gives
    // «pan|null|true|false|» followed by the order's code. The category is the raw choice, because
    // the effective one depends on categories that are read only after this key has asked for a
    // query.
    QString tabla = barra->texto() + QLatin1Char('|') +
                    (barra->categoria() ? *barra->categoria() : QStringLiteral("null")) + QLatin1Char('|') +
                    (_soloStockBajo ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
                    (esAdmin() && _incluirInactivos ? QStringLiteral("true") : QStringLiteral("false")) +
                    QLatin1Char('|') + orden.codigo();
    // Revision and reload count go in front, so changed data asks for a new query while the
    // table's key stays the same as long as filters and order do.
    QString clave = QString::number(_estado.revision()) + QLatin1Char('|') + QString::number(_recargas) + QLatin1Char('|') + tabla;
    return {std::move(clave), std::move(tabla)};
}

void PantallaInventario::refrescarLista() {
    const bool admin = esAdmin();
    const OrdenProductos orden = _estado.pos().ordenInventario();
    const auto [clave, tabla] = clavesLista(orden);
    // Takes the flag and clears it in one step. When the query was made during construction the
    // key below matches and nothing is read twice, yet the table is still told that the list is
    // new.
    bool consulto = std::exchange(_leidaSinMostrar, false);
    if (clave != _clave) {
        consultar(clave, orden);
        consulto = true;
    }
    // Must follow the query, because it depends on the categories just read.
    const bool filtros = filtrosActivos();

    _vistaLista->ponerLeyendo(_leyendo);
    _vistaLista->barra()->actualizar(_categorias, categoriaEfectiva());
    _vistaLista->ponerFiltros(_stockBajo, _soloStockBajo, _incluirInactivos, filtros);

    // Samples notice: administrators only, read at every refresh.
    const int ejemplos = admin ? RubroDeLaTienda::contarEjemplos(_estado.pos()) : 0;
    _vistaLista->ponerEjemplos(ejemplos);
    _vistaLista->barraConteo()->poner(_productos->length(), orden);

    // Table or empty state.
    const std::optional<QString> elegido = _creando ? std::nullopt : _seleccionado;
    ContenidoInventario* contenido = _vistaLista->contenido();
    if (_productos->length() == 0) {
        // One key per form of the empty state, matching the three branches of crearVacio.
        const QString clave = filtros ? QStringLiteral("filtros") : admin ? QStringLiteral("admin") : QStringLiteral("otro");
        contenido->mostrarVacio(clave, [this, admin, filtros] { return crearVacio(admin, filtros); });
    } else {
        QPointer<PantallaInventario> yo(this);
        contenido->mostrarTabla(_productos, tabla, consulto, elegido, [yo](const QString& id) {
            if (yo)
                errores::lanzar(yo->seleccionar(id));
        });
    }
    // Comes last because the editor it may build receives the categories read by the query above.
    actualizarPanel(admin);
}


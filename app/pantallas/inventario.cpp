/*
 * Builds the inventory screen and keeps its list, filters, menus and side panel in step with the
 * application state. Handlers record a choice in a member, such as _filtroCategoria or
 * _soloStockBajo, and call refrescar(), which shows the catalogue, the import view or the list.
 * For the list, refrescarLista() turns the state into a text key, lets consultar() read the
 * products when that key has changed, and then updates the widgets. The table, empty state,
 * category box and side panel hold keys or copies of their own, so a refresh rebuilds them only
 * when their content calls for it. The widgets of construirLista() must exist before the first
 * refresh.
 */
#include "pantallas/inventario.h"

#include "catalogo.h"
#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "excel/exportar.h"
#include "pantallas/vista_catalogo.h"
#include "pantallas/ajuste_pantalla.h"
#include "pantallas/aviso_ejemplos.h"
#include "pantallas/dialogo_categorias.h"
#include "pantallas/editor_producto.h"
#include "pantallas/importacion.h"
#include "pantallas/inventario_comun.h"
#include "pantallas/marco.h"
#include "pantallas/tabla_productos.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/complementos.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/iconos.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QComboBox>
#include <QCoroFuture>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetAction>
#include <QtConcurrent>

namespace {
// The page of the list: at least as tall as its header, filters and counts plus the least height of the row of
// the table and side panel, which takes whatever height the window has beyond that. Inside a scroll area, the
// page scrolls only when the window is shorter than that (a large zoom on a small screen).
class HojaLista : public QWidget {
public:
    // Not owned. The child set here is counted at its minimum height instead of its preferred one;
    // while it is null, the items are measured by their hints.
    QWidget* filaAjustable = nullptr;
    bool hasHeightForWidth() const override { return true; }
    // Adds the vertical margins, the height of the visible items at the inner width and the gaps
    // between them. With margins of 24, no spacing and items of 60, 44 and 420, the result is 48 +
    // 524 = 572.
    int heightForWidth(int ancho) const override {
        // The cast is unchecked, so a QBoxLayout has to be installed on this widget before Qt asks
        // for its height.
        auto* l = static_cast<QBoxLayout*>(layout());
        const QMargins m = l->contentsMargins();
        const int interior = ancho - m.left() - m.right();
        int alto = m.top() + m.bottom(), visibles = 0;
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* it = l->itemAt(i);
            // A hidden widget makes its item empty. Skipping it keeps the hidden samples notice
            // from adding height or a gap.
            if (it->isEmpty())
                continue;
            // Counting the minimum here stops a long table from making the page taller than the
            // window; the layout's stretch gives this row the height left over.
            if (it->widget() && it->widget() == filaAjustable)
                alto += filaAjustable->minimumHeight();
            else
                alto += it->hasHeightForWidth() ? it->heightForWidth(interior) : it->sizeHint().height();
            ++visibles;
        }
        // There is one gap fewer than visible items; the max() keeps a page with nothing visible
        // from subtracting a gap.
        return alto + l->spacing() * std::max(0, visibles - 1);
    }
    // The height depends on the width, since a narrow page may need more height for the same
    // items. The real width is used once there is one, and the layout's preferred width before
    // that.
    QSize sizeHint() const override {
        const int ancho = QWidget::sizeHint().width();
        return {ancho, heightForWidth(width() > 0 ? width() : ancho)};
    }
    // Keeps the layout's minimum width but reports no minimum height, leaving the height to
    // heightForWidth().
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// A widget that tells when its width changes.
class AvisaAncho : public QWidget {
public:
    // May be left empty. It runs after the base class has handled the resize, so the widget
    // already has its new width.
    std::function<void()> alCambiarAncho;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Changes of height alone are ignored, so a callback that alters only the height of the
        // row does not set itself off again.
        if (alCambiarAncho && e->size().width() != e->oldSize().width())
            alCambiarAncho();
    }
};

constexpr Icono kEtiqueta{0xe892, "label"};
constexpr Icono kReglaInventario{0xe41c, "straighten"};
constexpr Icono kLibro{0xea19, "menu_book"};
constexpr Icono kSubir{0xf09b, "upload"};
constexpr Icono kBajar{0xf090, "download"};
constexpr Icono kMas{0xe145, "add"};
constexpr Icono kLupa{0xe8b6, "search"};
constexpr Icono kLupaTachada{0xea76, "search_off"};
constexpr Icono kCerrar{0xe5cd, "close"};
constexpr Icono kOrdenar{0xe8d5, "swap_vert"};
constexpr Icono kRadioLleno{0xe837, "radio_button_checked"};
constexpr Icono kRadioVacio{0xe836, "radio_button_unchecked"};
constexpr Icono kTabla{0xe873, "description"};
constexpr Icono kCuadricula{0xe3ec, "grid_on"};

// The row of a menu entry: an icon before a title over a grey subtitle.
QWidget* entradaMenu(Icono icono, const QString& titulo, const QString& subtitulo) {
    // Made without a parent: the QWidgetAction that receives it through setDefaultWidget() becomes
    // its owner.
    auto* w = new QWidget;
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(px(16), px(10), px(20), px(10));
    fila->setSpacing(px(14));
    fila->addWidget(new VistaIcono(icono, 24, colores::texto), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(px(2));
    col->addWidget(etiquetaEstilada(titulo, 16, 600));
    col->addWidget(etiquetaEstilada(subtitulo, 14, 400, colores::secundario));
    fila->addLayout(col, 1);
    // WA_Hover makes Qt repaint the widget when the pointer enters or leaves; the hover rule of
    // the style sheet relies on that.
    w->setAttribute(Qt::WA_Hover);
    w->setStyleSheet(QStringLiteral("QWidget:hover { background: %1; }").arg(colores::neutro.name()));
    return w;
}

// The value is of no interest: the variable exists so that its initialiser runs while the program
// loads and puts a factory for this screen under Seccion::inventario. The factory passes no
// parent, so whoever calls it has to place the widget.
const bool registradaInventario = [] {
    marco::pantallas()[Seccion::inventario] = [](EstadoApp& e) -> QWidget* { return new PantallaInventario(e); };
    return true;
}();
}  // namespace

QString textoDescarga(Descarga d) {
    // There is no default case, so a compiler that checks switches can warn when a new Descarga
    // value is not handled. The texts serve as object names of the menu entries, so changing one
    // affects code that looks an entry up by name.
    switch (d) {
    case Descarga::misProductos:
        return QStringLiteral("_Descarga.misProductos");
    case Descarga::catalogo:
        return QStringLiteral("_Descarga.catalogo");
    case Descarga::plantilla:
        return QStringLiteral("_Descarga.plantilla");
    }
    // Reached only with a value outside the enumeration; gives an empty string.
    return {};
}

// ------------------------------------------------------------------------------------------ PantallaInventario
PantallaInventario::PantallaInventario(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("pantallaInventario"));
    _pila = new QStackedLayout(this);
    // Must come before any refresh: refrescarLista() uses _busqueda, _conteo and _botonOrden
    // without testing them for null.
    construirLista();
    AlcanceApp::de(_estado, this, [this] { refrescar(); });
    refrescar();
}

PantallaInventario::~PantallaInventario() = default;

// With no user signed in the answer is false, so the screen falls back to consultation only.
bool PantallaInventario::esAdmin() const {
    const auto& u = _estado.usuario();
    return u && u->esAdmin();
}

void PantallaInventario::construirLista() {
    // The role is read once for the layout. Without an administrator, _botonCargar, _giro and
    // _chipInactivos are not made, which is why the refresh code tests those pointers before using
    // them.
    const bool admin = esAdmin();
    _vistaLista = new QWidget;
    _vistaLista->setObjectName(QStringLiteral("vistaLista"));
    auto* hoja = new HojaLista;
    auto* columna = new QVBoxLayout(hoja);
    columna->setSpacing(0);

    // Header.
    QList<QWidget*> acciones;
    if (admin) {
        auto* categorias = inventario::botonContorno(QStringLiteral("Categorías"), kEtiqueta, QStringLiteral("botonCategorias"));
        connect(categorias, &QPushButton::clicked, this, [this] { errores::lanzar(_abrirCategorias()); });
        auto* unidades = inventario::botonContorno(QStringLiteral("Unidades"), kReglaInventario, QStringLiteral("botonUnidades"));
        connect(unidades, &QPushButton::clicked, this, [this] { errores::lanzar(_abrirUnidades()); });
        auto* catalogo =
            inventario::botonContorno(QStringLiteral("Agregar desde catálogo"), kLibro, QStringLiteral("botonCatalogo"));
        connect(catalogo, &QPushButton::clicked, this, [this] { errores::lanzar(_abrirCatalogo()); });
        _botonCargar = inventario::botonContorno(QStringLiteral("Cargar Excel"), kSubir, QStringLiteral("botonCargarExcel"));
        connect(_botonCargar, &QPushButton::clicked, this, [this] { errores::lanzar(_elegirExcel()); });
        // Runs from 0 to 360 degrees in 900 ms and, with a loop count of -1, repeats until
        // stopped. It only supplies the angle: every step calls actualizarBotonCargar(), which
        // draws the arc, while refrescarLista() starts and stops it.
        _giro = new QVariantAnimation(this);
        _giro->setStartValue(0.0);
        _giro->setEndValue(360.0);
        _giro->setDuration(900);
        _giro->setLoopCount(-1);
        connect(_giro, &QVariantAnimation::valueChanged, this, [this] { actualizarBotonCargar(); });
        _botonDescargar = inventario::botonContorno(QStringLiteral("Descargar Excel"), kBajar, QStringLiteral("botonDescargarExcel"));
        _menuDescargas = new QMenu(this);
        _menuDescargas->setObjectName(QStringLiteral("menuDescargas"));
        // The entries are made again at each opening, so the name of the catalogue follows the
        // shop's current Rubro.
        errores::conectar(_menuDescargas, &QMenu::aboutToShow, this, [this] {
            _menuDescargas->clear();
            const std::optional<Rubro> rubro = RubroDeLaTienda::rubro(_estado.pos());
            const std::tuple<Descarga, Icono, QString, QString> entradas[] = {
                {Descarga::misProductos, kTabla, QStringLiteral("Mis productos"),
                 QStringLiteral("Para cambiar precios o stock en Excel y volver a cargarlo")},
                {Descarga::catalogo, kLibro, AyudasDelRubro::nombreCatalogo(rubro),
                 QStringLiteral("Borra lo que no vendes, pon tus precios y cárgalo")},
                {Descarga::plantilla, kCuadricula, QStringLiteral("Plantilla vacía"),
                 QStringLiteral("Ejemplo del formato, para armar tu lista desde cero")}};
            for (const auto& [d, icono, titulo, subtitulo] : entradas) {
                // The menu is the parent, so the clear() above deletes the action, and its row
                // widget with it, at the next opening.
                auto* a = new QWidgetAction(_menuDescargas);
                a->setDefaultWidget(entradaMenu(icono, titulo, subtitulo));
                a->setText(titulo);
                a->setObjectName(textoDescarga(d));
                // A plain copy, because a C++17 lambda cannot capture the structured binding d.
                const Descarga valor = d;
                errores::conectar(a, &QAction::triggered, this, [this, valor] { _descargar(valor); });
                _menuDescargas->addAction(a);
            }
        });
        connect(_botonDescargar, &QPushButton::clicked, this, [this] {
            // The point (0, height) is the button's lower left corner, so the menu opens just
            // below it. popup() returns at once and does not block the handler.
            _menuDescargas->popup(_botonDescargar->mapToGlobal(QPoint(0, _botonDescargar->height())));
        });
        auto* nuevo = new BotonPrincipal(QStringLiteral("Nuevo producto"), [this] { errores::lanzar(_nuevo()); });
        nuevo->setObjectName(QStringLiteral("botonNuevoProducto"));
        nuevo->ponerIcono(kMas);
        acciones << categorias << unidades << catalogo << _botonCargar << _botonDescargar << nuevo;
    }
    columna->addWidget(new Encabezado(
        QStringLiteral("Inventario"),
        admin ? QStringLiteral("Productos, precios y stock. Selecciona un producto para editarlo.")
              : QStringLiteral("Consulta de productos. Solo un administrador puede modificarlos."),
        acciones));

    // Filter row.
    auto* filtros = new QWidget;
    auto* fila = new DisposicionFluida(12, 12, false, filtros);
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(QStringLiteral("busquedaInventario"));
    _busqueda->setPlaceholderText(QStringLiteral("Buscar por nombre, código o código de barras"));
    _busqueda->setAccessibleName(QStringLiteral("Buscar por nombre, código o código de barras"));
    iconos::alInicio(_busqueda, kLupa, 20, colores::secundario);
    _borrarBusqueda = _busqueda->addAction(iconos::qicon(kCerrar, px(20), colores::secundario),
                                           QLineEdit::TrailingPosition);
    _borrarBusqueda->setToolTip(QStringLiteral("Borrar búsqueda"));
    _borrarBusqueda->setObjectName(QStringLiteral("borrarBusqueda"));
    _borrarBusqueda->setVisible(false);
    // No refresh is needed here: clearing a text that is not empty emits textChanged, and the next
    // connection answers that.
    connect(_borrarBusqueda, &QAction::triggered, this, [this] { _busqueda->clear(); });
    // Runs at every change of the text. The text is part of the key built in refrescarLista(), so
    // a different text leads to a new query.
    errores::conectar(_busqueda, &QLineEdit::textChanged, this, [this] { refrescar(); });
    alAjustar(_busqueda, [this] { _busqueda->setFixedWidth(px(340)); });
    fila->addWidget(_busqueda);

    auto* cajaCombo = new QWidget;
    auto* lc = new QHBoxLayout(cajaCombo);
    lc->setContentsMargins(0, 0, 0, 0);
    auto* etiquetaCombo = etiquetaEstilada(QStringLiteral("Categoría"), 14, 400, colores::secundario);
    lc->addWidget(etiquetaCombo);
    _combo = new QComboBox;
    _combo->setObjectName(QStringLiteral("filtroCategoria"));
    _combo->setAccessibleName(QStringLiteral("Categoría"));
    // StrongFocus accepts Tab and clicks but not the mouse wheel, so scrolling the page over the
    // box does not give it the focus.
    _combo->setFocusPolicy(Qt::StrongFocus);
    // activated reports only choices made by the user, so actualizarCombo() can fill the box
    // without ending up here. Row 0 is "Todas" and means no filter; with the categories Bebidas
    // and Dulces, row 2 carries "Dulces" as its data.
    errores::conectar(_combo, &QComboBox::activated, this, [this](int i) {
        _filtroCategoria = i <= 0 ? std::nullopt : std::optional<QString>(_combo->itemData(i).toString());
        refrescar();
    });
    lc->addWidget(_combo);
    alAjustar(cajaCombo, [this, lc] {
        _combo->setFixedWidth(px(230));
        _combo->setMinimumHeight(px(44));
        lc->setSpacing(px(8));
    });
    fila->addWidget(cajaCombo);

    _chipStockBajo = new QPushButton;
    _chipStockBajo->setObjectName(QStringLiteral("chipStockBajo"));
    _chipStockBajo->setToolTip(QStringLiteral("Productos con stock igual o menor al mínimo"));
    inventario::estiloChip(_chipStockBajo);
    // clicked comes from the user, while the setChecked() in refrescarLista() does not emit it.
    // Connecting to toggled instead would make a refresh able to start another.
    errores::conectar(_chipStockBajo, &QPushButton::clicked, this, [this](bool on) {
        _soloStockBajo = on;
        refrescar();
    });
    fila->addWidget(_chipStockBajo);
    if (admin) {
        _chipInactivos = new QPushButton(QStringLiteral("Mostrar desactivados"));
        _chipInactivos->setObjectName(QStringLiteral("chipInactivos"));
        inventario::estiloChip(_chipInactivos);
        // This choice has an effect only for administrators: the key and the query both combine it
        // with esAdmin(). It does not count as an active filter in filtrosActivos().
        errores::conectar(_chipInactivos, &QPushButton::clicked, this, [this](bool on) {
            _incluirInactivos = on;
            refrescar();
        });
        fila->addWidget(_chipInactivos);
    }
    _limpiar = inventario::botonTexto(QStringLiteral("Limpiar filtros"), std::nullopt, QStringLiteral("limpiarFiltros"));
    errores::conectar(_limpiar, &QPushButton::clicked, this, [this] { _limpiarFiltros(); });
    fila->addWidget(_limpiar);
    columna->addWidget(filtros);

    // Samples notice.
    auto* espacioAviso = new QWidget;
    auto* la = new QVBoxLayout(espacioAviso);
    la->setContentsMargins(0, 0, 0, 0);
    _avisoEjemplos = new AvisoEjemplos([this] { errores::lanzar(_borrarEjemplos()); });
    la->addWidget(_avisoEjemplos);
    alAjustar(espacioAviso, [la] { la->setContentsMargins(0, px(12), 0, 0); });
    espacioAviso->setVisible(false);
    columna->addWidget(espacioAviso);

    // Count and order.
    auto* filaConteo = new QWidget;
    auto* lcont = new QHBoxLayout(filaConteo);
    lcont->setContentsMargins(0, 0, 0, 0);
    _conteo = etiquetaEstilada(QString(), 16, 400, colores::secundario);
    _conteo->setObjectName(QStringLiteral("conteoProductos"));
    lcont->addWidget(_conteo, 1);
    _botonOrden = inventario::botonTexto(QString(), kOrdenar, QStringLiteral("botonOrden"));
    _menuOrden = new QMenu(this);
    _menuOrden->setObjectName(QStringLiteral("menuOrden"));
    // Rebuilt at each opening so that the filled radio icon marks the order stored at that moment.
    errores::conectar(_menuOrden, &QMenu::aboutToShow, this, [this] {
        _menuOrden->clear();
        const OrdenProductos actual = _estado.pos().ordenInventario();
        for (const OrdenProductos o : OrdenProductos::valores()) {
            QAction* a = _menuOrden->addAction(
                iconos::qicon(o == actual ? kRadioLleno : kRadioVacio, px(22), o == actual ? Colores::marca() : colores::secundario),
                o.etiqueta());
            a->setObjectName(QStringLiteral("orden_") + o.codigo());
            a->setFont(fuente(16));
            const OrdenProductos valor = o;
            errores::conectar(a, &QAction::triggered, this, [this, valor] { _cambiarOrden(valor); });
        }
    });
    connect(_botonOrden, &QPushButton::clicked, this,
            [this] { _menuOrden->popup(_botonOrden->mapToGlobal(QPoint(0, _botonOrden->height()))); });
    lcont->addWidget(_botonOrden);
    columna->addWidget(filaConteo);

    // Table and side panel.
    auto* contenido = new AvisaAncho;
    contenido->alCambiarAncho = [this] { ajustarPanelLateral(); };
    // This has to be the row added below with stretch 1, whose minimum height is set in the
    // callback at the end: HojaLista counts that minimum and the stretch hands the row the rest.
    hoja->filaAjustable = contenido;
    _filaContenido = new QHBoxLayout(contenido);
    _filaContenido->setContentsMargins(0, 0, 0, 0);
    // Holds either the product table or the empty state, which refrescarLista() exchanges. The
    // panel around it is what ajustarPanelLateral() hides when the side panel needs the whole row.
    auto* zona = new QWidget;
    _zonaTabla = new QVBoxLayout(zona);
    _zonaTabla->setContentsMargins(0, 0, 0, 0);
    _panelTabla = new Panel(zona, 0);
    _filaContenido->addWidget(_panelTabla, 1);
    columna->addWidget(contenido, 1);

    auto* exterior = new QVBoxLayout(_vistaLista);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(campo_texto::desplazable(hoja));
    alAjustar(_vistaLista, [columna, filaConteo, lcont, contenido, this, fila] {
        columna->setContentsMargins(px(24), px(24), px(24), px(24));
        filaConteo->setContentsMargins(0, px(8), 0, px(4));
        lcont->setContentsMargins(0, px(8), 0, px(4));
        _filaContenido->setSpacing(px(20));
        // Room for the table's titles and a few rows, or the side panel's heading, fields and buttons.
        contenido->setMinimumHeight(px(420));
        // The side panel's width is set through px() as well, so it has to be worked out again
        // along with the other measures.
        ajustarPanelLateral();
        (void)fila;
    });
    _pila->addWidget(_vistaLista);
}

// The chosen category counts only while it is among the categories last read. If "Bebidas" is
// chosen and then disappears, the list shows everything and the box says "Todas", but
// _filtroCategoria keeps the name and applies again if the category returns. The answer is only as
// recent as the last consultar().
std::optional<QString> PantallaInventario::categoriaEfectiva() const {
    if (_filtroCategoria && _categorias.contains(*_filtroCategoria))
        return _filtroCategoria;
    return std::nullopt;
}

bool PantallaInventario::filtrosActivos() const {
    // A search made only of spaces does not count as a filter. The result decides whether the
    // clear button shows and which empty state appears.
    return !_busqueda->text().trimmed().isEmpty() || categoriaEfectiva().has_value() || _soloStockBajo;
}

void PantallaInventario::consultar(const QString& clave, OrdenProductos orden) {
    RepoProductos& repo = _estado.pos().productos();
    // Remembering the key is what lets later refreshes with the same key skip the query.
    _clave = clave;
    // The categories have to be read before the filter is checked against them; otherwise a
    // category that has just gone would still narrow the list.
    _categorias = repo.categorias();
    _stockBajo = repo.contarStockBajo();
    const std::optional<QString> categoria =
        _filtroCategoria && _categorias.contains(*_filtroCategoria) ? _filtroCategoria : std::nullopt;
    // A new list object is made for each query instead of changing the one already handed to the
    // table, which gets the new one through ponerProductos() or by being rebuilt.
    _productos = std::make_shared<ListaProductos>(
        repo.lista(categoria, esAdmin() && _incluirInactivos, orden, _soloStockBajo, _busqueda->text()));
    ++_consultas;
}

// Exchanges the page on show. The list page lives as long as the screen and stays in the stack;
// the catalogue and import views are removed and deleted once replaced. Asking for the current
// page does nothing, so refreshes leave an open view untouched.
void PantallaInventario::ponerModo(QWidget* w) {
    if (_vistaModo == w)
        return;
    QPointer<QWidget> viejo = _vistaModo;
    _vistaModo = w;
    if (w && w != _vistaLista)
        _pila->addWidget(w);
    // The new page becomes current before the old one is taken out, so the stack does not pick
    // another page in between.
    _pila->setCurrentWidget(w);
    if (viejo && viejo != _vistaLista) {
        _pila->removeWidget(viejo);
        viejo->hide();
        // The change often starts in a callback of the old view, such as its close action, so the
        // view must survive until control is back in the event loop.
        viejo->deleteLater();
    }
}

void PantallaInventario::refrescar() {
    // Nothing of the state may be read once it has been disposed of, and a late callback can still
    // arrive here.
    if (_estado.desechado())
        return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    // Catalogue mode.
    if (_enCatalogo) {
        // Made once and kept through later refreshes, so what the user has done in it is not lost
        // when the state changes.
        if (!_vistaCatalogo) {
            // The callbacks hold a guarded pointer, which turns null if this screen is destroyed
            // before they run.
            QPointer<PantallaInventario> yo(this);
            _vistaCatalogo = new VistaCatalogo(
                estado,
                [yo] {
                    if (!yo)
                        return;
                    // The flag must be off before the refresh, which would otherwise show the
                    // catalogue again.
                    yo->_enCatalogo = false;
                    yo->refrescar();
                },
                [yo](int n) {
                    if (!yo)
                        return;
                    yo->_enCatalogo = false;
                    // Announced after the flag is cleared, so a refresh set off by this call
                    // already goes to the list.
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
        // A generation number that differs means the import data was replaced, so a view for the
        // new data is needed. With the same number the view stays and only learns whether a file
        // is being read.
        if (!_vistaImportacion || _generacionVista != _generacionImportacion) {
            QPointer<PantallaInventario> yo(this);
            auto* vieja = _vistaImportacion.data();
            _vistaImportacion = new VistaImportacion(
                _importacion->archivo, _importacion->resultado,
                [yo] {
                    if (yo)
                        errores::lanzar(yo->_aplicarImportacion(false));
                },
                [yo] {
                    if (yo)
                        errores::lanzar(yo->_aplicarImportacion(true));
                },
                [yo] {
                    if (yo)
                        errores::lanzar(yo->_elegirExcel());
                },
                [yo] {
                    if (!yo)
                        return;
                    // Dropping the import data is what ends this mode: the refresh that follows
                    // finds none and shows the list.
                    yo->_importacion.reset();
                    yo->refrescar();
                },
                _leyendo);
            _generacionVista = _generacionImportacion;
            (void)vieja;
        } else {
            _vistaImportacion->ponerLeyendo(_leyendo);
        }
        // When the view was rebuilt, this also removes the previous import view and schedules its
        // deletion.
        ponerModo(_vistaImportacion);
        return;
    }
    ponerModo(_vistaLista);
    refrescarLista();
}

// Called at every list refresh and at every step of the animation. The button is disabled during
// the reading, so a second file cannot be chosen from it meanwhile.
void PantallaInventario::actualizarBotonCargar() {
    if (!_botonCargar)
        return;
    _botonCargar->setEnabled(!_leyendo);
    _botonCargar->setText(_leyendo ? QStringLiteral("Leyendo archivo…") : QStringLiteral("Cargar Excel"));
    if (!_leyendo) {
        _botonCargar->setIcon(iconos::qicon(kSubir, px(20), colores::texto));
        return;
    }
    // A turning arc in place of the icon.
    const int lado = px(18);
    const qreal proporcion = _botonCargar->devicePixelRatioF();
    // The image is made in physical pixels and drawn in logical ones: a side of 18 on a screen
    // with ratio 2 gives a 36 by 36 image, which keeps the arc sharp.
    QPixmap pm(QSize(lado, lado) * proporcion);
    pm.setDevicePixelRatio(proporcion);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::secundario, pxf(2.5), Qt::SolidLine, Qt::RoundCap));
    const double giro = _giro ? _giro->currentValue().toDouble() : 0;
    // drawArc() counts in sixteenths of a degree and anticlockwise, hence the minus sign for a
    // clockwise turn. At 90 degrees the start is -1440; the span of 270 * 16 = 4320 leaves a
    // quarter of the circle open. The inset keeps the thick line from being cut at the edges.
    p.drawArc(QRectF(pxf(2), pxf(2), lado - pxf(4), lado - pxf(4)), int(-giro * 16), 270 * 16);
    p.end();
    QIcon icono;
    icono.addPixmap(pm, QIcon::Normal);
    // The button is disabled while the arc shows. Without this pixmap Qt would derive a greyed one
    // from the normal image.
    icono.addPixmap(pm, QIcon::Disabled);
    _botonCargar->setIcon(icono);
    _botonCargar->setIconSize(QSize(lado, lado));
}

void PantallaInventario::actualizarCombo() {
    const std::optional<QString> valor = categoriaEfectiva();
    // _comboHecho covers the first call: with no categories and no filter the remembered values
    // could already match, and "Todas" would not be added.
    if (_comboHecho && _comboCategorias == _categorias && _comboValor == valor)
        return;
    // Made again whenever its value or its entries change, so it always shows the current value.
    _comboHecho = true;
    _comboCategorias = _categorias;
    _comboValor = valor;
    // Emptying and filling the box emits change signals; blocking them keeps the rebuild from
    // looking like a new choice.
    QSignalBlocker bloqueo(_combo);
    _combo->clear();
    _combo->addItem(QStringLiteral("Todas"));
    for (const QString& c : _categorias)
        _combo->addItem(c, c);
    // Row 0 is "Todas", so the categories are shifted by one: the one at position 2 is in row 3.
    // The value comes from categoriaEfectiva(), so indexOf() finds it.
    _combo->setCurrentIndex(valor ? _categorias.indexOf(*valor) + 1 : 0);
}

void PantallaInventario::actualizarVacio(bool admin, bool filtros) {
    // Active filters come first, even for an administrator, because an empty result then says
    // nothing about whether products exist. The key names the variant, and the widget is kept
    // while it stays the same.
    const QString clave = filtros ? QStringLiteral("filtros") : admin ? QStringLiteral("admin") : QStringLiteral("otro");
    if (_vacio && _claveVacio == clave)
        return;
    if (_vacio) {
        _zonaTabla->removeWidget(_vacio);
        _vacio->hide();
        // Its own "Limpiar filtros" button can lead here, so deletion waits until that click has
        // been handled.
        _vacio->deleteLater();
    }
    _claveVacio = clave;
    QWidget* accion = nullptr;
    EstadoVacio* vacio;
    if (filtros) {
        auto* b = inventario::botonContorno(QStringLiteral("Limpiar filtros"), kCerrar, QStringLiteral("limpiarFiltrosVacio"));
        errores::conectar(b, &QPushButton::clicked, this, [this] { _limpiarFiltros(); });
        vacio = new EstadoVacio(kLupaTachada, QStringLiteral("Ningún producto coincide"),
                                QStringLiteral("Prueba con otra palabra o quita los filtros."), b);
    } else if (admin) {
        accion = new QWidget;
        auto* fila = new QHBoxLayout(accion);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(px(12));
        auto* nuevo = new BotonPrincipal(QStringLiteral("Nuevo producto"), [this] { errores::lanzar(_nuevo()); });
        nuevo->setObjectName(QStringLiteral("nuevoProductoVacio"));
        nuevo->ponerIcono(kMas);
        auto* cargar = inventario::botonContorno(QStringLiteral("Cargar Excel"), kSubir, QStringLiteral("cargarExcelVacio"));
        connect(cargar, &QPushButton::clicked, this, [this] { errores::lanzar(_elegirExcel()); });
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
    _vacio = vacio;
    _zonaTabla->addWidget(vacio);
}

void PantallaInventario::actualizarPanel(bool admin) {
    std::optional<Producto> producto;
    // While a product is being created the selection is ignored. If the selected product is no
    // longer stored, porId() gives nothing and the panel closes.
    if (_seleccionado && !_creando)
        producto = _estado.pos().productos().porId(*_seleccionado);
    const bool mostrar = _creando || producto.has_value();
    // Stays empty when no panel is due. Product "p7" with _recargas at 3 gives "p7-3", and at
    // revision 12 a user who is not an administrator gets "p7-3-12". The editor's key leaves the
    // revision out, so a change elsewhere does not rebuild it and discard what is being typed.
    QString clave;
    if (mostrar)
        clave = _creando ? QStringLiteral("nuevo-") + QString::number(_nuevos) + QLatin1Char('-') + QString::number(_recargas)
                         : producto->id + QLatin1Char('-') + QString::number(_recargas);
    if (!admin && producto)
        // The card shows what is stored now.
        clave += QLatin1Char('-') + QString::number(_estado.revision());
    if (clave == _clavePanel)
        return;
    _clavePanel = clave;
    if (_panelLateral) {
        _filaContenido->removeWidget(_panelLateral);
        _panelLateral->hide();
        // Saving, deleting and closing are reported by the panel itself, so it must outlive the
        // callback that brought control here.
        _panelLateral->deleteLater();
        _panelLateral = nullptr;
    }
    if (!mostrar) {
        // With _panelLateral now null, this shows the table again in case the panel had taken the
        // whole row.
        ajustarPanelLateral();
        return;
    }
    QWidget* panel = nullptr;
    if (admin) {
        OpcionesEditor o;
        // Empty when a product is being created.
        o.producto = producto;
        o.categorias = _categorias;
        o.alGuardar = [this](const Producto& p) { _guardado(p); };
        o.alEliminar = [this](const Producto& p) { _eliminado(p); };
        o.alCerrar = [this] { errores::lanzar(_cerrarPanel()); };
        o.alCambiar = [this](bool c) { _cambios = c; };
        panel = new EditorProducto(_estado, std::move(o));
    } else if (producto) {
        panel = new FichaProducto(_estado, *producto, [this] { errores::lanzar(_cerrarPanel()); });
    }
    if (!panel)
        return;
    panel->setObjectName(QStringLiteral("panelLateral"));
    // Set before the callback below is registered, because ajustarPanelLateral() works on
    // _panelLateral.
    _panelLateral = panel;
    _filaContenido->addWidget(panel);
    alAjustar(panel, [this] { ajustarPanelLateral(); });
}

void PantallaInventario::ajustarPanelLateral() {
    // construirLista() installs the width callback before it creates this layout, so a call
    // without it must be harmless.
    if (!_filaContenido)
        return;
    if (!_panelLateral) {
        _panelTabla->show();
        return;
    }
    // Beside the table while both fit; where the table would be too narrow to show a name (a large zoom), the
    // side panel takes the row alone until it is closed.
    const double libre = AjustePantalla::anchoLogico(_filaContenido->parentWidget()) - 20 - 440;
    // 20 is the spacing of the row and 440 the width of the side panel, both before scaling. A row
    // 1200 wide leaves 1200 - 20 - 440 = 740 for the table. These numbers have to change together
    // with the px(20) and px(440) used for the layout.
    const bool solo = libre < TablaProductos::anchoMinimo();
    _panelTabla->setVisible(!solo);
    if (solo) {
        _panelLateral->setMinimumWidth(px(440));
        // setFixedWidth() in the other branch also sets the maximum, so the limit has to be lifted
        // here for the panel to fill the row.
        _panelLateral->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _panelLateral->setFixedWidth(px(440));
    }
}

void PantallaInventario::refrescarLista() {
    const bool admin = esAdmin();
    const OrdenProductos orden = _estado.pos().ordenInventario();
    // Describes what is being asked for: search, category, low stock, inactive products and order.
    // Searching "cola" with nothing else set gives "cola|null|false|false|" followed by the code
    // of the order. A different text means a different list, and therefore a new table.
    const QString tabla = _busqueda->text() + QLatin1Char('|') +
                          (_filtroCategoria ? *_filtroCategoria : QStringLiteral("null")) + QLatin1Char('|') +
                          (_soloStockBajo ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
                          (admin && _incluirInactivos ? QStringLiteral("true") : QStringLiteral("false")) +
                          QLatin1Char('|') + orden.codigo();
    // Adds the revision of the stored data and _recargas. When only these change, the products are
    // read again but the table, compared by the shorter key, is kept.
    const QString clave = QString::number(_estado.revision()) + QLatin1Char('|') + QString::number(_recargas) + QLatin1Char('|') + tabla;
    // A built key contains separators, so it cannot equal an empty _clave; starting from that, the
    // first refresh queries and _productos is set before it is used below.
    const bool consulto = clave != _clave;
    if (consulto)
        consultar(clave, orden);
    // Has to follow the query, because it judges the category filter by the categories just read.
    const bool filtros = filtrosActivos();

    actualizarBotonCargar();
    if (_giro) {
        // With reduced motion the animation stays stopped, and the button still shows the arc,
        // standing still.
        const bool girar = _leyendo && !Movimiento::reducido(this);
        if (girar && _giro->state() != QAbstractAnimation::Running)
            _giro->start();
        else if (!girar)
            _giro->stop();
    }
    _borrarBusqueda->setVisible(!_busqueda->text().isEmpty());
    actualizarCombo();
    // The quantity is passed in thousandths, so a count of 5 goes in as 5000. The count is taken
    // without the list's filters and does not shrink with a search.
    _chipStockBajo->setText(QStringLiteral("Stock bajo (") + dinero::formatearCantidad(_stockBajo * 1000) +
                            QLatin1Char(')'));
    // Brings the chip into line with the member, which may have been changed by something other
    // than a click on the chip.
    _chipStockBajo->setChecked(_soloStockBajo);
    _chipStockBajo->setIcon(_soloStockBajo ? QIcon() : iconos::qicon(iconos::alerta, px(18), colores::alertaTexto));
    if (_chipInactivos)
        _chipInactivos->setChecked(_incluirInactivos);
    _limpiar->setVisible(filtros);

    // Samples notice: administrators only, read at every refresh.
    const int ejemplos = admin ? RubroDeLaTienda::contarEjemplos(_estado.pos()) : 0;
    _avisoEjemplos->parentWidget()->setVisible(ejemplos > 0);
    if (ejemplos > 0)
        _avisoEjemplos->ponerCantidad(ejemplos);

    _conteo->setText(inventario::plural(_productos->length(), QStringLiteral("producto"), QStringLiteral("productos")));
    _botonOrden->setText(QStringLiteral("Ordenar por: ") + orden.etiqueta());

    // Table or empty state.
    const std::optional<QString> elegido = _creando ? std::nullopt : _seleccionado;
    // The table and the empty state exclude each other: whichever is leaving is taken out and its
    // pointer cleared before the other is placed.
    if (_productos->length() == 0) {
        if (_tabla) {
            _zonaTabla->removeWidget(_tabla);
            _tabla->hide();
            _tabla->deleteLater();
            _tabla = nullptr;
        }
        actualizarVacio(admin, filtros);
    } else {
        if (_vacio) {
            _zonaTabla->removeWidget(_vacio);
            _vacio->hide();
            _vacio->deleteLater();
            _vacio = nullptr;
        }
        // Same question as when the table was made, so it is reused. The selection is passed on
        // even without a new query, since choosing a row does not change the key.
        if (_tabla && _tabla->clave == tabla) {
            // Only stored data changed: the same table keeps its place and reads its rows again.
            if (consulto)
                _tabla->ponerProductos(_productos);
            _tabla->ponerSeleccionado(elegido);
        } else {
            if (_tabla) {
                _zonaTabla->removeWidget(_tabla);
                _tabla->hide();
                // A replaced table may still be handling the event that led here, so it is deleted
                // later.
                _tabla->deleteLater();
            }
            QPointer<PantallaInventario> yo(this);
            _tabla = new TablaProductos(_productos, elegido, [yo](const QString& id) {
                if (yo)
                    errores::lanzar(yo->_seleccionar(id));
            });
            // Stored on the table itself, so the next refresh can tell whether it still answers
            // the same question.
            _tabla->clave = tabla;
            _zonaTabla->addWidget(_tabla);
        }
    }
    // Comes last so that a new editor receives the categories read in this same refresh.
    actualizarPanel(admin);
}


/*
 * Builds the inventory's list page, with its header, filters, notice, counts and the row of table
 * and side panel, inside a scroll area. The page can be built in one go or piece by piece through
 * construirPieza(), whose order is the order on screen. Clicks and filter changes leave as
 * signals, and the state to show comes back through ponerFiltros(), ponerEjemplos() and
 * ponerLeyendo(). The buttons that change data exist only for an administrator, so the methods
 * that touch them test for null.
 */
#include "pantallas/inventario/vista_lista_inventario.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/aviso_ejemplos.h"
#include "pantallas/inventario/barra_conteo.h"
#include "pantallas/inventario/barra_filtros.h"
#include "pantallas/inventario/contenido_inventario.h"
#include "pantallas/inventario/inventario_comun.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/iconos.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The page of the list: at least as tall as its header, filters and counts plus the least height of the row of
// the table and side panel, which takes whatever height the window has beyond that. Inside a scroll area, the
// page scrolls only when the window is shorter than that (a large zoom on a small screen).
class HojaLista : public QWidget {
public:
    // The item counted at its minimum height. It is null until the last piece sets it, and until
    // then each part counts at its preferred height.
    QWidget* filaAjustable = nullptr;
    bool hasHeightForWidth() const override { return true; }
    // Adds up margins, visible parts and the gaps between them. With margins of 24, a header of
    // 60, filters of 50, an adjustable row with a minimum of 300 and no spacing, the result is 48
    // + 410 = 458. The layout must be a QBoxLayout already in place, as the cast is not checked.
    int heightForWidth(int ancho) const override {
        auto* l = static_cast<QBoxLayout*>(layout());
        const QMargins m = l->contentsMargins();
        const int interior = ancho - m.left() - m.right();
        int alto = m.top() + m.bottom(), visibles = 0;
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* it = l->itemAt(i);
            // A hidden widget makes its item empty: it adds no height and is not counted for the
            // spacing.
            if (it->isEmpty())
                continue;
            // The minimum and not the size hint, or a row that prefers to be tall would make the
            // page scroll in a window where it could simply shrink.
            if (it->widget() && it->widget() == filaAjustable)
                alto += filaAjustable->minimumHeight();
            else
                alto += it->hasHeightForWidth() ? it->heightForWidth(interior) : it->sizeHint().height();
            ++visibles;
        }
        return alto + l->spacing() * std::max(0, visibles - 1);
    }
    QSize sizeHint() const override {
        const int ancho = QWidget::sizeHint().width();
        // Before the first layout there is no real width yet, so the hinted one is used.
        return {ancho, heightForWidth(width() > 0 ? width() : ancho)};
    }
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

constexpr Icono kEtiqueta{0xe892, "label"};
constexpr Icono kReglaInventario{0xe41c, "straighten"};
constexpr Icono kLibro{0xea19, "menu_book"};
constexpr Icono kSubir{0xf09b, "upload"};
constexpr Icono kBajar{0xf090, "download"};
constexpr Icono kMas{0xe145, "add"};
}  // namespace

// Builds every piece at once, for callers that need the finished view on return.
VistaListaInventario::VistaListaInventario(EstadoApp& estado, bool admin, QWidget* padre)
    : VistaListaInventario(estado, admin, PorPiezas{}, padre) {
    while (construirPieza()) {
    }
}

// Leaves the page empty: the caller must go on calling construirPieza() until it returns false,
// and the other methods need the widgets it creates.
VistaListaInventario::VistaListaInventario(EstadoApp& estado, bool admin, PorPiezas, QWidget* padre)
    : QWidget(padre), _estado(estado), _admin(admin) {
    setObjectName(QStringLiteral("vistaLista"));
    _hoja = new HojaLista;
    _columna = new QVBoxLayout(_hoja);
    _columna->setSpacing(0);
    // The page goes into its scroll area before its parts, so that each part is styled once, in its own piece,
    // where it will stay (the area's style sheet styles everything inside it again when it takes the page).
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(campo_texto::desplazable(_hoja));
}

// Builds the next piece and tells whether more remain: the first three calls return true, the
// fourth false.
bool VistaListaInventario::construirPieza() {
    // The index of the first widget this piece adds, so the loop at the end polishes the new ones
    // and not those of earlier pieces.
    const int antes = _columna->count();
    switch (_pieza++) {
    case 0: construirEncabezado(_admin); break;
    case 1: construirFiltros(_admin); break;
    case 2:
        construirAviso();
        construirConteo();
        break;
    case 3:
        construirContenido();
        // Only now does _contenido exist, so the page learns here which row may shrink.
        static_cast<HojaLista*>(_hoja)->filaAjustable = _contenido;
        alAjustar(this, [this] { _columna->setContentsMargins(px(24), px(24), px(24), px(24)); });
        break;
    // Holds the counter at 4, so further calls keep returning false.
    default: _pieza = 4; return false;
    }
    // Applies the style now, as part of this piece's work, instead of leaving it for the moment
    // the page is first shown.
    for (int i = antes; i < _columna->count(); ++i)
        if (QWidget* w = _columna->itemAt(i)->widget())
            w->ensurePolished();
    return _pieza < 4;
}

void VistaListaInventario::construirEncabezado(bool admin) {
    QList<QWidget*> acciones;
    if (admin) {
        auto* categorias = inventario::botonContorno(QStringLiteral("Categorías"), kEtiqueta, QStringLiteral("botonCategorias"));
        errores::conectar(categorias, &QPushButton::clicked, this, [this] { emit abrirCategorias(); });
        auto* unidades = inventario::botonContorno(QStringLiteral("Unidades"), kReglaInventario, QStringLiteral("botonUnidades"));
        errores::conectar(unidades, &QPushButton::clicked, this, [this] { emit abrirUnidades(); });
        auto* catalogo =
            inventario::botonContorno(QStringLiteral("Agregar desde catálogo"), kLibro, QStringLiteral("botonCatalogo"));
        errores::conectar(catalogo, &QPushButton::clicked, this, [this] { emit abrirCatalogo(); });
        // this-> is needed: inside this initializer a bare nuevo would name the variable being
        // declared and not the signal.
        auto* nuevo = new BotonPrincipal(QStringLiteral("Nuevo producto"), [this] { emit this->nuevo(); });
        nuevo->setObjectName(QStringLiteral("botonNuevoProducto"));
        nuevo->ponerIcono(kMas);
        acciones << categorias << unidades << catalogo << construirCargar() << construirDescargar() << nuevo;
    }
    _columna->addWidget(new Encabezado(
        QStringLiteral("Inventario"),
        admin ? QStringLiteral("Productos, precios y stock. Selecciona un producto para editarlo.")
              : QStringLiteral("Consulta de productos. Solo un administrador puede modificarlos."),
        acciones));
}

QPushButton* VistaListaInventario::construirCargar() {
    _botonCargar = inventario::botonContorno(QStringLiteral("Cargar Excel"), kSubir, QStringLiteral("botonCargarExcel"));
    errores::conectar(_botonCargar, &QPushButton::clicked, this, [this] { emit cargarExcel(); });
    // Turns from 0 to 360 degrees every 900 ms without end, until ponerLeyendo() stops it. Each
    // step draws the button again, and reading _leyendo there keeps the picture in line with the
    // current state.
    _giro = new QVariantAnimation(this);
    _giro->setStartValue(0.0);
    _giro->setEndValue(360.0);
    _giro->setDuration(900);
    _giro->setLoopCount(-1);
    connect(_giro, &QVariantAnimation::valueChanged, this, [this] { dibujarBotonCargar(_leyendo); });
    return _botonCargar;
}

QPushButton* VistaListaInventario::construirDescargar() {
    _botonDescargar =
        inventario::botonContorno(QStringLiteral("Descargar Excel"), kBajar, QStringLiteral("botonDescargarExcel"));
    _menuDescargas = new MenuDescargas(_estado, this);
    errores::conectar(_menuDescargas, &MenuDescargas::descargar, this, [this](Descarga d) { emit descargar(d); });
    connect(_botonDescargar, &QPushButton::clicked, this, [this] {
        // The button's lower left corner in screen coordinates, which popup() expects, so the menu
        // opens just below it.
        _menuDescargas->popup(_botonDescargar->mapToGlobal(QPoint(0, _botonDescargar->height())));
    });
    return _botonDescargar;
}

void VistaListaInventario::construirFiltros(bool admin) {
    BarraFiltros::Opciones o;
    o.nombreBusqueda = QStringLiteral("busquedaInventario");
    o.textoBusqueda = QStringLiteral("Buscar por nombre, código o código de barras");
    o.anchoBusqueda = 340;
    o.nombreCombo = QStringLiteral("filtroCategoria");
    o.anchoCombo = 230;
    o.comboConFoco = true;
    _barra = new BarraFiltros(o);
    errores::conectar(_barra, &BarraFiltros::cambio, this, [this] { emit filtrosCambiados(); });

    _chipStockBajo = new QPushButton;
    _chipStockBajo->setObjectName(QStringLiteral("chipStockBajo"));
    _chipStockBajo->setToolTip(QStringLiteral("Productos con stock igual o menor al mínimo"));
    inventario::estiloChip(_chipStockBajo);
    // The chip only reports the click; the state that counts comes back through ponerFiltros().
    errores::conectar(_chipStockBajo, &QPushButton::clicked, this, [this](bool on) { emit stockBajoElegido(on); });
    _barra->agregar(_chipStockBajo);
    if (admin) {
        _chipInactivos = new QPushButton(QStringLiteral("Mostrar desactivados"));
        _chipInactivos->setObjectName(QStringLiteral("chipInactivos"));
        inventario::estiloChip(_chipInactivos);
        errores::conectar(_chipInactivos, &QPushButton::clicked, this, [this](bool on) { emit inactivosElegido(on); });
        _barra->agregar(_chipInactivos);
    }
    _limpiar = inventario::botonTexto(QStringLiteral("Limpiar filtros"), std::nullopt, QStringLiteral("limpiarFiltros"));
    errores::conectar(_limpiar, &QPushButton::clicked, this, [this] { emit limpiarFiltros(); });
    _barra->agregar(_limpiar);
    _columna->addWidget(_barra);
}

void VistaListaInventario::construirAviso() {
    // The notice sits in a wrapper that carries the gap above it. Hiding the wrapper removes both,
    // so no empty strip is left when there are no examples.
    auto* espacioAviso = new QWidget;
    auto* la = new QVBoxLayout(espacioAviso);
    la->setContentsMargins(0, 0, 0, 0);
    _avisoEjemplos = new AvisoEjemplos([this] { emit borrarEjemplos(); });
    la->addWidget(_avisoEjemplos);
    alAjustar(espacioAviso, [la] { la->setContentsMargins(0, px(12), 0, 0); });
    espacioAviso->setVisible(false);
    _columna->addWidget(espacioAviso);
}

void VistaListaInventario::construirConteo() {
    // The function reads the order from the Pos each time it is called, through a pointer to the
    // state, which must therefore outlive the bar.
    EstadoApp* estado = &_estado;
    _barraConteo = new BarraConteo([estado] { return estado->pos().ordenInventario(); });
    errores::conectar(_barraConteo, &BarraConteo::ordenElegido, this,
                      [this](OrdenProductos orden) { emit ordenElegido(orden); });
    _columna->addWidget(_barraConteo);
}

void VistaListaInventario::construirContenido() {
    _contenido = new ContenidoInventario;
    // The stretch hands this row the height the window has beyond the other parts.
    _columna->addWidget(_contenido, 1);
}

void VistaListaInventario::ponerLeyendo(bool leyendo) {
    // Stored before anything is drawn, because the animation's steps read it.
    _leyendo = leyendo;
    dibujarBotonCargar(leyendo);
    if (_giro) {
        // With reduced motion the animation does not run; the arc drawn just above stays still and
        // the button's text still tells that a file is being read.
        const bool girar = leyendo && !Movimiento::reducido(this);
        if (girar && _giro->state() != QAbstractAnimation::Running)
            _giro->start();
        else if (!girar)
            _giro->stop();
    }
}

void VistaListaInventario::ponerFiltros(qint64 stockBajo, bool soloStockBajo, bool incluirInactivos, bool filtros) {
    // The count goes in multiplied by 1000, the scale formatearCantidad() works in: 7 products are
    // passed as 7000.
    _chipStockBajo->setText(QStringLiteral("Stock bajo (") + dinero::formatearCantidad(stockBajo * 1000) +
                            QLatin1Char(')'));
    // setChecked() does not emit clicked, so setting the chips from here does not send their
    // signals back.
    _chipStockBajo->setChecked(soloStockBajo);
    _chipStockBajo->setIcon(soloStockBajo ? QIcon() : iconos::qicon(iconos::alerta, px(18), colores::alertaTexto));
    if (_chipInactivos)
        _chipInactivos->setChecked(incluirInactivos);
    _limpiar->setVisible(filtros);
}

void VistaListaInventario::ponerEjemplos(int ejemplos) {
    // The parent is the wrapper made in construirAviso(), hidden together with its margin.
    _avisoEjemplos->parentWidget()->setVisible(ejemplos > 0);
    if (ejemplos > 0)
        _avisoEjemplos->ponerCantidad(ejemplos);
}

void VistaListaInventario::dibujarBotonCargar(bool leyendo) {
    if (!_botonCargar)
        return;
    // Disabled while reading, so a second file cannot be requested from this button in the
    // meantime.
    _botonCargar->setEnabled(!leyendo);
    _botonCargar->setText(leyendo ? QStringLiteral("Leyendo archivo…") : QStringLiteral("Cargar Excel"));
    if (!leyendo) {
        _botonCargar->setIcon(iconos::qicon(kSubir, px(20), colores::texto));
        return;
    }
    // A turning arc in place of the icon.
    const int lado = px(18);
    const qreal proporcion = _botonCargar->devicePixelRatioF();
    // Made in device pixels so the arc stays sharp: a side of 18 at a ratio of 1.5 gives 27 real
    // pixels. It is then cleared, as a new pixmap's content is undefined.
    QPixmap pm(QSize(lado, lado) * proporcion);
    pm.setDevicePixelRatio(proporcion);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::secundario, pxf(2.5), Qt::SolidLine, Qt::RoundCap));
    const double giro = _giro ? _giro->currentValue().toDouble() : 0;
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The minus sign
    // makes the arc turn clockwise: at 90 degrees it starts at -1440, which is six o'clock. The
    // span of 270 degrees leaves a quarter open, so the turning can be seen.
    p.drawArc(QRectF(pxf(2), pxf(2), lado - pxf(4), lado - pxf(4)), int(-giro * 16), 270 * 16);
    p.end();
    QIcon icono;
    icono.addPixmap(pm, QIcon::Normal);
    // The button is disabled while the arc shows, and without a picture for that state Qt would
    // make a greyed one from the normal picture.
    icono.addPixmap(pm, QIcon::Disabled);
    _botonCargar->setIcon(icono);
    _botonCargar->setIconSize(QSize(lado, lado));
}

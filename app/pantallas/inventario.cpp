#include "pantallas/inventario.h"

#include "catalogo.h"
#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "excel/exportar.h"
#include "pantallas/vista_catalogo.h"
#include "pantallas/dialogo_categorias.h"
#include "pantallas/editor_producto.h"
#include "pantallas/importacion.h"
#include "pantallas/marco.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/complementos.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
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
#include <QStackedLayout>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetAction>
#include <QtConcurrent>

namespace {
constexpr Icono kEtiqueta{0xe892, "label"};
constexpr Icono kRegla{0xe41c, "straighten"};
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
constexpr Icono kPapelera{0xe92e, "delete_outline"};
constexpr Icono kMatraz{0xea4b, "science"};
constexpr Icono kErrorLleno{0xe000, "error"};
constexpr Icono kTabla{0xe873, "description"};
constexpr Icono kCuadricula{0xe3ec, "grid_on"};

const QColor kReglaFila{0xFFE6E9EDu};

// Column widths of the product table (logical pixels).
constexpr double kIzq = 20, kDer = 36, kCodigo = 140, kFoto = 58, kCategoria = 180, kUnidad = 90, kPrecio = 110,
                 kStock = 150, kHueco = 16;

QLabel* texto(const QString& t, double tamano, int peso, QColor color = colores::texto) {
    auto* l = new QLabel(t);
    estiloTexto(l, tamano, peso, color);
    return l;
}

QPushButton* botonContorno(const QString& t, Icono icono, const QString& nombre) {
    auto* b = new QPushButton(t);
    b->setObjectName(nombre);
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b, icono] {
        b->setIcon(iconos::qicon(icono, px(20), colores::texto));
        b->setIconSize(QSize(px(20), px(20)));
    });
    return b;
}

QPushButton* botonTexto(const QString& t, std::optional<Icono> icono, const QString& nombre) {
    auto* b = new QPushButton(t);
    b->setObjectName(nombre);
    b->setProperty("tipo", QStringLiteral("texto"));
    b->setFocusPolicy(Qt::TabFocus);
    if (icono)
        alAjustar(b, [b, icono] {
            b->setIcon(iconos::qicon(*icono, px(20), colores::foco));
            b->setIconSize(QSize(px(20), px(20)));
        });
    return b;
}

QString digitos(qint64 n) { return QString::number(n); }

// The row of a menu entry: an icon before a title over a grey subtitle.
QWidget* entradaMenu(Icono icono, const QString& titulo, const QString& subtitulo) {
    auto* w = new QWidget;
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(px(16), px(10), px(20), px(10));
    fila->setSpacing(px(14));
    fila->addWidget(new VistaIcono(icono, 24, colores::texto), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(px(2));
    col->addWidget(texto(titulo, 16, 600));
    col->addWidget(texto(subtitulo, 14, 400, colores::secundario));
    fila->addLayout(col, 1);
    w->setAttribute(Qt::WA_Hover);
    w->setStyleSheet(QStringLiteral("QWidget:hover { background: %1; }").arg(colores::neutro.name()));
    return w;
}

QCoro::Task<QByteArray> libroProductos(Pos* pos) {
    // Read here, on this thread; only the plain list goes to the worker.
    const QList<Producto> productos = pos->productos().buscar(1000000);
    auto trabajo = [productos] { return exportar::exportarProductos(productos); };
    QFuture<QByteArray> futuro = QtConcurrent::run(trabajo);
    QByteArray bytes = co_await futuro;
    co_return bytes;
}

QCoro::Task<QByteArray> libroCatalogo(Pos* pos) {
    const QList<ItemCatalogo> items = CatalogoDeLaTienda::catalogo(*pos).items();
    auto trabajo = [items] { return exportar::exportarCatalogo(items); };
    QFuture<QByteArray> futuro = QtConcurrent::run(trabajo);
    QByteArray bytes = co_await futuro;
    co_return bytes;
}

QCoro::Task<QByteArray> libroPlantilla(Pos* pos) { co_return exportar::generarPlantilla(RubroDeLaTienda::rubro(*pos)); }

// What the worker gives back after reading a chosen file: none when the file could not be read.
std::optional<importar::LecturaExcel> leerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return importar::leerFilasExcel(bytes);
}

const bool registrada = [] {
    marco::pantallas()[Seccion::inventario] = [](EstadoApp& e) -> QWidget* { return new PantallaInventario(e); };
    return true;
}();
}  // namespace

namespace inventario {
QString _plural(qint64 n, const QString& singular, const QString& plural) {
    return dinero::formatearCantidad(n * 1000) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

void _dibujarLineas(QPainter& p, const QRectF& r, const QString& t, const QFont& f, int lineas, Qt::Alignment h) {
    const QFontMetricsF m(f);
    QTextLayout capa(t, f);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(op);
    capa.beginLayout();
    QStringList partes;
    while (true) {
        QTextLine l = capa.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(r.width());
        if (partes.size() == lineas - 1) {
            const QString resto = t.mid(l.textStart());
            const QString corto = m.elidedText(resto.simplified(), Qt::ElideRight, r.width());
            partes << corto;
            break;
        }
        partes << t.mid(l.textStart(), l.textLength()).trimmed();
    }
    capa.endLayout();
    const double alto = partes.size() * m.lineSpacing();
    double y = r.top() + (r.height() - alto) / 2;
    p.setFont(f);
    for (const QString& parte : partes) {
        p.drawText(QRectF(r.left(), y, r.width(), m.lineSpacing()), h | Qt::AlignVCenter, parte);
        y += m.lineSpacing();
    }
}

int _lineas(const QString& t, const QFont& f, double ancho, int maximo) {
    QTextLayout capa(t, f);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(op);
    capa.beginLayout();
    int n = 0;
    for (QTextLine l = capa.createLine(); l.isValid() && n < maximo; l = capa.createLine()) {
        l.setLineWidth(ancho);
        ++n;
    }
    capa.endLayout();
    return std::max(1, n);
}

void _estiloChip(QPushButton* b) {
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b] {
        b->setIconSize(QSize(px(18), px(18)));
        b->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; min-height: %2px; min-width: 0px;"
                                        " padding: 0 %3px; font-weight: 600; border: 1px solid %7; }"
                                        "QPushButton:checked { background: %4; border: 2px solid %5; color: %6; }")
                             .arg(px(18))
                             .arg(px(36))
                             .arg(px(14))
                             .arg(Colores::marcaSuave().name(), Colores::marca().name(), Colores::marcaHover().name(),
                                  colores::borde.name()));
    });
}
}  // namespace inventario

QString textoDescarga(_Descarga d) {
    switch (d) {
    case _Descarga::misProductos:
        return QStringLiteral("_Descarga.misProductos");
    case _Descarga::catalogo:
        return QStringLiteral("_Descarga.catalogo");
    case _Descarga::plantilla:
        return QStringLiteral("_Descarga.plantilla");
    }
    return {};
}

// ----------------------------------------------------------------------------------------------- _CeldaStock
_CeldaStock::_CeldaStock(QWidget* padre) : QWidget(padre) { setObjectName(QStringLiteral("celdaStock")); }

_CeldaStock::Estado _CeldaStock::estadoDe(const Producto& p) {
    if (p.stockMilesimas <= 0)
        return Estado::sinStock;
    if (p.stockMilesimas <= p.stockMinimoMilesimas)
        return Estado::stockBajo;
    return Estado::suficiente;
}

void _CeldaStock::poner(const Producto& p) {
    _estado = estadoDe(p);
    _texto = dinero::formatearCantidadUnidad(p.stockMilesimas, p.unidad);
    if (_estado == Estado::suficiente)
        setToolTip(QString());
    else
        setToolTip((_estado == Estado::sinStock ? QStringLiteral("Sin stock") : QStringLiteral("Stock bajo")) +
                   QStringLiteral(" · mínimo ") + dinero::formatearCantidadUnidad(p.stockMinimoMilesimas, p.unidad));
    update();
}

void _CeldaStock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = _estado == Estado::sinStock    ? colores::peligro
                         : _estado == Estado::stockBajo ? colores::alertaTexto
                                                        : colores::texto;
    const QFont f = fuente(16, _estado == Estado::suficiente ? QFont::Normal : QFont::Bold);
    const double anchoTexto = std::min<double>(cifras::ancho(f, _texto), width());
    p.setPen(color);
    cifras::dibujar(p, QRectF(width() - anchoTexto, 0, anchoTexto, height()), Qt::AlignRight | Qt::AlignVCenter, _texto,
                    f);
    if (_estado != Estado::suficiente) {
        const double lado = pxf(18);
        iconos::dibujar(p, QRectF(width() - anchoTexto - pxf(6) - lado, (height() - lado) / 2, lado, lado),
                        _estado == Estado::sinStock ? kErrorLleno : iconos::alerta, color);
    }
}

// ---------------------------------------------------------------------------------------------- _FilaProducto
_FilaProducto::_FilaProducto(std::optional<Producto> producto, bool compacto,
                             std::function<bool(const QString&)> seleccionado, std::function<void(const QString&)> accion,
                             QWidget* padre)
    : QWidget(padre), _producto(std::move(producto)), _compacto(compacto), _seleccionado(std::move(seleccionado)),
      _accion(std::move(accion)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (!_producto)
        return;
    setObjectName(QStringLiteral("fila_") + _producto->id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_producto->nombre);
    _icono = new IconoProducto(_producto->nombre, _producto->categoria, _producto->fotoPath, 44, this);
    _stock = new _CeldaStock(this);
    _stock->poner(*_producto);
}

QString _FilaProducto::textoCodigo() const {
    if (!_producto)
        return {};
    return _producto->codigoBarras && !_producto->codigoBarras->isEmpty() ? *_producto->codigoBarras : _producto->sku;
}

QString _FilaProducto::lineaBajoNombre() const {
    if (!_producto || (_producto->activo && !_compacto))
        return {};
    QStringList partes;
    if (!_producto->activo)
        partes << QStringLiteral("Desactivado");
    if (_compacto)
        partes << QStringLiteral("Por ") + _producto->unidad.nombre.toLower() << _producto->categoria;
    return partes.join(QStringLiteral(" · "));
}

void _FilaProducto::resizeEvent(QResizeEvent*) {
    if (!_producto)
        return;
    const int lado = px(44);
    _icono->setGeometry(px(kIzq + kCodigo), (height() - lado) / 2, lado, lado);
    _stock->setGeometry(width() - px(kDer) - px(kStock), 0, px(kStock), height());
}

QRectF _FilaProducto::rectCategoria() const {
    if (_compacto)
        return {};
    const double derecha = width() - pxf(kDer) - pxf(kStock) - pxf(kPrecio) - pxf(kUnidad) - pxf(kHueco) - pxf(kCategoria);
    return QRectF(derecha, 0, pxf(kCategoria), height());
}

void _FilaProducto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_producto && _seleccionado && _seleccionado(_producto->id))
        p.fillRect(rect(), Colores::marcaSuave());
    p.fillRect(QRect(0, height() - 1, width(), 1), kReglaFila);
    if (!_producto)
        return;
    const Producto& pr = *_producto;
    const double h = height();
    // Code.
    p.setPen(colores::secundario);
    const QFont fc = fuente(15);
    const QString codigo = QFontMetricsF(fc).elidedText(textoCodigo(), Qt::ElideRight, pxf(kCodigo) - pxf(8));
    cifras::dibujar(p, QRectF(pxf(kIzq), 0, pxf(kCodigo) - pxf(8), h), Qt::AlignLeft | Qt::AlignVCenter, codigo, fc);
    // Name and the grey line.
    const double xNombre = pxf(kIzq + kCodigo + kFoto);
    double derecha = width() - pxf(kDer) - pxf(kStock) - pxf(kPrecio) - pxf(kHueco);
    if (!_compacto)
        derecha -= pxf(kCategoria) + pxf(kUnidad) + pxf(kHueco);
    const double anchoNombre = std::max(0.0, derecha - xNombre);
    const QString linea = lineaBajoNombre();
    const QFont fn = fuente(16, QFont::DemiBold);
    const QFont fl = fuente(14);
    const int lineasNombre = (pr.activo || _compacto) ? 2 : 1;
    if (linea.isEmpty()) {
        p.setPen(colores::texto);
        inventario::_dibujarLineas(p, QRectF(xNombre, 0, anchoNombre, h), pr.nombre, fn, lineasNombre, Qt::AlignLeft);
    } else {
        const QFontMetricsF mn(fn), ml(fl);
        // How many name lines fit over the grey line.
        QTextLayout capa(pr.nombre, fn);
        capa.beginLayout();
        int usadas = 0;
        for (QTextLine l = capa.createLine(); l.isValid() && usadas < lineasNombre; l = capa.createLine()) {
            l.setLineWidth(anchoNombre);
            ++usadas;
        }
        capa.endLayout();
        usadas = std::max(1, usadas);
        const double alto = usadas * mn.lineSpacing() + ml.lineSpacing();
        const double y = (h - alto) / 2;
        p.setPen(colores::texto);
        inventario::_dibujarLineas(p, QRectF(xNombre, y, anchoNombre, usadas * mn.lineSpacing()), pr.nombre, fn, usadas, Qt::AlignLeft);
        p.setPen(colores::secundario);
        p.setFont(fl);
        p.drawText(QRectF(xNombre, y + usadas * mn.lineSpacing(), anchoNombre, ml.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, ml.elidedText(linea, Qt::ElideRight, anchoNombre));
    }
    // Category and unit (wide only).
    if (!_compacto) {
        const QRectF rc = rectCategoria();
        p.setPen(colores::texto);
        inventario::_dibujarLineas(p, rc.adjusted(0, 0, -pxf(4), 0), pr.categoria, fuente(15), 2, Qt::AlignLeft);
        const QRectF ru(rc.right() + pxf(kHueco), 0, pxf(kUnidad), h);
        inventario::_dibujarLineas(p, ru.adjusted(0, 0, -pxf(4), 0), pr.unidad.nombre, fuente(15), 2, Qt::AlignLeft);
    }
    // Price.
    p.setPen(colores::texto);
    const QRectF rp(width() - pxf(kDer) - pxf(kStock) - pxf(kPrecio), 0, pxf(kPrecio), h);
    cifras::dibujar(p, rp, Qt::AlignRight | Qt::AlignVCenter, dinero::formatearPesos(pr.precio),
                    fuente(16, QFont::DemiBold));
}

void _FilaProducto::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _producto && _accion) {
        const QString id = _producto->id;
        auto accion = _accion;
        accion(id);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

bool _FilaProducto::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && _producto && !_compacto) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        // Long category names carry the whole name in a tooltip.
        if (_producto->categoria.size() >= 21 && rectCategoria().contains(ayuda->pos())) {
            QToolTip::showText(ayuda->globalPos(), _producto->categoria, this);
            return true;
        }
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

// -------------------------------------------------------------------------------------------- _TablaProductos
namespace {
class CabeceraProductos : public QWidget {
public:
    // reserva: the width the list's scrollbar takes at the right of the rows, so the titles stand over them.
    std::function<int()> reserva;
    explicit CabeceraProductos(bool compacto) : _compacto(compacto) {
        alAjustar(this, [this] { setFixedHeight(QFontMetrics(fuente(15, QFont::Bold)).height() + px(28)); });
    }
    void ponerCompacto(bool c) {
        _compacto = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forma;
        const double r = pxf(12);
        forma.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        p.fillPath(forma, colores::neutro);
        p.fillRect(QRect(0, height() - 1, width(), 1), colores::borde);
        const QFont f = fuente(15, QFont::Bold);
        p.setFont(f);
        p.setPen(colores::texto);
        const double h = height();
        const double x = pxf(kIzq);
        p.drawText(QRectF(x, 0, pxf(kCodigo), h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Código"));
        double derecha = width() - (reserva ? reserva() : 0) - pxf(kDer);
        p.drawText(QRectF(derecha - pxf(kStock), 0, pxf(kStock), h), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Stock"));
        derecha -= pxf(kStock);
        p.drawText(QRectF(derecha - pxf(kPrecio), 0, pxf(kPrecio), h), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Precio"));
        derecha -= pxf(kPrecio);
        if (!_compacto) {
            derecha -= pxf(kUnidad);
            p.drawText(QRectF(derecha, 0, pxf(kUnidad), h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Unidad"));
            derecha -= pxf(kHueco) + pxf(kCategoria);
            p.drawText(QRectF(derecha, 0, pxf(kCategoria), h), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Categoría"));
            derecha -= pxf(kHueco);
        }
        const double xNombre = x + pxf(kCodigo + kFoto);
        p.drawText(QRectF(xNombre, 0, std::max(0.0, derecha - xNombre), h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Producto"));
    }

private:
    bool _compacto;
};

bool compactoPara(const QWidget* w) { return w->width() / Escala::instancia().valor() < 1100; }
}  // namespace

_TablaProductos::_TablaProductos(std::shared_ptr<ListaProductos> productos, std::optional<QString> seleccionado,
                                 std::function<void(const QString&)> accion, QWidget* padre)
    : QWidget(padre), _productos(std::move(productos)), _seleccionado(std::move(seleccionado)),
      _accion(std::move(accion)) {
    setObjectName(QStringLiteral("tablaProductos"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _compacto = compactoPara(this);
    auto* cabecera = new CabeceraProductos(_compacto);
    cabecera->reserva = [this] { return _lista ? _lista->width() - _lista->vista()->width() : 0; };
    _cabecera = cabecera;
    columna->addWidget(_cabecera);
    construirLista();
}

void _TablaProductos::construirLista() {
    const double offset = _lista ? _lista->desplazamiento() : 0;
    if (_lista) {
        layout()->removeWidget(_lista);
        _lista->hide();
        _lista->deleteLater();
    }
    QPointer<_TablaProductos> yo(this);
    const bool compacto = _compacto;
    _lista = new ListaLarga(static_cast<int>(_productos->length()), compacto ? 76 : 60, [yo, compacto](int i) -> QWidget* {
        if (!yo)
            return new QWidget;
        std::optional<Producto> p;
        try {
            p = (*yo->_productos)[i];
        } catch (const ErrorEstado&) {
            // The database was closed under the list (a restore): the row draws empty.
        }
        return new _FilaProducto(
            std::move(p), compacto,
            [yo](const QString& id) { return yo && yo->_seleccionado == id; },
            [yo](const QString& id) {
                if (yo && yo->_accion)
                    yo->_accion(id);
            });
    });
    _lista->setObjectName(QStringLiteral("listaProductos"));
    static_cast<QVBoxLayout*>(layout())->addWidget(_lista, 1);
    if (offset > 0)
        _lista->saltarA(offset);
}

void _TablaProductos::ponerProductos(std::shared_ptr<ListaProductos> productos) {
    _productos = std::move(productos);
    _lista->ponerCantidad(static_cast<int>(_productos->length()));
    _lista->reconstruir();
}

void _TablaProductos::ponerSeleccionado(std::optional<QString> id) {
    if (id == _seleccionado)
        return;
    _seleccionado = std::move(id);
    for (int i : _lista->filasConstruidas())
        if (QWidget* f = _lista->fila(i))
            f->update();
}

void _TablaProductos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool c = compactoPara(this);
    if (c == _compacto)
        return;
    _compacto = c;
    static_cast<CabeceraProductos*>(_cabecera)->ponerCompacto(c);
    construirLista();
}

// --------------------------------------------------------------------------------------------- _AvisoEjemplos
_AvisoEjemplos::_AvisoEjemplos(std::function<void()> alBorrar, QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("avisoEjemplos"));
    auto* fila = new QHBoxLayout(this);
    auto* icono = new VistaIcono(kMatraz, 24, Colores::marcaHover());
    fila->addWidget(icono);
    _texto = ::texto(QString(), 16, 600);
    _texto->setWordWrap(true);
    fila->addWidget(_texto, 1);
    _boton = botonContorno(QStringLiteral("Borrar ejemplos"), kPapelera, QStringLiteral("borrarEjemplos"));
    connect(_boton, &QPushButton::clicked, this, [alBorrar] {
        if (alBorrar)
            alBorrar();
    });
    fila->addWidget(_boton);
    alAjustar(this, [fila, icono] {
        fila->setContentsMargins(px(16), px(10), px(12), px(10));
        fila->setSpacing(px(12));
        icono->ponerColor(Colores::marcaHover());
    });
}

void _AvisoEjemplos::ponerCantidad(int n) {
    _texto->setText(QStringLiteral("Hay ") + digitos(n) +
                    QStringLiteral(" productos de ejemplo para probar la tarvo. Bórralos cuando cargues los tuyos."));
}

QString _AvisoEjemplos::texto() const { return _texto->text(); }

void _AvisoEjemplos::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    forma.addRoundedRect(QRectF(rect()), pxf(10), pxf(10));
    p.fillPath(forma, Colores::marcaSuave());
}

// ------------------------------------------------------------------------------------------ PantallaInventario
PantallaInventario::PantallaInventario(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("pantallaInventario"));
    _pila = new QStackedLayout(this);
    construirLista();
    AlcanceApp::de(_estado, this, [this] { refrescar(); });
    refrescar();
}

PantallaInventario::~PantallaInventario() = default;

bool PantallaInventario::esAdmin() const {
    const auto& u = _estado.usuario();
    return u && u->esAdmin();
}

void PantallaInventario::construirLista() {
    const bool admin = esAdmin();
    _vistaLista = new QWidget;
    _vistaLista->setObjectName(QStringLiteral("vistaLista"));
    auto* columna = new QVBoxLayout(_vistaLista);
    columna->setSpacing(0);

    // Header.
    QList<QWidget*> acciones;
    if (admin) {
        auto* categorias = botonContorno(QStringLiteral("Categorías"), kEtiqueta, QStringLiteral("botonCategorias"));
        connect(categorias, &QPushButton::clicked, this, [this] { errores::lanzar(_abrirCategorias()); });
        auto* unidades = botonContorno(QStringLiteral("Unidades"), kRegla, QStringLiteral("botonUnidades"));
        connect(unidades, &QPushButton::clicked, this, [this] { errores::lanzar(_abrirUnidades()); });
        auto* catalogo =
            botonContorno(QStringLiteral("Agregar desde catálogo"), kLibro, QStringLiteral("botonCatalogo"));
        connect(catalogo, &QPushButton::clicked, this, [this] { errores::lanzar(_abrirCatalogo()); });
        _botonCargar = botonContorno(QStringLiteral("Cargar Excel"), kSubir, QStringLiteral("botonCargarExcel"));
        connect(_botonCargar, &QPushButton::clicked, this, [this] { errores::lanzar(_elegirExcel()); });
        _giro = new QVariantAnimation(this);
        _giro->setStartValue(0.0);
        _giro->setEndValue(360.0);
        _giro->setDuration(900);
        _giro->setLoopCount(-1);
        connect(_giro, &QVariantAnimation::valueChanged, this, [this] { actualizarBotonCargar(); });
        _botonDescargar = botonContorno(QStringLiteral("Descargar Excel"), kBajar, QStringLiteral("botonDescargarExcel"));
        _menuDescargas = new QMenu(this);
        _menuDescargas->setObjectName(QStringLiteral("menuDescargas"));
        connect(_menuDescargas, &QMenu::aboutToShow, this, [this] {
            _menuDescargas->clear();
            const std::optional<Rubro> rubro = RubroDeLaTienda::rubro(_estado.pos());
            const std::tuple<_Descarga, Icono, QString, QString> entradas[] = {
                {_Descarga::misProductos, kTabla, QStringLiteral("Mis productos"),
                 QStringLiteral("Para cambiar precios o stock en Excel y volver a cargarlo")},
                {_Descarga::catalogo, kLibro, AyudasDelRubro::nombreCatalogo(rubro),
                 QStringLiteral("Borra lo que no vendes, pon tus precios y cárgalo")},
                {_Descarga::plantilla, kCuadricula, QStringLiteral("Plantilla vacía"),
                 QStringLiteral("Ejemplo del formato, para armar tu lista desde cero")}};
            for (const auto& [d, icono, titulo, subtitulo] : entradas) {
                auto* a = new QWidgetAction(_menuDescargas);
                a->setDefaultWidget(entradaMenu(icono, titulo, subtitulo));
                a->setText(titulo);
                a->setObjectName(textoDescarga(d));
                const _Descarga valor = d;
                connect(a, &QAction::triggered, this, [this, valor] { _descargar(valor); });
                _menuDescargas->addAction(a);
            }
        });
        connect(_botonDescargar, &QPushButton::clicked, this, [this] {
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
    auto* lupa = _busqueda->addAction(iconos::qicon(kLupa, px(20), colores::secundario), QLineEdit::LeadingPosition);
    lupa->setEnabled(false);
    _borrarBusqueda = _busqueda->addAction(iconos::qicon(kCerrar, px(20), colores::secundario),
                                           QLineEdit::TrailingPosition);
    _borrarBusqueda->setToolTip(QStringLiteral("Borrar búsqueda"));
    _borrarBusqueda->setObjectName(QStringLiteral("borrarBusqueda"));
    _borrarBusqueda->setVisible(false);
    connect(_borrarBusqueda, &QAction::triggered, this, [this] { _busqueda->clear(); });
    connect(_busqueda, &QLineEdit::textChanged, this, [this] { refrescar(); });
    alAjustar(_busqueda, [this] { _busqueda->setFixedWidth(px(340)); });
    fila->addWidget(_busqueda);

    auto* cajaCombo = new QWidget;
    auto* lc = new QHBoxLayout(cajaCombo);
    lc->setContentsMargins(0, 0, 0, 0);
    auto* etiquetaCombo = texto(QStringLiteral("Categoría"), 14, 400, colores::secundario);
    lc->addWidget(etiquetaCombo);
    _combo = new QComboBox;
    _combo->setObjectName(QStringLiteral("filtroCategoria"));
    _combo->setAccessibleName(QStringLiteral("Categoría"));
    _combo->setFocusPolicy(Qt::StrongFocus);
    connect(_combo, &QComboBox::activated, this, [this](int i) {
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
    inventario::_estiloChip(_chipStockBajo);
    connect(_chipStockBajo, &QPushButton::clicked, this, [this](bool on) {
        _soloStockBajo = on;
        refrescar();
    });
    fila->addWidget(_chipStockBajo);
    if (admin) {
        _chipInactivos = new QPushButton(QStringLiteral("Mostrar desactivados"));
        _chipInactivos->setObjectName(QStringLiteral("chipInactivos"));
        inventario::_estiloChip(_chipInactivos);
        connect(_chipInactivos, &QPushButton::clicked, this, [this](bool on) {
            _incluirInactivos = on;
            refrescar();
        });
        fila->addWidget(_chipInactivos);
    }
    _limpiar = botonTexto(QStringLiteral("Limpiar filtros"), std::nullopt, QStringLiteral("limpiarFiltros"));
    connect(_limpiar, &QPushButton::clicked, this, [this] { _limpiarFiltros(); });
    fila->addWidget(_limpiar);
    columna->addWidget(filtros);

    // Samples notice.
    auto* espacioAviso = new QWidget;
    auto* la = new QVBoxLayout(espacioAviso);
    la->setContentsMargins(0, 0, 0, 0);
    _avisoEjemplos = new _AvisoEjemplos([this] { errores::lanzar(_borrarEjemplos()); });
    la->addWidget(_avisoEjemplos);
    alAjustar(espacioAviso, [la] { la->setContentsMargins(0, px(12), 0, 0); });
    espacioAviso->setVisible(false);
    columna->addWidget(espacioAviso);

    // Count and order.
    auto* filaConteo = new QWidget;
    auto* lcont = new QHBoxLayout(filaConteo);
    lcont->setContentsMargins(0, 0, 0, 0);
    _conteo = texto(QString(), 16, 400, colores::secundario);
    _conteo->setObjectName(QStringLiteral("conteoProductos"));
    lcont->addWidget(_conteo, 1);
    _botonOrden = botonTexto(QString(), kOrdenar, QStringLiteral("botonOrden"));
    _menuOrden = new QMenu(this);
    _menuOrden->setObjectName(QStringLiteral("menuOrden"));
    connect(_menuOrden, &QMenu::aboutToShow, this, [this] {
        _menuOrden->clear();
        const OrdenProductos actual = _estado.pos().ordenInventario();
        for (const OrdenProductos o : OrdenProductos::valores()) {
            QAction* a = _menuOrden->addAction(
                iconos::qicon(o == actual ? kRadioLleno : kRadioVacio, px(22), o == actual ? Colores::marca() : colores::secundario),
                o.etiqueta());
            a->setObjectName(QStringLiteral("orden_") + o.codigo());
            a->setFont(fuente(16));
            const OrdenProductos valor = o;
            connect(a, &QAction::triggered, this, [this, valor] { _cambiarOrden(valor); });
        }
    });
    connect(_botonOrden, &QPushButton::clicked, this,
            [this] { _menuOrden->popup(_botonOrden->mapToGlobal(QPoint(0, _botonOrden->height()))); });
    lcont->addWidget(_botonOrden);
    columna->addWidget(filaConteo);

    // Table and side panel.
    auto* contenido = new QWidget;
    _filaContenido = new QHBoxLayout(contenido);
    _filaContenido->setContentsMargins(0, 0, 0, 0);
    auto* zona = new QWidget;
    _zonaTabla = new QVBoxLayout(zona);
    _zonaTabla->setContentsMargins(0, 0, 0, 0);
    _panelTabla = new Panel(zona, 0);
    _filaContenido->addWidget(_panelTabla, 1);
    columna->addWidget(contenido, 1);

    alAjustar(_vistaLista, [columna, filaConteo, lcont, this, fila] {
        columna->setContentsMargins(px(24), px(24), px(24), px(24));
        filaConteo->setContentsMargins(0, px(8), 0, px(4));
        lcont->setContentsMargins(0, px(8), 0, px(4));
        _filaContenido->setSpacing(px(20));
        (void)fila;
    });
    _pila->addWidget(_vistaLista);
}

std::optional<QString> PantallaInventario::categoriaEfectiva() const {
    if (_filtroCategoria && _categorias.contains(*_filtroCategoria))
        return _filtroCategoria;
    return std::nullopt;
}

bool PantallaInventario::filtrosActivos() const {
    return !_busqueda->text().trimmed().isEmpty() || categoriaEfectiva().has_value() || _soloStockBajo;
}

void PantallaInventario::consultar(const QString& clave, OrdenProductos orden) {
    RepoProductos& repo = _estado.pos().productos();
    _clave = clave;
    _categorias = repo.categorias();
    _stockBajo = repo.contarStockBajo();
    const std::optional<QString> categoria =
        _filtroCategoria && _categorias.contains(*_filtroCategoria) ? _filtroCategoria : std::nullopt;
    _productos = std::make_shared<ListaProductos>(
        repo.lista(categoria, esAdmin() && _incluirInactivos, orden, _soloStockBajo, _busqueda->text()));
    ++_consultas;
}

void PantallaInventario::ponerModo(QWidget* w) {
    if (_vistaModo == w)
        return;
    QPointer<QWidget> viejo = _vistaModo;
    _vistaModo = w;
    if (w && w != _vistaLista)
        _pila->addWidget(w);
    _pila->setCurrentWidget(w);
    if (viejo && viejo != _vistaLista) {
        _pila->removeWidget(viejo);
        viejo->hide();
        viejo->deleteLater();
    }
}

void PantallaInventario::refrescar() {
    if (_estado.desechado())
        return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    // Catalogue mode.
    if (_enCatalogo) {
        if (!_vistaCatalogo) {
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
                    yo->_enCatalogo = false;
                    yo->_estado.huboCambios();
                    comunes::mostrarMensaje(yo, n == 1 ? QStringLiteral("Se agregó 1 producto a tu inventario.")
                                                       : QStringLiteral("Se agregaron ") + digitos(n) +
                                                             QStringLiteral(" productos a tu inventario."));
                    yo->refrescar();
                });
        }
        ponerModo(_vistaCatalogo);
        return;
    }
    // Import mode.
    if (_importacion) {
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
    QPixmap pm(QSize(lado, lado) * proporcion);
    pm.setDevicePixelRatio(proporcion);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::secundario, pxf(2.5), Qt::SolidLine, Qt::RoundCap));
    const double giro = _giro ? _giro->currentValue().toDouble() : 0;
    p.drawArc(QRectF(pxf(2), pxf(2), lado - pxf(4), lado - pxf(4)), int(-giro * 16), 270 * 16);
    p.end();
    QIcon icono;
    icono.addPixmap(pm, QIcon::Normal);
    icono.addPixmap(pm, QIcon::Disabled);
    _botonCargar->setIcon(icono);
    _botonCargar->setIconSize(QSize(lado, lado));
}

void PantallaInventario::actualizarCombo() {
    const std::optional<QString> valor = categoriaEfectiva();
    if (_comboHecho && _comboCategorias == _categorias && _comboValor == valor)
        return;
    // Made again whenever its value or its entries change, so it always shows the current value.
    _comboHecho = true;
    _comboCategorias = _categorias;
    _comboValor = valor;
    QSignalBlocker bloqueo(_combo);
    _combo->clear();
    _combo->addItem(QStringLiteral("Todas"));
    for (const QString& c : _categorias)
        _combo->addItem(c, c);
    _combo->setCurrentIndex(valor ? _categorias.indexOf(*valor) + 1 : 0);
}

void PantallaInventario::actualizarVacio(bool admin, bool filtros) {
    const QString clave = filtros ? QStringLiteral("filtros") : admin ? QStringLiteral("admin") : QStringLiteral("otro");
    if (_vacio && _claveVacio == clave)
        return;
    if (_vacio) {
        _zonaTabla->removeWidget(_vacio);
        _vacio->hide();
        _vacio->deleteLater();
    }
    _claveVacio = clave;
    QWidget* accion = nullptr;
    EstadoVacio* vacio;
    if (filtros) {
        auto* b = botonContorno(QStringLiteral("Limpiar filtros"), kCerrar, QStringLiteral("limpiarFiltrosVacio"));
        connect(b, &QPushButton::clicked, this, [this] { _limpiarFiltros(); });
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
        auto* cargar = botonContorno(QStringLiteral("Cargar Excel"), kSubir, QStringLiteral("cargarExcelVacio"));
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
    if (_seleccionado && !_creando)
        producto = _estado.pos().productos().porId(*_seleccionado);
    const bool mostrar = _creando || producto.has_value();
    QString clave;
    if (mostrar)
        clave = _creando ? QStringLiteral("nuevo-") + digitos(_nuevos) + QLatin1Char('-') + digitos(_recargas)
                         : producto->id + QLatin1Char('-') + digitos(_recargas);
    if (!admin && producto)
        // The card shows what is stored now.
        clave += QLatin1Char('-') + digitos(_estado.revision());
    if (clave == _clavePanel)
        return;
    _clavePanel = clave;
    if (_panelLateral) {
        _filaContenido->removeWidget(_panelLateral);
        _panelLateral->hide();
        _panelLateral->deleteLater();
    }
    if (!mostrar)
        return;
    QWidget* panel = nullptr;
    if (admin) {
        OpcionesEditor o;
        o.producto = producto;
        o.categorias = _categorias;
        o.alGuardar = [this](const Producto& p) { _guardado(p); };
        o.alEliminar = [this](const Producto& p) { _eliminado(p); };
        o.alCerrar = [this] { errores::lanzar(_cerrarPanel()); };
        o.alCambiar = [this](bool c) { _cambios = c; };
        panel = new EditorProducto(_estado, std::move(o));
    } else if (producto) {
        panel = new _FichaProducto(_estado, *producto, [this] { errores::lanzar(_cerrarPanel()); });
    }
    if (!panel)
        return;
    panel->setObjectName(QStringLiteral("panelLateral"));
    alAjustar(panel, [panel] { panel->setFixedWidth(px(440)); });
    _panelLateral = panel;
    _filaContenido->addWidget(panel);
}

void PantallaInventario::refrescarLista() {
    const bool admin = esAdmin();
    const OrdenProductos orden = _estado.pos().ordenInventario();
    const QString tabla = _busqueda->text() + QLatin1Char('|') +
                          (_filtroCategoria ? *_filtroCategoria : QStringLiteral("null")) + QLatin1Char('|') +
                          (_soloStockBajo ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
                          (admin && _incluirInactivos ? QStringLiteral("true") : QStringLiteral("false")) +
                          QLatin1Char('|') + orden.codigo();
    const QString clave = digitos(_estado.revision()) + QLatin1Char('|') + digitos(_recargas) + QLatin1Char('|') + tabla;
    const bool consulto = clave != _clave;
    if (consulto)
        consultar(clave, orden);
    const bool filtros = filtrosActivos();

    actualizarBotonCargar();
    if (_giro) {
        const bool girar = _leyendo && !Movimiento::reducido(this);
        if (girar && _giro->state() != QAbstractAnimation::Running)
            _giro->start();
        else if (!girar)
            _giro->stop();
    }
    _borrarBusqueda->setVisible(!_busqueda->text().isEmpty());
    actualizarCombo();
    _chipStockBajo->setText(QStringLiteral("Stock bajo (") + dinero::formatearCantidad(_stockBajo * 1000) +
                            QLatin1Char(')'));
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

    _conteo->setText(inventario::_plural(_productos->length(), QStringLiteral("producto"), QStringLiteral("productos")));
    _botonOrden->setText(QStringLiteral("Ordenar por: ") + orden.etiqueta());

    // Table or empty state.
    const std::optional<QString> elegido = _creando ? std::nullopt : _seleccionado;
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
        if (_tabla && _tabla->clave == tabla) {
            // Only stored data changed: the same table keeps its place and reads its rows again.
            if (consulto)
                _tabla->ponerProductos(_productos);
            _tabla->ponerSeleccionado(elegido);
        } else {
            if (_tabla) {
                _zonaTabla->removeWidget(_tabla);
                _tabla->hide();
                _tabla->deleteLater();
            }
            QPointer<PantallaInventario> yo(this);
            _tabla = new _TablaProductos(_productos, elegido, [yo](const QString& id) {
                if (yo)
                    errores::lanzar(yo->_seleccionar(id));
            });
            _tabla->clave = tabla;
            _zonaTabla->addWidget(_tabla);
        }
    }
    actualizarPanel(admin);
}

// ------------------------------------------------------------------------------------------------ operations
QCoro::Task<bool> PantallaInventario::_puedeDescartar() {
    if (!_cambios)
        co_return true;
    QPointer<PantallaInventario> yo(this);
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Descartar cambios"),
        QStringLiteral("El producto tiene cambios que no se han guardado. ¿Quieres descartarlos?"),
        QStringLiteral("Cambios sin guardar"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return false;
    _cambios = false;
    co_return true;
}

QCoro::Task<void> PantallaInventario::_seleccionar(QString id) {
    if (_seleccionado == id && !_creando)
        co_return;
    QPointer<PantallaInventario> yo(this);
    auto puede = _puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    _seleccionado = id;
    _creando = false;
    refrescar();
}

QCoro::Task<void> PantallaInventario::_nuevo() {
    QPointer<PantallaInventario> yo(this);
    auto puede = _puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    _creando = true;
    _seleccionado.reset();
    ++_nuevos;
    refrescar();
}

QCoro::Task<void> PantallaInventario::_cerrarPanel() {
    QPointer<PantallaInventario> yo(this);
    auto puede = _puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    _creando = false;
    _seleccionado.reset();
    refrescar();
}

void PantallaInventario::_guardado(const Producto& producto) {
    const bool creado = _creando;
    _cambios = false;
    ++_recargas;
    _creando = false;
    _seleccionado = producto.id;
    refrescar();
    _estado.huboCambios();
    comunes::mostrarMensaje(this, creado ? QStringLiteral("Producto «") + producto.nombre + QStringLiteral("» creado.")
                                         : QStringLiteral("Cambios guardados."));
}

void PantallaInventario::_eliminado(const Producto& producto) {
    _cambios = false;
    _creando = false;
    _seleccionado.reset();
    refrescar();
    _estado.huboCambios();
    comunes::mostrarMensaje(this, QStringLiteral("Producto «") + producto.nombre + QStringLiteral("» eliminado."));
}

void PantallaInventario::_limpiarFiltros() {
    _filtroCategoria.reset();
    _soloStockBajo = false;
    _incluirInactivos = false;
    {
        QSignalBlocker b(_busqueda);
        _busqueda->clear();
    }
    refrescar();
}

QCoro::Task<void> PantallaInventario::_abrirCatalogo() {
    QPointer<PantallaInventario> yo(this);
    auto puede = _puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    _enCatalogo = true;
    _seleccionado.reset();
    _creando = false;
    refrescar();
}

QCoro::Task<void> PantallaInventario::_abrirCategorias() {
    auto abrir = _abrirLista([](QWidget* contexto, EstadoApp& estado) -> QWidget* {
        return estado.usuario() ? new _DialogoCategorias(contexto, estado.pos(), *estado.usuario()) : nullptr;
    });
    co_await abrir;
}

QCoro::Task<void> PantallaInventario::_abrirUnidades() {
    auto abrir = _abrirLista([](QWidget* contexto, EstadoApp& estado) -> QWidget* {
        return estado.usuario() ? new DialogoUnidades(contexto, estado.pos(), *estado.usuario()) : nullptr;
    });
    co_await abrir;
}

QCoro::Task<void> PantallaInventario::_abrirLista(std::function<QWidget*(QWidget*, EstadoApp&)> construir) {
    QPointer<PantallaInventario> yo(this);
    auto puede = _puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    auto* d = qobject_cast<Dialogo*>(construir(this, estado));
    if (d) {
        d->open();
        auto cierre = d->resultado();
        co_await cierre;
    }
    if (!yo)
        co_return;
    ++_recargas;
    refrescar();
    _estado.huboCambios();
}

QCoro::Task<void> PantallaInventario::_borrarEjemplos() {
    QPointer<PantallaInventario> yo(this);
    const int n = RubroDeLaTienda::contarEjemplos(_estado.pos());
    auto pregunta = comunes::confirmar(this, QStringLiteral("Borrar ejemplos"),
                                       QStringLiteral("Se borran los ") + digitos(n) +
                                           QStringLiteral(" productos de ejemplo. Tus productos y las ventas ya hechas "
                                                          "no cambian."),
                                       QStringLiteral("Borrar productos de ejemplo"));
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    if (!estado.usuario())
        co_return;
    const int m = RubroDeLaTienda::quitarEjemplos(estado.pos(), *estado.usuario());
    estado.huboCambios();
    comunes::mostrarMensaje(this, QStringLiteral("Se borraron ") + digitos(m) + QStringLiteral(" productos de ejemplo."));
}

void PantallaInventario::_cambiarOrden(OrdenProductos orden) {
    Pos& pos = AlcanceApp::leer(_estado).pos();
    if (pos.ordenInventario() == orden)
        return;
    pos.setOrdenInventario(orden);
    refrescar();
}

void PantallaInventario::_descargar(_Descarga d) {
    Pos* pos = &AlcanceApp::leer(_estado).pos();
    switch (d) {
    case _Descarga::misProductos:
        errores::lanzar(_guardarExcel(exportar::nombreArchivoConFecha(), [pos] { return libroProductos(pos); },
                                      QStringLiteral("Excel con tus productos")));
        break;
    case _Descarga::catalogo:
        errores::lanzar(_guardarExcel(AyudasDelRubro::archivoCatalogo(RubroDeLaTienda::rubro(*pos)),
                                      [pos] { return libroCatalogo(pos); }, QStringLiteral("Catálogo")));
        break;
    case _Descarga::plantilla:
        errores::lanzar(_guardarExcel(QStringLiteral("plantilla_productos.xlsx"), [pos] { return libroPlantilla(pos); },
                                      QStringLiteral("Plantilla")));
        break;
    }
}

QCoro::Task<void> PantallaInventario::_guardarExcel(QString nombre, std::function<QCoro::Task<QByteArray>()> tarea,
                                                   QString palabra) {
    QPointer<PantallaInventario> yo(this);
    try {
        auto preparar = comunes::conEspera(this, QStringLiteral("Preparando el Excel…"),
                                           [tarea](Progreso&) { return tarea(); });
        QByteArray bytes = co_await preparar;
        auto guardar = archivos_nativo::guardarExcel(std::move(bytes), nombre);
        const std::optional<QString> ruta = co_await guardar;
        if (ruta && yo)
            comunes::mostrarMensaje(this, palabra + QStringLiteral(" guardado en ") + *ruta);
    } catch (const xlsx::ErrorXlsx&) {
        if (yo)
            comunes::mostrarMensaje(this, QStringLiteral("No se pudo guardar el archivo. Si está abierto en Excel, "
                                                         "ciérralo y vuelve a intentarlo."),
                                    true);
    } catch (const std::runtime_error&) {
        // Writing the chosen file failed (typically it is open in a spreadsheet program).
        if (yo)
            comunes::mostrarMensaje(this, QStringLiteral("No se pudo guardar el archivo. Si está abierto en Excel, "
                                                         "ciérralo y vuelve a intentarlo."),
                                    true);
    }
}

QCoro::Task<void> PantallaInventario::_elegirExcel() {
    QPointer<PantallaInventario> yo(this);
    auto puede = _puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    plataforma::PeticionArchivo peticion;
    peticion.tipos = {plataforma::TipoArchivo{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
    peticion.textoConfirmar = QStringLiteral("Abrir");
    auto selector = plataforma::selectorArchivos();
    auto eleccion = selector->abrir(peticion);
    const std::optional<QString> ruta = co_await eleccion;
    if (!ruta || !yo)
        co_return;
    // The name shown is the last part of the path, whichever separator it uses.
    const QString nombre = ruta->mid(std::max(ruta->lastIndexOf(QLatin1Char('\\')), ruta->lastIndexOf(QLatin1Char('/'))) + 1);
    _leyendo = true;
    refrescar();
    std::exception_ptr falla;
    try {
        const QString camino = *ruta;
        auto leer = comunes::conEspera(
            this, QStringLiteral("Leyendo «") + nombre + QStringLiteral("»…"),
            [camino](Progreso&) -> QCoro::Task<std::optional<importar::LecturaExcel>> {
                return [](QString c) -> QCoro::Task<std::optional<importar::LecturaExcel>> {
                    auto trabajo = [c] { return leerArchivo(c); };
                    QFuture<std::optional<importar::LecturaExcel>> futuro = QtConcurrent::run(trabajo);
                    std::optional<importar::LecturaExcel> r = co_await futuro;
                    co_return r;
                }(camino);
            });
        const std::optional<importar::LecturaExcel> lectura = co_await leer;
        if (yo) {
            if (!lectura) {
                comunes::mostrarMensaje(this, QStringLiteral("No se pudo abrir el archivo. Si está abierto en Excel, "
                                                             "ciérralo y vuelve a intentarlo."),
                                        true);
            } else {
                ResultadoImportacion resultado = importar::analizarFilas(*lectura, _estado.pos());
                _importacion = Importacion{nombre, std::move(resultado)};
                ++_generacionImportacion;
                _seleccionado.reset();
                _creando = false;
            }
        }
    } catch (...) {
        falla = std::current_exception();
    }
    if (yo) {
        _leyendo = false;
        refrescar();
    }
    if (falla)
        std::rethrow_exception(falla);
}

QCoro::Task<void> PantallaInventario::_aplicarImportacion(bool soloBuenas) {
    if (!_importacion)
        co_return;
    QPointer<PantallaInventario> yo(this);
    const ResultadoImportacion pendiente = _importacion->resultado;
    const QString archivo = _importacion->archivo;
    const ResultadoImportacion aplicar = soloBuenas ? pendiente.soloBuenas() : pendiente;
    QString texto;
    if (soloBuenas) {
        const int c = pendiente.conError();
        texto += inventario::_plural(c, QStringLiteral("fila"), QStringLiteral("filas")) +
                 QStringLiteral(" con error NO se ") + (c == 1 ? QStringLiteral("carga") : QStringLiteral("cargan")) +
                 QStringLiteral(": anótalas para agregarlas después.\n\n");
    }
    texto += QStringLiteral("Se crearán ") +
             inventario::_plural(aplicar.nuevos(), QStringLiteral("producto"), QStringLiteral("productos")) +
             QStringLiteral(" y se actualizarán ") +
             inventario::_plural(aplicar.actualizaciones(), QStringLiteral("producto"), QStringLiteral("productos")) +
             QStringLiteral(".\n\nEl stock del archivo reemplazará la existencia actual de esos productos (no se suma). "
                            "Cada cambio quedará registrado con el origen «Importación Excel: ") +
             archivo + QStringLiteral("».");
    auto pregunta = comunes::confirmar(this, QStringLiteral("Aplicar importación"), texto,
                                       QStringLiteral("Aplicar importación"), QStringLiteral("Cancelar"));
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    if (!estado.usuario())
        co_return;
    QPointer<EstadoApp> vivo(&estado);
    const Usuario usuario = *estado.usuario();
    // The engine is held still for exactly the application (the core stops it after its own refusals and
    // starts it again whatever happens).
    importar::PausaSync pausa{[vivo]() -> QCoro::Task<void> {
                                  if (vivo)
                                      return vivo->motor().detener();
                                  return []() -> QCoro::Task<void> { co_return; }();
                              },
                              [vivo] {
                                  if (vivo && !vivo->desechado())
                                      vivo->motor().iniciar();
                              }};
    Pos* pos = &estado.pos();
    try {
        auto trabajo = comunes::conEspera(
            this, QStringLiteral("Guardando productos…"),
            [pos, aplicar, usuario, archivo, pausa](Progreso& progreso) {
                Progreso* pr = &progreso;
                return importar::aplicarImportacionPorPartes(
                    *pos, aplicar, usuario, archivo,
                    [pr](int hechas, int total) { pr->poner(total > 0 ? double(hechas) / total : 0.0); }, pausa);
            });
        const importar::ResultadoAplicacion r = co_await trabajo;
        if (vivo)
            vivo->huboCambios();
        if (yo) {
            _importacion.reset();
            refrescar();
            comunes::mostrarMensaje(
                this, QStringLiteral("Importación aplicada: ") +
                          inventario::_plural(r.nuevos, QStringLiteral("nuevo"), QStringLiteral("nuevos")) +
                          QStringLiteral(", ") +
                          inventario::_plural(r.actualizados, QStringLiteral("actualizado"),
                                              QStringLiteral("actualizados")) +
                          QLatin1Char('.'));
        }
    } catch (const ErrorPos& e) {
        if (yo)
            comunes::mostrarMensaje(this, e.mensaje(), true);
    } catch (...) {
        if (yo)
            comunes::mostrarMensaje(this, QStringLiteral("No se pudo aplicar la importación. El inventario no cambió. "
                                                         "Vuelve a cargar el archivo e inténtalo otra vez."),
                                    true);
    }
}

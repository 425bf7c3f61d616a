/*
 * Shows one product as a table row: the texts are painted, while the picture and the stock cell
 * are child widgets. paintEvent() keeps the painted texts in an image and calls pintar() only when
 * something in its key differs, so scrolling costs a copy per row. Selection is asked of a
 * callback at each paint, which means a repaint must be requested for a change to show. Columns
 * are measured from the right edge, and the name takes whatever is left. Without a product the row
 * is blank, with just its bottom rule.
 */
#include "pantallas/inventario/fila_producto.h"

#include "dinero.h"
#include "escala.h"
#include "pantallas/inventario/celda_stock.h"
#include "pantallas/inventario/columnas_productos.h"
#include "pantallas/inventario/inventario_comun.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

// The table's column widths, shared by its header and its rows.
namespace colp = columnas_productos;

namespace {
const QColor kReglaFila{0xFFE6E9EDu};
}  // namespace

FilaProducto::FilaProducto(std::optional<Producto> producto, bool compacto,
                             std::function<bool(const QString&)> seleccionado, std::function<void(const QString&)> accion,
                             QWidget* padre)
    : QWidget(padre), _producto(std::move(producto)), _compacto(compacto), _seleccionado(std::move(seleccionado)),
      _accion(std::move(accion)) {
    // The row's image is transparent where nothing is drawn, so Qt must not assume that this
    // widget covers all its pixels.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A blank row gets no children, and every method that uses them or the product has to test
    // _producto first.
    if (!_producto)
        return;
    setObjectName(QStringLiteral("fila_") + _producto->id);
    setProperty("recorta", true);  // the name: at most two lines, then an ellipsis
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_producto->nombre);
    _icono = new IconoProducto(_producto->nombre, _producto->categoria, _producto->fotoPath, 44, this);
    _stock = new CeldaStock(this);
    _stock->poner(*_producto);
}

// Prefers the barcode and falls back to the sku when it is absent or empty.
QString FilaProducto::textoCodigo() const {
    if (!_producto)
        return {};
    return _producto->codigoBarras && !_producto->codigoBarras->isEmpty() ? *_producto->codigoBarras : _producto->sku;
}

// Builds the grey line, or nothing for an active product in the wide table. A compact row has no
// category and unit columns, so they go here: a disabled product sold by "Kilo" in "Granos" gives
// "Desactivado · Por kilo · Granos", and the wide table gives just "Desactivado".
QString FilaProducto::lineaBajoNombre() const {
    if (!_producto || (_producto->activo && !_compacto))
        return {};
    QStringList partes;
    if (!_producto->activo)
        partes << QStringLiteral("Desactivado");
    if (_compacto)
        partes << QStringLiteral("Por ") + _producto->unidad.nombre.toLower() << _producto->categoria;
    return partes.join(QStringLiteral(" · "));
}

void FilaProducto::resizeEvent(QResizeEvent*) {
    if (!_producto)
        return;
    const int lado = px(44);
    _icono->setGeometry(px(colp::kIzq + colp::kCodigo), (height() - lado) / 2, lado, lado);
    _stock->setGeometry(width() - px(colp::kDer) - px(colp::kStock), 0, px(colp::kStock), height());
}

// The category column, used for painting and for the tooltip's hit test. The value computed is its
// left edge, found by taking off each column to its right and then its own width. Empty in a
// compact row, which has no such column.
QRectF FilaProducto::rectCategoria() const {
    if (_compacto)
        return {};
    const double derecha = width() - pxf(colp::kDer) - pxf(colp::kStock) - pxf(colp::kPrecio) -
                           pxf(colp::kUnidad) - pxf(colp::kHueco) - pxf(colp::kCategoria);
    return QRectF(derecha, 0, pxf(colp::kCategoria), height());
}

void FilaProducto::paintEvent(QPaintEvent*) {
    // A row only moves while the list glides, and the whole list repaints at every step: the texts are laid out
    // once into an image of the row, and each later paint copies it, until the row changes size, selection,
    // colours or scale.
    const bool elegido = _producto && _seleccionado && _seleccionado(_producto->id);
    const qreal dpr = devicePixelRatioF();
    const Escala& escala = Escala::instancia();
    // Holds what the image depends on besides the product. Anything new that pintar() comes to
    // read must be added, or the row would go on showing an old image.
    const ClaveImagen clave{size(), dpr, elegido, Colores::marcaSuave().rgba(), escala.valor(), escala.texto()};
    if (_imagen.isNull() || !(clave == _claveImagen)) {
        // Sized in device pixels to stay sharp: a row of 800 by 64 at a ratio of 1.5 gets 1200 by
        // 96. Setting the ratio on the image lets pintar() go on using the row's own coordinates.
        _imagen = QPixmap(size() * dpr);
        _imagen.setDevicePixelRatio(dpr);
        // A new pixmap has undefined contents, so it must be cleared before painting.
        _imagen.fill(Qt::transparent);
        QPainter q(&_imagen);
        pintar(q, elegido);
        _claveImagen = clave;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, _imagen);
}

void FilaProducto::pintar(QPainter& p, bool elegido) const {
    p.setRenderHint(QPainter::Antialiasing);
    if (elegido)
        p.fillRect(rect(), Colores::marcaSuave());
    p.fillRect(QRect(0, height() - 1, width(), 1), kReglaFila);
    if (!_producto)
        return;
    const Producto& pr = *_producto;
    const double h = height();
    // Code.
    p.setPen(colores::secundario);
    const QFont fc = fuente(15);
    const QString codigo =
        QFontMetricsF(fc).elidedText(textoCodigo(), Qt::ElideRight, pxf(colp::kCodigo) - pxf(8));
    cifras::dibujar(p, QRectF(pxf(colp::kIzq), 0, pxf(colp::kCodigo) - pxf(8), h),
                    Qt::AlignLeft | Qt::AlignVCenter, codigo, fc);
    // Name and the grey line.
    const double xNombre = pxf(colp::kIzq + colp::kCodigo + colp::kFoto);
    double derecha = width() - pxf(colp::kDer) - pxf(colp::kStock) - pxf(colp::kPrecio) - pxf(colp::kHueco);
    // In the wide table the name ends one gap before the category's left edge, the same position
    // rectCategoria() computes.
    if (!_compacto)
        derecha -= pxf(colp::kCategoria) + pxf(colp::kUnidad) + pxf(colp::kHueco);
    const double anchoNombre = std::max(0.0, derecha - xNombre);
    const QString linea = lineaBajoNombre();
    const QFont fn = fuente(16, QFont::DemiBold);
    const QFont fl = fuente(14);
    // A disabled product in the wide table keeps its name to one line, as "Desactivado" goes below
    // it.
    const int lineasNombre = (pr.activo || _compacto) ? 2 : 1;
    if (linea.isEmpty()) {
        p.setPen(colores::texto);
        inventario::dibujarLineas(p, QRectF(xNombre, 0, anchoNombre, h), pr.nombre, fn, lineasNombre, Qt::AlignLeft);
    } else {
        const QFontMetricsF mn(fn), ml(fl);
        // How many name lines fit over the grey line.
        QTextLayout capa(pr.nombre, fn);
        capa.beginLayout();
        int usadas = 0;
        // Counts the lines the name needs at this width, up to the limit. Each line must be given
        // its width before the next is created, since that decides where the text breaks.
        for (QTextLine l = capa.createLine(); l.isValid() && usadas < lineasNombre; l = capa.createLine()) {
            l.setLineWidth(anchoNombre);
            ++usadas;
        }
        capa.endLayout();
        // Keeps the height of one line even if the name produced none.
        usadas = std::max(1, usadas);
        // The name and the grey line are centred together: two name lines of 20 and a grey line of
        // 17 make 57, so in a row 72 high they start at 7.5.
        const double alto = usadas * mn.lineSpacing() + ml.lineSpacing();
        const double y = (h - alto) / 2;
        p.setPen(colores::texto);
        inventario::dibujarLineas(p, QRectF(xNombre, y, anchoNombre, usadas * mn.lineSpacing()), pr.nombre,
                                  fn, usadas, Qt::AlignLeft);
        p.setPen(colores::secundario);
        p.setFont(fl);
        p.drawText(QRectF(xNombre, y + usadas * mn.lineSpacing(), anchoNombre, ml.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, ml.elidedText(linea, Qt::ElideRight, anchoNombre));
    }
    // Category and unit (wide only).
    if (!_compacto) {
        const QRectF rc = rectCategoria();
        p.setPen(colores::texto);
        inventario::dibujarLineas(p, rc.adjusted(0, 0, -pxf(4), 0), pr.categoria, fuente(15), 2, Qt::AlignLeft);
        // The unit starts one gap after the category and ends where the price column begins.
        const QRectF ru(rc.right() + pxf(colp::kHueco), 0, pxf(colp::kUnidad), h);
        inventario::dibujarLineas(p, ru.adjusted(0, 0, -pxf(4), 0), pr.unidad.nombre, fuente(15), 2, Qt::AlignLeft);
    }
    // Price.
    p.setPen(colores::texto);
    const QRectF rp(width() - pxf(colp::kDer) - pxf(colp::kStock) - pxf(colp::kPrecio), 0, pxf(colp::kPrecio),
                    h);
    // A price of twelve digits gets smaller figures, never an ellipsis: a cut price would read as another one.
    const QString precio = dinero::formatearPesos(pr.precio);
    QFont fp = fuente(16, QFont::DemiBold);
    // Goes down one pixel at a time to a floor of 6, where the loop stops even if the price is
    // still too wide.
    while (fp.pixelSize() > 6 && cifras::ancho(fp, precio) > rp.width())
        fp.setPixelSize(fp.pixelSize() - 1);
    cifras::dibujar(p, rp, Qt::AlignRight | Qt::AlignVCenter, precio, fp);
}

void FilaProducto::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _producto && _accion) {
        // The callback may rebuild the table and destroy this row, so the id and the callback are
        // copied first and nothing of the row is used afterwards.
        const QString id = _producto->id;
        auto accion = _accion;
        accion(id);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

bool FilaProducto::event(QEvent* e) {
    // Compact rows skip this and get the default handling, as they have no category column to
    // point at.
    if (e->type() == QEvent::ToolTip && _producto && !_compacto) {
        auto* ayuda = static_cast<QHelpEvent*>(e);
        // Long category names carry the whole name in a tooltip.
        if (_producto->categoria.size() >= 21 && rectCategoria().contains(ayuda->pos())) {
            QToolTip::showText(ayuda->globalPos(), _producto->categoria, this);
            return true;
        }
        // Away from a long category, any tip still showing is removed. Ignoring the event lets Qt
        // offer it to the parent widget, and returning true skips the default handling.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}


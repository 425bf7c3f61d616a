// The inventory's product table: the stock cell, the product row (painted, with its own layout), the
// column titles and the long list holding the rows; and the text drawing helpers the catalogue view shares.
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

#include <QApplication>
#include <QCoroFuture>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Drawn by the stock cell when nothing is left; low stock takes iconos::alerta instead, so the two
// differ in shape as well as in colour.
constexpr Icono kErrorLleno{0xe000, "error"};

const QColor kReglaFila{0xFFE6E9EDu};

// Column widths of the product table (logical pixels). The price column holds a price of twelve digits
// ("$999.999.999.999") at its full size.
constexpr double kIzq = 20, kDer = 36, kCodigo = 140, kFoto = 58, kCategoria = 180, kUnidad = 90, kPrecio = 150,
                 kStock = 150, kHueco = 16;
// The least room left for a product's name in a compact row.
constexpr double kNombreMinimo = 160;
}  // namespace

namespace inventario {
// Wraps the text into at most `lineas` lines and draws them as one block, centred in the height of
// `r`. `lineas` must be 1 or more: with 0 the test for the last line never holds and the text
// would run on without a limit. The font is set here, while the pen is the caller's.
void dibujarLineas(QPainter& p, const QRectF& r, const QString& t, const QFont& f, int lineas, Qt::Alignment h) {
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
        // The last line allowed takes all the text left, not just what wrapped into it, so that
        // the ellipsis appears when something is cut; a rest that fits comes back whole. With
        // `lineas` at 2 this happens once one part is stored. simplified() turns line breaks into
        // spaces, which keeps the rest on one line.
        if (partes.size() == lineas - 1) {
            const QString resto = t.mid(l.textStart());
            const QString corto = m.elidedText(resto.simplified(), Qt::ElideRight, r.width());
            partes << corto;
            break;
        }
        partes << t.mid(l.textStart(), l.textLength()).trimmed();
    }
    capa.endLayout();
    // Two lines of 20 in a height of 60 leave 20 over, so the first starts 10 below the top.
    const double alto = partes.size() * m.lineSpacing();
    double y = r.top() + (r.height() - alto) / 2;
    p.setFont(f);
    for (const QString& parte : partes) {
        p.drawText(QRectF(r.left(), y, r.width(), m.lineSpacing()), h | Qt::AlignVCenter, parte);
        y += m.lineSpacing();
    }
}

// Counts the lines the text takes at this width, with the wrap mode of dibujarLineas, and stops at
// `maximo`: a text of five lines with a maximum of 2 gives 2. The result is at least 1, even when
// `maximo` is 0.
int lineas(const QString& t, const QFont& f, double ancho, int maximo) {
    QTextLayout capa(t, f);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(op);
    capa.beginLayout();
    int n = 0;
    for (QTextLine l = capa.createLine(); l.isValid() && n < maximo; l = capa.createLine()) {
        // The width must be set before the next createLine, since a line starts where the one
        // before it ended.
        l.setLineWidth(ancho);
        ++n;
    }
    capa.endLayout();
    return std::max(1, n);
}
}  // namespace inventario

// ------------------------------------------------------------------------------------------------ CeldaStock
CeldaStock::CeldaStock(QWidget* padre) : QWidget(padre) { setObjectName(QStringLiteral("celdaStock")); }

// The order of the tests matters: a product with stock 0 and minimum 0 meets both conditions and
// counts as out of stock, as does a negative stock. Reaching the minimum is already low: 2000
// against a minimum of 2000 gives stockBajo, 2001 gives suficiente.
CeldaStock::Estado CeldaStock::estadoDe(const Producto& p) {
    if (p.stockMilesimas <= 0)
        return Estado::sinStock;
    if (p.stockMilesimas <= p.stockMinimoMilesimas)
        return Estado::stockBajo;
    return Estado::suficiente;
}

// Keeps the state and the finished text, not the product, so a changed stock needs another call.
// The empty tooltip clears the one an earlier call may have left.
void CeldaStock::poner(const Producto& p) {
    _estado = estadoDe(p);
    _texto = dinero::formatearCantidadUnidad(p.stockMilesimas, p.unidad);
    if (_estado == Estado::suficiente)
        setToolTip(QString());
    else
        setToolTip((_estado == Estado::sinStock ? QStringLiteral("Sin stock") : QStringLiteral("Stock bajo")) +
                   QStringLiteral(" · mínimo ") + dinero::formatearCantidadUnidad(p.stockMinimoMilesimas, p.unidad));
    update();
}

void CeldaStock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = _estado == Estado::sinStock    ? colores::peligro
                         : _estado == Estado::stockBajo ? colores::alertaTexto
                                                        : colores::texto;
    const QFont f = fuente(16, _estado == Estado::suficiente ? QFont::Normal : QFont::Bold);
    // A little room at the left keeps a long stock apart from a twelve-digit price beside it.
    const double anchoTexto = std::min<double>(cifras::ancho(f, _texto), std::max(0.0, width() - pxf(8)));
    p.setPen(color);
    cifras::dibujar(p, QRectF(width() - anchoTexto, 0, anchoTexto, height()), Qt::AlignRight | Qt::AlignVCenter, _texto,
                    f);
    if (_estado != Estado::suficiente) {
        const double lado = pxf(18);
        // The icon stands to the left of the figures and moves with their width. At scale 1, in a
        // cell 150 wide with a text of 60, the text starts at 90 and the icon takes 66 to 84.
        iconos::dibujar(p, QRectF(width() - anchoTexto - pxf(6) - lado, (height() - lado) / 2, lado, lado),
                        _estado == Estado::sinStock ? kErrorLleno : iconos::alerta, color);
    }
}

// ----------------------------------------------------------------------------------------------- FilaProducto
FilaProducto::FilaProducto(std::optional<Producto> producto, bool compacto,
                             std::function<bool(const QString&)> seleccionado, std::function<void(const QString&)> accion,
                             QWidget* padre)
    : QWidget(padre), _producto(std::move(producto)), _compacto(compacto), _seleccionado(std::move(seleccionado)),
      _accion(std::move(accion)) {
    // The row does not fill its whole background, so Qt must go on painting what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A row without a product gets no icon and no stock cell. The methods that place or read them
    // test _producto first, and a new one must do the same.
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

// A barcode that is present but empty counts as none, and the sku is shown in its place.
QString FilaProducto::textoCodigo() const {
    if (!_producto)
        return {};
    return _producto->codigoBarras && !_producto->codigoBarras->isEmpty() ? *_producto->codigoBarras : _producto->sku;
}

// Empty for an active product in a wide row, where unit and category have their own columns. A
// wide inactive row gives "Desactivado"; a compact one joins all that applies, such as
// "Desactivado · Por kilo · Bebidas".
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

// The two child widgets are placed by hand with the constants that pintar and the column titles
// use, so a column changed in one place must be changed in all three. The icon starts at 20 + 140
// = 160 and the name at 218, which leaves 14 between them.
void FilaProducto::resizeEvent(QResizeEvent*) {
    if (!_producto)
        return;
    const int lado = px(44);
    _icono->setGeometry(px(kIzq + kCodigo), (height() - lado) / 2, lado, lado);
    _stock->setGeometry(width() - px(kDer) - px(kStock), 0, px(kStock), height());
}

// Worked out from the right edge. In a row 1200 wide at scale 1 the left side is 1200 - 36 - 150 -
// 150 - 90 - 16 - 180 = 578. The tooltip uses the same rectangle, and the empty one of a compact
// row contains no point.
QRectF FilaProducto::rectCategoria() const {
    if (_compacto)
        return {};
    const double derecha = width() - pxf(kDer) - pxf(kStock) - pxf(kPrecio) - pxf(kUnidad) - pxf(kHueco) - pxf(kCategoria);
    return QRectF(derecha, 0, pxf(kCategoria), height());
}

void FilaProducto::paintEvent(QPaintEvent*) {
    // A row only moves while the list glides, and the whole list repaints at every step: the texts are laid out
    // once into an image of the row, and each later paint copies it, until the row changes size, selection,
    // colours or scale.
    const bool elegido = _producto && _seleccionado && _seleccionado(_producto->id);
    const qreal dpr = devicePixelRatioF();
    const Escala& escala = Escala::instancia();
    // Whatever can change the look of a row while it lives has to be in this key, or the row goes
    // on showing its old image. The product is not in it: other data reaches the screen through
    // new rows.
    const ClaveImagen clave{size(), dpr, elegido, Colores::marcaSuave().rgba(), escala.valor(), escala.texto()};
    if (_imagen.isNull() || !(clave == _claveImagen)) {
        // The image has the screen's real pixels, and the ratio set on it lets pintar work in the
        // same logical coordinates as the widget.
        _imagen = QPixmap(size() * dpr);
        _imagen.setDevicePixelRatio(dpr);
        // A new QPixmap starts with undefined contents, and pintar leaves much of the row
        // untouched.
        _imagen.fill(Qt::transparent);
        QPainter q(&_imagen);
        pintar(q, elegido);
        _claveImagen = clave;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, _imagen);
}

// Draws the texts of the row, but neither the icon nor the stock, which are child widgets. The
// selection's colour goes first, so that the line at the foot stays visible over it. Without a
// product the row ends there.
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
    const QString codigo = QFontMetricsF(fc).elidedText(textoCodigo(), Qt::ElideRight, pxf(kCodigo) - pxf(8));
    cifras::dibujar(p, QRectF(pxf(kIzq), 0, pxf(kCodigo) - pxf(8), h), Qt::AlignLeft | Qt::AlignVCenter, codigo, fc);
    // Name and the grey line.
    const double xNombre = pxf(kIzq + kCodigo + kFoto);
    // The right end of the name. At scale 1 a compact row 800 wide gives 800 - 36 - 150 - 150 - 16
    // = 448, so the name has 230 from 218 on. A wide one of 1200 gives 848 - 286 = 562, a gap of
    // 16 before the category at 578.
    double derecha = width() - pxf(kDer) - pxf(kStock) - pxf(kPrecio) - pxf(kHueco);
    if (!_compacto)
        derecha -= pxf(kCategoria) + pxf(kUnidad) + pxf(kHueco);
    const double anchoNombre = std::max(0.0, derecha - xNombre);
    const QString linea = lineaBajoNombre();
    const QFont fn = fuente(16, QFont::DemiBold);
    const QFont fl = fuente(14);
    // A wide row is 60 high and an inactive product needs part of that for its grey line, so the
    // name gets one line; a compact row, 76 high, holds two and the grey line.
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
        for (QTextLine l = capa.createLine(); l.isValid() && usadas < lineasNombre; l = capa.createLine()) {
            l.setLineWidth(anchoNombre);
            ++usadas;
        }
        capa.endLayout();
        usadas = std::max(1, usadas);
        // Name and grey line are centred as one block by the lines really used, so a short name
        // has no empty line under it. With lines of 20 and 18 in a row of 76, two name lines make
        // 58 and start at 9.
        const double alto = usadas * mn.lineSpacing() + ml.lineSpacing();
        const double y = (h - alto) / 2;
        p.setPen(colores::texto);
        inventario::dibujarLineas(p, QRectF(xNombre, y, anchoNombre, usadas * mn.lineSpacing()), pr.nombre, fn, usadas, Qt::AlignLeft);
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
        const QRectF ru(rc.right() + pxf(kHueco), 0, pxf(kUnidad), h);
        inventario::dibujarLineas(p, ru.adjusted(0, 0, -pxf(4), 0), pr.unidad.nombre, fuente(15), 2, Qt::AlignLeft);
    }
    // Price.
    p.setPen(colores::texto);
    const QRectF rp(width() - pxf(kDer) - pxf(kStock) - pxf(kPrecio), 0, pxf(kPrecio), h);
    // A price of twelve digits gets smaller figures, never an ellipsis: a cut price would read as another one.
    const QString precio = dinero::formatearPesos(pr.precio);
    QFont fp = fuente(16, QFont::DemiBold);
    // Goes down one pixel at a time until the price fits its column, and stops at 6 even if it
    // still does not. It relies on a font sized in pixels, since QFont reports -1 for one sized in
    // points.
    while (fp.pixelSize() > 6 && cifras::ancho(fp, precio) > rp.width())
        fp.setPixelSize(fp.pixelSize() - 1);
    cifras::dibujar(p, rp, Qt::AlignRight | Qt::AlignVCenter, precio, fp);
}

// Acts on the release, and only inside the row, so dragging out of it before letting go cancels
// the click. The id and the action are copied first because the action may lead to the list being
// rebuilt and this row going away; nothing of the row is touched after the call.
void FilaProducto::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _producto && _accion) {
        const QString id = _producto->id;
        auto accion = _accion;
        accion(id);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

bool FilaProducto::event(QEvent* e) {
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

// --------------------------------------------------------------------------------------------- TablaProductos
namespace {
// The titles over the list. They are placed from the right edge with the same constants as the
// rows, and in compact mode the unit and category titles go, as their columns do.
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
        // The shape reaches one radius below the widget, so its lower corners fall outside and
        // only the upper ones look round.
        forma.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        p.fillPath(forma, colores::neutro);
        p.fillRect(QRect(0, height() - 1, width(), 1), colores::borde);
        const QFont f = fuente(15, QFont::Bold);
        p.setFont(f);
        p.setPen(colores::texto);
        const double h = height();
        const double x = pxf(kIzq);
        p.drawText(QRectF(x, 0, pxf(kCodigo), h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Código"));
        // Taking off the scrollbar's width gives the right edge of the rows: a header of 1210 with
        // a bar of 10 places its titles like a row of 1200.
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

// Compares the width without the scale: 1320 pixels at a scale of 1.25 are 1056 and give compact
// rows, while at 1.2 they are exactly 1100 and stay wide.
bool compactoPara(const QWidget* w) { return w->width() / Escala::instancia().valor() < 1100; }
}  // namespace

TablaProductos::TablaProductos(std::shared_ptr<ListaProductos> productos, std::optional<QString> seleccionado,
                                 std::function<void(const QString&)> accion, QWidget* padre)
    : QWidget(padre), _productos(std::move(productos)), _seleccionado(std::move(seleccionado)),
      _accion(std::move(accion)) {
    setObjectName(QStringLiteral("tablaProductos"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // Before a layout has placed the table its width is just Qt's default, so this is a first
    // guess; resizeEvent corrects it and rebuilds the list if the mode differs.
    _compacto = compactoPara(this);
    auto* cabecera = new CabeceraProductos(_compacto);
    // Asked at each paint of the header, so it follows the list in use. The header is made before
    // the list, hence the test for null.
    cabecera->reserva = [this] { return _lista ? _lista->width() - _lista->vista()->width() : 0; };
    _cabecera = cabecera;
    columna->addWidget(_cabecera);
    construirLista();
}

// The columns of a compact row with the shortest name: 20 + 140 + 58 + 160 + 16 + 150 + 150 + 36 =
// 730, in logical pixels, which the caller has to scale.
double TablaProductos::anchoMinimo() { return kIzq + kCodigo + kFoto + kNombreMinimo + kHueco + kPrecio + kStock + kDer; }

// Makes the list for the current mode and, when there was one before, takes over its position,
// last press and focus. It runs from the constructor and each time resizeEvent changes the mode.
void TablaProductos::construirLista() {
    // The new rows have another height: the row under the pointer's last press stays under the pointer (a click
    // that opened the side panel must find its product where it was), and the list keeps the keyboard focus.
    double offset = 0, toque = 0, extension = 0, arriba = 0;
    bool teniaFoco = false;
    ListaLarga* anterior = _lista;
    if (anterior) {
        offset = anterior->desplazamiento();
        toque = anterior->ultimoToque();
        extension = anterior->extension();
        arriba = anterior->y();
        QWidget* foco = QApplication::focusWidget();
        teniaFoco = foco && (foco == anterior || anterior->isAncestorOf(foco));
    }
    // The list may ask for a row when the table is already gone, so the lambdas go through this
    // guarded pointer. The mode is copied instead, so that rows match the height their own list
    // was made with.
    QPointer<TablaProductos> yo(this);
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
        // The row gets ways to ask the table, not copies of the selection or the action, so a row
        // built earlier sees the current ones.
        return new FilaProducto(
            std::move(p), compacto,
            [yo](const QString& id) { return yo && yo->_seleccionado == id; },
            [yo](const QString& id) {
                if (yo && yo->_accion)
                    yo->_accion(id);
            });
    });
    _lista->setObjectName(QStringLiteral("listaProductos"));
    static_cast<QVBoxLayout*>(layout())->addWidget(_lista, 1);
    if (anterior) {
        // The old list leaves the layout before it is activated, so the new one gets the whole
        // space under the header and its y() is the final one.
        layout()->removeWidget(anterior);
        // The new list's top, which a header of another height moves. Shown first: a layout gives no place to a
        // hidden widget, and one added to a shown table stays hidden until the queued events run (its top would
        // read 0 and the row under the pointer move by the header's height).
        _lista->show();
        layout()->activate();
        // `y` is the same point of the table measured from the new list's top. With 100 rows going
        // from 60 to 76 high, an offset of 600 and a press at 120 point to 720 of 6000, the start
        // of row 12; that is 912 of 7600, so the new offset is 912 - 120 = 792 and row 12 stays
        // under the pointer.
        const double y = toque + arriba - _lista->y();
        const double nueva = extension > 0 ? (offset + toque) / extension * _lista->extension() - y : offset;
        // Stored in the new list as well, so that the next change of mode can start from the same
        // point.
        _lista->ponerUltimoToque(y);
        if (nueva > 0)
            _lista->saltarA(nueva);
        // Handed over before the old list hides, which would pass the focus on to whatever comes next.
        if (teniaFoco && isVisible())
            _lista->setFocus(Qt::OtherFocusReason);
        anterior->hide();
        // Not deleted at once: this can run while a click on one of the old list's rows is still
        // being handled.
        anterior->deleteLater();
    }
}

// The new products must be in place before the count is set, because the rows built by that call
// read them through _productos. The selected id is kept, even if the new products do not include
// it.
void TablaProductos::ponerProductos(std::shared_ptr<ListaProductos> productos) {
    _productos = std::move(productos);
    _lista->ponerCantidad(static_cast<int>(_productos->length()));  // builds the rows in view again
}

void TablaProductos::ponerSeleccionado(std::optional<QString> id) {
    if (id == _seleccionado)
        return;
    _seleccionado = std::move(id);
    // Repainting is enough, as a row asks for its selection at each paint and renews its image
    // when the answer changes. Rows not built yet will ask when they are first painted.
    for (int i : _lista->filasConstruidas())
        if (QWidget* f = _lista->fila(i))
            f->update();
}

void TablaProductos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool c = compactoPara(this);
    // The list is rebuilt only when the width crosses the limit; other changes of size are left to
    // the layout.
    if (c == _compacto)
        return;
    _compacto = c;
    static_cast<CabeceraProductos*>(_cabecera)->ponerCompacto(c);
    construirLista();
}

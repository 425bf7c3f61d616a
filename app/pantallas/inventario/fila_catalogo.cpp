/*
 * Draws one catalogue row by hand: the check box, name, grey line and price are painted, while the
 * picture, the optional pill and the two buttons are child widgets placed on resize. The mark is
 * not stored here but asked of a callback at each paint, so whoever changes it must call
 * actualizar() to refresh the accessible text and repaint. Painting, resizing and the two width
 * helpers repeat the same offsets, so a change to one column has to be made in all of them. A row
 * already in the inventory has no check box and does not react to a tap.
 */
#include "pantallas/inventario/fila_catalogo.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/inventario_comun.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/iconos.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr Icono kCajaMarcada{0xe834, "check_box"};
constexpr Icono kCajaVacia{0xe835, "check_box_outline_blank"};
constexpr Icono kPapeleraCatalogo{0xe92e, "delete_outline"};

const QColor kReglaFilaCatalogo{0xFFE6E9EDu};
}  // namespace

FilaCatalogo::FilaCatalogo(ItemCatalogo item, bool yaLoTiene, std::function<bool(const QString&)> marcado,
                             std::function<void(const ItemCatalogo&)> alTocar,
                             std::function<void(const ItemCatalogo&)> alModificar,
                             std::function<void(const ItemCatalogo&)> alEliminar, QWidget* padre)
    : QWidget(padre), _item(std::move(item)), _yaLoTiene(yaLoTiene), _marcado(std::move(marcado)),
      _alTocar(std::move(alTocar)) {
    setObjectName(QStringLiteral("item_") + _item.codigo);
    setProperty("recorta", true);  // the name: at most two lines, then an ellipsis
    if (!_yaLoTiene)
        setCursor(Qt::PointingHandCursor);
    _icono = new IconoProducto(_item.nombre, _item.categoria, std::nullopt, 48, this);
    // The pill stands where the price would be. The layout and paint methods test this pointer,
    // not _yaLoTiene, to choose between the two.
    if (_yaLoTiene)
        _pildora = Etiqueta::neutra(this);
    _modificar = iconos::boton(iconos::lapiz, colores::secundario, QStringLiteral("Modificar"));
    _modificar->setObjectName(QStringLiteral("modificar"));
    _modificar->setParent(this);
    _eliminar = iconos::boton(kPapeleraCatalogo, colores::peligro, QStringLiteral("Eliminar del catálogo"));
    _eliminar->setObjectName(QStringLiteral("eliminar"));
    _eliminar->setParent(this);
    // Both button handlers capture their own copy of the item and of the callback, so neither
    // reads a member of the row. An empty callback makes the button do nothing.
    const ItemCatalogo copia = _item;
    errores::conectar(_modificar, &QToolButton::clicked, this, [alModificar, copia] {
        if (alModificar)
            alModificar(copia);
    });
    errores::conectar(_eliminar, &QToolButton::clicked, this, [alEliminar, copia] {
        if (alEliminar)
            alEliminar(copia);
    });
    actualizar();
}

// An owned product is never marked, whatever the callback would say, and a missing callback counts
// as unmarked.
bool FilaCatalogo::marcado() const { return !_yaLoTiene && _marcado && _marcado(_item.codigo); }

// Puts the name, price, unit and state into the accessible text, since painted text is invisible
// to a screen reader, then asks for a repaint that reads the mark again.
void FilaCatalogo::actualizar() {
    QString nombre = _item.nombre + QStringLiteral(", ") + dinero::formatearPesos(_item.precio) +
                     QStringLiteral(" por ") + _item.unidad.nombre;
    if (_yaLoTiene)
        nombre += QStringLiteral(", ya está en tu inventario");
    else if (marcado())
        nombre += QStringLiteral(", marcado");
    setAccessibleName(nombre);
    setAccessibleDescription(marcado() ? QStringLiteral("seleccionado") : QString());
    update();
}

namespace {
// The least width of a catalogue row's name beside its price; a narrower row puts the price under the name.
constexpr double kNombreMinimoCatalogo = 160;
}  // namespace

QString FilaCatalogo::textoPrecio() const {
    return dinero::formatearPesos(_item.precio) + QStringLiteral(" / ") + _item.unidad.abreviatura;
}

// Works out the room the name would have with the price at its right. At scale 1 the name starts
// at 126; with a row 420 wide and a price 80 wide it would end at 420 - 24 - 88 - 8 - 80 - 12 =
// 208, leaving 82, which is under 160, so the price goes below. A row with a pill shows no price
// and answers false.
bool FilaCatalogo::precioBajoNombre() const {
    if (_pildora)
        return false;
    const double x = pxf(16 + 40 + 8 + 48 + 14);
    const double conPrecio = width() - pxf(24) - pxf(44) * 2 - pxf(8) -
                             cifras::ancho(fuente(16, QFont::DemiBold), textoPrecio()) - pxf(12);
    return conPrecio - x < pxf(kNombreMinimoCatalogo);
}

double FilaCatalogo::derechaTexto() const {
    // Right edge of the name column: everything after it is laid out from the right.
    const double botones = pxf(44) * 2;
    // Adds up what stands to the right of the name: margin, buttons and gap, then the pill or the
    // price. A price that goes under the name takes no width here, which gives the name that room
    // back.
    double ancho = pxf(24) + botones + pxf(8);
    if (_pildora)
        ancho += _pildora->sizeHint().width() + px(12);
    else if (!precioBajoNombre())
        ancho += cifras::ancho(fuente(16, QFont::DemiBold), textoPrecio());
    return width() - ancho - pxf(12);
}

void FilaCatalogo::resizeEvent(QResizeEvent*) {
    const int h = height();
    // Places the children from the right edge inwards, with x as the right edge of the next one.
    // The order matches the sums in derechaTexto().
    int x = width() - px(24);
    const int b = px(44);
    _eliminar->setGeometry(x - b, (h - b) / 2, b, b);
    x -= b;
    _modificar->setGeometry(x - b, (h - b) / 2, b, b);
    x -= b + px(8);
    if (_pildora) {
        // The extra 12 widens the pill beyond its size hint; derechaTexto() reserves the same
        // amount, so the name stops short of it.
        const QSize s = _pildora->sizeHint() + QSize(px(12), 0);
        _pildora->setGeometry(x - s.width(), (h - s.height()) / 2, s.width(), s.height());
    }
    const int lado = px(48);
    _icono->setGeometry(px(16) + px(40) + px(8), (h - lado) / 2, lado, lado);
}

void FilaCatalogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool m = marcado();
    if (m)
        p.fillRect(rect(), Colores::marcaSuave());
    p.fillRect(QRect(0, height() - 1, width(), 1), kReglaFilaCatalogo);
    const double h = height();
    if (!_yaLoTiene) {
        const double lado = pxf(28);
        iconos::dibujar(p, QRectF(pxf(16) + (pxf(40) - lado) / 2, (h - lado) / 2, lado, lado),
                        m ? kCajaMarcada : kCajaVacia, m ? Colores::marca() : colores::secundario);
    }
    const double x = pxf(16 + 40 + 8 + 48 + 14);
    const double derecha = derechaTexto();
    // A row narrower than its fixed columns would give a negative width, so it is held at zero.
    const double ancho = std::max(0.0, derecha - x);
    const QFont fn = fuente(16, QFont::DemiBold), fl = fuente(14);
    const QFontMetricsF mn(fn), ml(fl);
    // The name on at most two lines, over the grey line.
    const int lineas = inventario::lineas(_item.nombre, fn, ancho, 2);
    const bool precioAbajo = precioBajoNombre();
    // The name and the line under it are centred as one block. That second line is measured in the
    // name's font when it holds the price, and in the smaller grey font otherwise.
    const double alto = lineas * mn.lineSpacing() + (precioAbajo ? mn : ml).lineSpacing();
    double y = (h - alto) / 2;
    p.setPen(colores::texto);
    inventario::dibujarLineas(p, QRectF(x, y, ancho, lineas * mn.lineSpacing()), _item.nombre, fn, lineas,
                               Qt::AlignLeft);
    y += lineas * mn.lineSpacing();
    if (precioAbajo) {
        // A narrow row (a large zoom on a small screen): the price takes the grey line's place under the name,
        // in smaller figures when even the whole width is not enough, and the name keeps its room.
        QFont fp = fuente(16, QFont::DemiBold);
        // Shrinks one pixel at a time and stops at 6, so the loop ends even when the price still
        // does not fit.
        while (fp.pixelSize() > 6 && cifras::ancho(fp, textoPrecio()) > ancho)
            fp.setPixelSize(fp.pixelSize() - 1);
        p.setPen(colores::texto);
        cifras::dibujar(p, QRectF(x, y, ancho, mn.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, textoPrecio(), fp);
        // The price has taken the grey line's place, so neither that line nor the price at the
        // right may be drawn.
        return;
    }
    p.setPen(colores::secundario);
    p.setFont(fl);
    p.drawText(QRectF(x, y, ancho, ml.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               ml.elidedText(_item.categoria + QStringLiteral(" · se vende por ") + _item.unidad.nombre.toLower(),
                             Qt::ElideRight, ancho));
    if (!_pildora) {
        const QString precio = textoPrecio();
        const double ap = cifras::ancho(fuente(16, QFont::DemiBold), precio);
        p.setPen(colores::texto);
        // derechaTexto() already took off this gap of 12, so adding it back gives the left edge of
        // the space reserved for the price.
        cifras::dibujar(p, QRectF(derecha + pxf(12), 0, ap, h), Qt::AlignLeft | Qt::AlignVCenter, precio,
                        fuente(16, QFont::DemiBold));
    }
}

void FilaCatalogo::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && !_yaLoTiene && _alTocar) {
        // Works on local copies because the callback may rebuild the list and destroy this row
        // while it runs. Nothing of the row may be touched after the call.
        auto tocar = _alTocar;
        const ItemCatalogo item = _item;
        tocar(item);
        return;
    }
    QWidget::mouseReleaseEvent(e);
}


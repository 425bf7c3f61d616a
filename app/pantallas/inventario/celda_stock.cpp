/*
 * Draws a product's stock as right-aligned text, with a warning icon and bold coloured type when
 * it is low or gone. poner reduces the product to a state and a text, and paintEvent works from
 * those two alone, so poner must be called again after the stock changes.
 */
#include "pantallas/inventario/celda_stock.h"

#include "dinero.h"
#include "escala.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"

#include <QPainter>

namespace {
constexpr Icono kErrorLleno{0xe000, "error"};
}  // namespace

CeldaStock::CeldaStock(QWidget* padre) : QWidget(padre) { setObjectName(QStringLiteral("celdaStock")); }

CeldaStock::Estado CeldaStock::estadoDe(const Producto& p) {
    // Tested first so that zero or negative stock counts as out even when the minimum is 0, a case
    // the next test would also accept.
    if (p.stockMilesimas <= 0)
        return Estado::sinStock;
    // The minimum itself counts as low: with a minimum of 3000, stock of 2500 or 3000 is low and
    // 3001 is sufficient.
    if (p.stockMilesimas <= p.stockMinimoMilesimas)
        return Estado::stockBajo;
    return Estado::suficiente;
}

void CeldaStock::poner(const Producto& p) {
    _estado = estadoDe(p);
    _texto = dinero::formatearCantidadUnidad(p.stockMilesimas, p.unidad);
    // The tooltip is cleared explicitly, as a cell that showed a low product may be given a
    // well-stocked one next.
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
    // With a width of 150 and a scale of 1, the text may take at most 142. A text 60 wide starts
    // at x = 90 and ends at the right edge.
    cifras::dibujar(p, QRectF(width() - anchoTexto, 0, anchoTexto, height()), Qt::AlignRight | Qt::AlignVCenter, _texto,
                    f);
    if (_estado != Estado::suficiente) {
        const double lado = pxf(18);
        // The icon sits to the left of the text with a gap of 6: for text starting at 90 and a
        // side of 18, its left edge is 90 - 6 - 18 = 66.
        iconos::dibujar(p, QRectF(width() - anchoTexto - pxf(6) - lado, (height() - lado) / 2, lado, lado),
                        _estado == Estado::sinStock ? kErrorLleno : iconos::alerta, color);
    }
}


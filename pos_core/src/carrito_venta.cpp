// Carrito and CalculoCobro (carrito.cpp holds the identifier source).
#include "carrito.h"
#include "dinero.h"

namespace {
ErrorPos noEsta() {
    return ErrorPos(QStringLiteral("El producto no está en la venta"));
}
} // namespace

Carrito::Carrito(std::optional<QString> id_) : id(id_ ? *id_ : carrito::nuevoId()) {}

qsizetype Carrito::_indice(const QString& productoId) const {
    for (qsizetype i = 0; i < lineas.size(); ++i)
        if (lineas[i].productoId == productoId)
            return i;
    return -1;
}

// The reference points into `lineas`, so it must not be kept across an append or a removal.
LineaVenta& Carrito::_linea(const QString& productoId) {
    const qsizetype i = _indice(productoId);
    if (i < 0)
        throw noEsta();
    return lineas[i];
}

LineaVenta Carrito::agregar(const Producto& producto, qint64 cantidadMilesimas) {
    // A line of nothing (or less) would reach the payment as a sale of $0 or a negative one.
    if (cantidadMilesimas <= 0)
        throw ErrorPos(QStringLiteral("La cantidad debe ser mayor que cero."));
    const qsizetype i = _indice(producto.id);
    if (i >= 0) {
        // The existing line keeps its precioUnitario even when the product's price has changed
        // since it was added.
        LineaVenta& l = lineas[i];
        l.cantidadMilesimas = dinero::sumar(l.cantidadMilesimas, cantidadMilesimas);
        l.stockRegistrado = producto.stockMilesimas;
        return l;
    }
    LineaVenta l;
    l.productoId = producto.id;
    l.sku = producto.sku;
    l.nombre = producto.nombre;
    l.unidad = producto.unidad;
    l.precioUnitario = producto.precio;
    l.cantidadMilesimas = cantidadMilesimas;
    l.stockRegistrado = producto.stockMilesimas;
    lineas.append(l);
    return l;
}

qint64 Carrito::incrementar(const QString& productoId) {
    LineaVenta& l = _linea(productoId);
    l.cantidadMilesimas = dinero::sumar(l.cantidadMilesimas, 1000);
    return l.cantidadMilesimas;
}

bool Carrito::puedeDecrementar(const QString& productoId) const {
    const qsizetype i = _indice(productoId);
    if (i < 0)
        throw noEsta();
    return lineas[i].cantidadMilesimas > 1000;
}

// Throws for an absent product, through puedeDecrementar. At 1000 or less the line is left as it
// is.
void Carrito::decrementar(const QString& productoId) {
    if (puedeDecrementar(productoId))
        _linea(productoId).cantidadMilesimas -= 1000;
}

// For a product that is not in the sale, 0 or less does nothing, because quitar ignores an absent
// id, while a positive quantity throws.
void Carrito::fijarCantidad(const QString& productoId, qint64 milesimas) {
    if (milesimas <= 0) {
        quitar(productoId);
        return;
    }
    _linea(productoId).cantidadMilesimas = milesimas;
}

void Carrito::quitar(const QString& productoId) {
    const qsizetype i = _indice(productoId);
    if (i >= 0)
        lineas.removeAt(i);
}

qint64 Carrito::total() const {
    qint64 t = 0;
    for (const LineaVenta& l : lineas)
        t = dinero::sumar(t, l.total());
    return t;
}

// An amount received with any other payment method is dropped here, so the later methods see none.
CalculoCobro::CalculoCobro(qint64 total, MedioPago medio, bool redondear, std::optional<qint64> recibido)
    : _total(total), _medio(medio), _redondear(redondear),
      _recibido(medio == MedioPago::efectivo ? recibido : std::nullopt) {}

qint64 CalculoCobro::montoACobrar() const {
    if (_medio != MedioPago::efectivo || !_redondear)
        return _total;
    // The second modulo makes the remainder 0 to 9 for a negative total too: -3 gives 7, and the
    // result is -3 - 7 + 10 = 0. For positive totals, 1235 leaves 5 and becomes 1230, while 1236
    // leaves 6 and becomes 1240.
    const qint64 r = ((_total % 10) + 10) % 10;
    if (r == 0)
        return _total;
    return r <= 5 ? _total - r : _total - r + 10;
}

qint64 CalculoCobro::vuelto() const {
    if (_medio != MedioPago::efectivo || !_recibido)
        return 0;
    const qint64 m = montoACobrar();
    return *_recibido > m ? *_recibido - m : 0;
}

// With no amount entered yet, cash counts as 0 received, so the whole rounded amount is reported
// as missing.
qint64 CalculoCobro::faltante() const {
    if (_medio != MedioPago::efectivo)
        return 0;
    const qint64 m = montoACobrar();
    const qint64 r = _recibido.value_or(0);
    return r < m ? m - r : 0;
}

bool CalculoCobro::puedeConfirmar() const {
    if (_total <= 0)
        return false;
    if (_medio != MedioPago::efectivo)
        return true;
    // Cash is measured against the rounded amount, not the total: with rounding on, 1230 covers a
    // total of 1233, but 1236 needs 1240. An amount must have been entered, even if vuelto and
    // faltante can do without one.
    return _recibido && *_recibido >= montoACobrar();
}

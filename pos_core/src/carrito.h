#pragma once
// The sale being rung up (held in memory until parked or confirmed) and the payment calculation shared by
// the payment panel and the sale confirmation.
#include "modelos.h"

#include <QList>
#include <QString>
#include <optional>

namespace carrito {
// A new random UUID version 4 in its 36-character text form; the system's one source of identifiers.
QString nuevoId();
} // namespace carrito

class Carrito {
public:
    // A new id from carrito::nuevoId when none is given; a resumed sale passes its own.
    explicit Carrito(std::optional<QString> id = std::nullopt);

    QString id;
    QList<LineaVenta> lineas; // at most one per product id, in the order added
    std::optional<Cliente> cliente;

    // Grows the product's line (refreshing its recorded stock, keeping its price) or appends a new one.
    // Returns a copy of the line as it now is. A quantity of 0 or less is refused with ErrorPos.
    LineaVenta agregar(const Producto& producto, qint64 cantidadMilesimas = 1000);
    qint64 incrementar(const QString& productoId); // +1000; the new quantity
    bool puedeDecrementar(const QString& productoId) const;
    void decrementar(const QString& productoId);                     // -1000, never below one unit
    void fijarCantidad(const QString& productoId, qint64 milesimas); // 0 or less removes the line
    void quitar(const QString& productoId);

    qint64 total() const;
    bool vacio() const { return lineas.isEmpty(); }

private:
    qsizetype _indice(const QString& productoId) const; // -1 when absent
    LineaVenta& _linea(const QString& productoId);      // ErrorPos when absent
};

class CalculoCobro {
public:
    // `recibido` is kept only for cash.
    CalculoCobro(qint64 total, MedioPago medio, bool redondear,
                 std::optional<qint64> recibido = std::nullopt);

    qint64 total() const { return _total; }
    MedioPago medio() const { return _medio; }
    bool redondear() const { return _redondear; }
    std::optional<qint64> recibido() const { return _recibido; }

    // Cash with rounding on: to the nearest 10 (last digit 1-5 down, 6-9 up); otherwise the total.
    qint64 montoACobrar() const;
    qint64 ajusteRedondeo() const { return montoACobrar() - _total; }
    qint64 vuelto() const;
    qint64 faltante() const;
    bool puedeConfirmar() const;

private:
    qint64 _total;
    MedioPago _medio;
    bool _redondear;
    std::optional<qint64> _recibido;
};

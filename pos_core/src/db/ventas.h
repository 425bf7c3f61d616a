#pragma once
// Sales: confirming a cart with its folio, lines, payment, stock movements and outbox row in one
// transaction; parked sales; the sales history with its filter and totals; deleting a confirmed sale.
// The only writer of `ventas`, `venta_items` and `pagos`.
#include "carrito.h"
#include "db/base_local.h"
#include "db/clientes.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "modelos.h"

#include <QList>
#include <optional>
#include <variant>

class RepoVentas {
public:
    explicit RepoVentas(BaseLocal& base);

    Venta confirmar(const Carrito& carrito, MedioPago medio, std::optional<qint64> recibido, bool redondear,
                    const Usuario& actor);
    void guardarPendiente(const Carrito& carrito, const Usuario& actor);
    QList<Venta> pendientes();
    Carrito retomar(const QString& id);
    void eliminarPendiente(const QString& id);

    std::optional<Venta> detalle(const QString& id);
    // Confirmed sales without their lines, highest folio first; no limit when `limite` is none.
    QList<Venta> historial(const FiltroVentas& filtro, std::optional<qint64> limite = 1000);
    ResumenVentas resumen(const FiltroVentas& filtro);
    Venta eliminar(const QString& id, const Usuario& actor);

    qint64 ultimoFolio();
    void subirUltimoFolio(qint64 n);

private:
    // The conditions of a FiltroVentas over `ventas v JOIN pagos p`, joined with " AND ", and their arguments.
    struct Where {
        QString sql;
        QList<std::variant<qint64, QString>> argumentos;
    };
    static Where _where(const FiltroVentas& filtro);

    Venta _desdeFila(const Sentencia& fila, bool conLineas);
    QList<LineaVenta> _lineas(const QString& ventaId);
    std::optional<QString> _estado(const QString& id);
    Json _insertarItems(const QString& ventaId, const QList<LineaVenta>& lineas);
    qint64 _ultimoFolio();
    void _guardarFolio(qint64 folio);

    BaseLocal& _base;
    RepoProductos _productos;
    RepoTurnos _turnos;
    RepoClientes _clientes;
};

#pragma once
// A small shop on an in-memory database for the repository tests: a fixed clock, two people and
// products written straight into the table (so the tests depend only on the repositories they exercise).
#include "apoyo_reloj.h"
#include "carrito.h"
#include "db/base_local.h"
#include "modelos.h"

#include <QDateTime>
#include <QTimeZone>
#include <memory>

namespace tienda {
inline qint64 ms(int anio, int mes, int dia, int hora, int minuto = 0) {
    return QDateTime(QDate(anio, mes, dia), QTime(hora, minuto), QTimeZone::utc()).toMSecsSinceEpoch();
}

// 15 January 2025, 15:00 UTC (12:00 in Santiago).
inline const qint64 kAhora = ms(2025, 1, 15, 15);

struct Tienda {
    RelojFijo reloj{kAhora};
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(QStringLiteral(":memory:"));
    Usuario admin{QStringLiteral("u-admin"), QStringLiteral("Ana"), Rol::admin};
    Usuario cajero{QStringLiteral("u-caja"), QStringLiteral("Carlos"), Rol::cajero};

    Producto producto(const QString& sku, const QString& nombre, qint64 precio, qint64 stock = 10000,
                      const Unidad& unidad = Unidad::unid()) {
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = sku;
        p.nombre = nombre;
        p.unidad = unidad;
        p.precio = precio;
        p.stockMilesimas = stock;
        Sentencia s(base->db(), "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas, "
                                "stock_minimo_milesimas, activo, busqueda, creado_ms, actualizado_ms) "
                                "VALUES (?, ?, ?, 'General', ?, ?, ?, 0, 1, ?, 0, 0)");
        s.args(p.id, p.sku, p.nombre, p.unidad.codigo, p.precio, p.stockMilesimas, p.nombre.toLower()).ejecutar();
        return p;
    }

    qint64 contar(const QString& sql) {
        Sentencia s(base->db(), sql);
        s.paso();
        return s.entero(0);
    }

    qint64 stock(const Producto& p) {
        Sentencia s(base->db(), "SELECT stock_milesimas FROM productos WHERE id = ?");
        s.args(p.id);
        s.paso();
        return s.entero(0);
    }

    // The `datos` of every outbox row of a type, oldest first.
    QList<Json> datos(const QString& tipo) {
        Sentencia s(base->db(), "SELECT payload FROM sync_outbox WHERE tipo = ? ORDER BY seq");
        s.args(tipo);
        QList<Json> r;
        while (s.paso())
            r.append(Json::parse(s.texto(0).toStdString())["datos"]);
        return r;
    }
};
}  // namespace tienda

// The idle warm-up of the inventory's orders: what it reads and that it changes no list.
#include "apoyo_reloj.h"
#include "db/base_local.h"
#include "db/calentar_orden.h"
#include "db/productos.h"

#include <QTemporaryDir>
#include <functional>
#include <sqlite3.h>
#include <gtest/gtest.h>

namespace test_calentar_orden {

// The warm-up reads the count of products on sale, the name order and the lowest-price order through in
// stretches, runs of equal keys longer than a stretch included (equal names differing in case among them):
// afterwards the first lists in those orders read every page from the connection's cache. Their orders are the
// ones without the warm-up, and an index the file lacks is passed over.
TEST(ProductosCalentar, LasOrdenesQuedanEnLaCacheYSinCambios) {
    RelojFijo reloj{1736085789123};  // 2025-01-05T14:03:09.123Z
    QTemporaryDir dir;
    auto base = BaseLocal::abrir(dir.filePath("t.sqlite"));
    RepoProductos repo{*base};
    base->transaccion([&] {
        Sentencia s(base->db(), "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas, "
                                "activo, busqueda, creado_ms, actualizado_ms) VALUES (?,?,?,'',"
                                "'unidad',?,0,1,?,0,0)");
        for (int i = 0; i < 3000; ++i) {
            const QString sku = QString("C%1").arg(i, 4, 10, QChar('0'));
            const QString nombre = QString("Producto %1").arg(i % 37);
            s.args(QString("id-") + sku, sku, i % 2 ? nombre.toUpper() : nombre, qint64(i < 1800 ? 990 : 100 * (i % 23)),
                   sku.toLower());
            s.ejecutar();
            s.reiniciar();
        }
    });
    const auto filasDe = [&](OrdenProductos orden) { return repo.lista(std::nullopt, true, orden, false, "").filas(); };
    const QList<qint64> antes = filasDe(OrdenProductos::precioMenor);
    const QList<qint64> antesPorNombre = filasDe(OrdenProductos::nombre);
    const auto calentar = [&] {
        base->db()->ejecutar("PRAGMA shrink_memory;");
        PasoCalentar paso;
        int pasos = 0;
        while (!paso.fin && pasos < 10000) {
            calentarOrdenes(base->db(), paso, 50);
            ++pasos;
        }
        EXPECT_TRUE(paso.fin);
        return pasos;
    };
    // Fresh reads of the page cache while `leer` runs.
    const auto fallosAl = [&](const std::function<void()>& leer) {
        int fallos = 0, alto = 0;
        sqlite3_db_status(base->db()->raw(), SQLITE_DBSTATUS_CACHE_MISS, &fallos, &alto, 1);
        leer();
        sqlite3_db_status(base->db()->raw(), SQLITE_DBSTATUS_CACHE_MISS, &fallos, &alto, 0);
        return fallos;
    };
    // Every entry of each index once: the last stretch of each finds none left.
    EXPECT_EQ(calentar(), 3 * (3000 / 50 + 1));
    QList<qint64> despues, despuesPorNombre, enVenta, enVentaPorNombre;
    EXPECT_EQ(fallosAl([&] {
                  despues = filasDe(OrdenProductos::precioMenor);
                  despuesPorNombre = filasDe(OrdenProductos::nombre);
                  enVenta = repo.lista(std::nullopt, false, OrdenProductos::precioMenor, false, "").filas();
                  enVentaPorNombre = repo.lista(std::nullopt, false, OrdenProductos::nombre, false, "").filas();
              }),
              0);
    EXPECT_EQ(despues, antes);
    EXPECT_EQ(enVenta, antes);
    EXPECT_EQ(despuesPorNombre, antesPorNombre);
    EXPECT_EQ(enVentaPorNombre, antesPorNombre);

    // A file without the name order's index: the warm-up reads the others to their end all the same.
    base->db()->ejecutar("DROP INDEX productos_orden_nombre;");
    EXPECT_EQ(calentar(), 2 * (3000 / 50 + 1) + 1);
    EXPECT_EQ(fallosAl([&] { EXPECT_EQ(filasDe(OrdenProductos::precioMenor), antes); }), 0);
    // Nor the price order's: the list reads as before.
    base->db()->ejecutar("DROP INDEX productos_orden_precio;");
    calentar();
    EXPECT_EQ(filasDe(OrdenProductos::precioMenor), antes);
    EXPECT_EQ(filasDe(OrdenProductos::nombre), antesPorNombre);
}

}  // namespace test_calentar_orden

/*
 * Exports sales to a workbook with exportar::exportarVentas and checks, cell by cell, what
 * openpyxl reads back. The fixture keeps a database file in a temporary directory; its helper
 * writes confirmed sales with SQL and returns them as RepoVentas reads them, and the export
 * receives that same repository to look up sale lines. The sales hang from a shift inserted during
 * set-up. One test mixes confirmed, deleted and pending sales; the other exports without any
 * confirmed sale.
 */
#include "apoyo_reloj.h"
#include "apoyo_xlsx.h"
#include "db/base_local.h"
#include "db/ventas.h"
#include "excel/exportar.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_exportar_ventas {

using nlohmann::json;

namespace {

// 2025-01-05 15:04 in Santiago (UTC-3 in summer).
const qint64 kMs = QDateTime::fromString(QStringLiteral("2025-01-05T18:04:00Z"), Qt::ISODate).toMSecsSinceEpoch();

class ExportarVentas : public ::testing::Test {
protected:
    void SetUp() override {
        base = BaseLocal::abrir(dir.filePath(QStringLiteral("tarvo.db")));
        repo = std::make_unique<RepoVentas>(*base);
        base->db()->ejecutar("INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, fondo_inicial) "
                             "VALUES ('t1', 1, 'abierto', 0, 'Ana', 0)");
    }

    // A confirmed sale stored with its lines and payment, as the sales repository reads them back.
    Venta confirmada(const QString& id, qint64 folio, const std::vector<LineaVenta>& lineas, MedioPago medio,
                     std::optional<qint64> recibido, std::optional<QString> cliente) {
        // The total is added up from the lines so that sale, lines and payment agree. For v1 that
        // is 1000 x 2 kilos plus 500 x 3 units, so 3500.
        qint64 total = 0;
        for (const auto& l : lineas)
            total += l.total();
        Sentencia v(base->db(), "INSERT INTO ventas (id, folio, estado, turno_id, usuario_nombre, creada_ms, confirmada_ms, "
                                "subtotal, total, cliente_nombre) VALUES (?, ?, 'confirmada', 't1', 'Ana', ?, ?, ?, ?, ?)");
        // Created one minute before it is confirmed: the export must show 15:04, and a sheet that
        // used the creation time would show 15:03.
        v.args(id, folio, kMs - 60000, kMs, total, total, cliente);
        v.ejecutar();
        int orden = 0;
        for (const auto& l : lineas) {
            Sentencia i(base->db(), "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, "
                                    "precio_unitario, cantidad_milesimas, total_linea) VALUES (?,?,?,?,?,?,?,?,?,?)");
            // The line's id is the sale's id followed by its position, so v1 stores v10 and v11.
            i.args(id + QString::number(orden), id, orden, l.productoId, l.sku, l.nombre, l.unidad.codigo,
                   l.precioUnitario, l.cantidadMilesimas, l.total());
            i.ejecutar();
            ++orden;
        }
        // Without an amount received both columns stay NULL, and the export must then leave those
        // cells out. With 5000 received for 3500 the change is 1500.
        std::optional<qint64> vuelto;
        if (recibido)
            vuelto = *recibido - total;
        Sentencia p(base->db(), "INSERT INTO pagos (id, venta_id, medio, monto, recibido, vuelto, creado_ms) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)");
        p.args(QStringLiteral("p-") + id, id, medio.codigo(), total, recibido, vuelto, kMs);
        p.ejecutar();
        return *repo->detalle(id);
    }

    // The quantity is in thousandths of the unit: 2000 is two, 1500 is one and a half.
    static LineaVenta linea(const char* sku, Unidad u, qint64 precio, qint64 milesimas) {
        LineaVenta l;
        l.productoId = QString::fromUtf8(sku) + QStringLiteral("-id");
        l.sku = QString::fromUtf8(sku);
        l.nombre = QStringLiteral("Producto ") + QString::fromUtf8(sku);
        l.unidad = u;
        l.precioUnitario = precio;
        l.cantidadMilesimas = milesimas;
        return l;
    }

    // Members are destroyed in reverse order, so the repository and the database go before the
    // directory that holds the file.
    QTemporaryDir dir;
    std::unique_ptr<BaseLocal> base;
    std::unique_ptr<RepoVentas> repo;
};

// Keeps the order of the workbook, so comparing the result also checks the order of the sheets.
std::vector<std::string> nombres(const json& libro) {
    std::vector<std::string> r;
    for (const auto& h : libro["hojas"])
        r.push_back(h["nombre"]);
    return r;
}

}  // namespace

TEST_F(ExportarVentas, VentasDetalleYPendientes) {
    RelojFijo reloj(kMs);
    Venta a = confirmada(QStringLiteral("v1"), 7, {linea("K1", Unidad::kilo(), 1000, 2000), linea("U1", Unidad::unid(), 500, 3000)},
                         MedioPago::efectivo, 5000, QStringLiteral("Berta"));
    Venta b = confirmada(QStringLiteral("v2"), 8, {linea("U2", Unidad::unid(), 990, 1000)}, MedioPago::tarjeta,
                         std::nullopt, std::nullopt);
    // Stands for a sale that was deleted after the list was loaded: its data is still in memory
    // but its id is not in the database.
    Venta borrada = b;
    borrada.id = QStringLiteral("no-existe");
    // Emptied so that the rows of Detalle have to come from the repository. The copy made above
    // keeps its line in memory and must still give no row there.
    a.lineas.clear();
    b.lineas.clear();

    // This one is never stored, so its rows come from the object passed in. Its total is 100 x 1 +
    // 200 x 1.5 + 300 x 2 = 1000.
    Venta pendiente;
    pendiente.id = QStringLiteral("pend");
    pendiente.creadaMs = kMs;
    pendiente.usuarioNombre = QStringLiteral("Ana");
    pendiente.lineas = {linea("A", Unidad::unid(), 100, 1000), linea("B", Unidad::kilo(), 200, 1500),
                        linea("C", Unidad::unid(), 300, 2000)};
    pendiente.total = 100 + 300 + 600;

    const json libro = pruebas::leerConOpenpyxl(
        exportar::exportarVentas({a, b, borrada}, *repo, {pendiente}, QStringLiteral("Filtro: hoy")));
    ASSERT_EQ(nombres(libro), (std::vector<std::string>{"Ventas", "Detalle", "Pendientes"}));

    const json& v = libro["hojas"][0];
    EXPECT_EQ(v["estilo"]["A1"]["negrita"], true);
    EXPECT_EQ(v["estilo"]["I1"]["relleno"], "FFD9E7EA");
    EXPECT_EQ(v["celdas"]["I1"]["s"], "Cliente");
    const json& c = v["celdas"];
    // The braces build the object {"i": 7}, so the check covers the type of the cell as well as
    // its value: a folio written as text would fail.
    EXPECT_EQ(c["A2"], json({{"i", 7}}));
    EXPECT_EQ(c["B2"]["s"], "05-01-2025");
    EXPECT_EQ(c["C2"]["s"], "15:04");
    EXPECT_EQ(c["D2"]["s"], "Efectivo");
    EXPECT_EQ(c["E2"], json({{"i", 3500}}));
    EXPECT_EQ(c["F2"], json({{"i", 5000}}));
    EXPECT_EQ(c["G2"], json({{"i", 1500}}));
    EXPECT_EQ(c["H2"]["s"], "Ana");
    EXPECT_EQ(c["I2"]["s"], "Berta");
    // Row 3 is the card sale without customer: unknown values leave no cell at all, rather than a
    // zero or an empty text.
    EXPECT_FALSE(c.contains("F3"));
    EXPECT_FALSE(c.contains("G3"));
    EXPECT_FALSE(c.contains("I3"));
    // Sales fill rows 2 to 4, row 5 stays blank, and the total and the filter text follow in rows
    // 6 and 7.
    for (const char* vacia : {"A5", "B5", "C5", "D5", "E5"})
        EXPECT_FALSE(c.contains(vacia)) << vacia;
    EXPECT_EQ(c["A6"]["s"], "Total");
    EXPECT_EQ(c["D6"]["s"], "3 ventas");
    // The deleted sale still counts here, since this sheet works from the list it was given: 3500
    // + 990 + 990 = 5480.
    EXPECT_EQ(c["E6"], json({{"i", 3500 + 990 + 990}}));
    EXPECT_EQ(c["A7"]["s"], "Filtro: hoy");
    EXPECT_FALSE(c.contains("A8"));

    const json& d = libro["hojas"][1]["celdas"];
    EXPECT_EQ(d["J1"]["s"], "Total línea");
    EXPECT_EQ(d["A2"], json({{"i", 7}}));
    EXPECT_EQ(d["C2"]["s"], "Berta");
    EXPECT_EQ(d["E2"]["s"], "K1");
    // A real number that happens to be whole is stored as the plain number 2: the file has one number type.
    EXPECT_EQ(d["G2"], json({{"i", 2}}));
    EXPECT_EQ(d["H2"]["s"], "Kilo");
    EXPECT_EQ(d["J2"], json({{"i", 2000}}));
    EXPECT_EQ(d["G3"], json({{"i", 3}}));
    EXPECT_EQ(d["A4"], json({{"i", 8}}));
    EXPECT_FALSE(d.contains("C4"));
    EXPECT_FALSE(d.contains("A5")) << "a sale deleted since gives no rows";

    const json& p = libro["hojas"][2]["celdas"];
    EXPECT_EQ(p["K1"]["s"], "Total venta");
    EXPECT_EQ(p["A2"]["s"], "05-01-2025");
    EXPECT_EQ(p["B2"]["s"], "15:04");
    EXPECT_EQ(p["C2"]["s"], "Sin cliente");
    EXPECT_EQ(p["G3"], json({{"f", 1.5}}));
    // The sale's total appears once, on the first of its three rows, so the column does not count
    // it three times.
    EXPECT_EQ(p["K2"], json({{"i", 1000}}));
    EXPECT_FALSE(p.contains("K3"));
    EXPECT_FALSE(p.contains("K4"));
    EXPECT_FALSE(p.contains("A5"));
    EXPECT_EQ(p["A6"]["s"], "Total");
    EXPECT_EQ(p["C6"]["s"], "1 pendientes (aún no cobradas)");
    EXPECT_EQ(p["K6"], json({{"i", 1000}}));
}

TEST_F(ExportarVentas, SinVentasConfirmadas) {
    Venta pendiente;
    pendiente.id = QStringLiteral("pend");
    pendiente.lineas = {linea("A", Unidad::unid(), 100, 1000)};
    pendiente.total = 100;
    const json solo =
        pruebas::leerConOpenpyxl(exportar::exportarVentas({}, *repo, {pendiente}, QStringLiteral("Filtro: nada")));
    EXPECT_EQ(nombres(solo), (std::vector<std::string>{"Ventas", "Detalle", "Pendientes"}));
    const json& c = solo["hojas"][0]["celdas"];
    EXPECT_EQ(c["A1"]["s"], "Folio");
    // With no sales the layout holds: titles in row 1, a blank row 2, then total and filter text.
    EXPECT_EQ(c["A3"]["s"], "Total");
    EXPECT_EQ(c["D3"]["s"], "0 ventas");
    EXPECT_EQ(c["E3"], json({{"i", 0}}));
    EXPECT_EQ(c["A4"]["s"], "Filtro: nada");
    EXPECT_EQ(solo["hojas"][1]["celdas"].size(), 10u) << "only the title row";
    EXPECT_EQ(solo["hojas"][2]["celdas"]["K2"], json({{"i", 100}}));

    // Without pending sales the third sheet is left out instead of being written empty.
    const json sinPendientes = pruebas::leerConOpenpyxl(exportar::exportarVentas({}, *repo, {}, QString()));
    EXPECT_EQ(nombres(sinPendientes), (std::vector<std::string>{"Ventas", "Detalle"}));
}

}  // namespace test_exportar_ventas

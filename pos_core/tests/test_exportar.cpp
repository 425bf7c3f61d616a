/*
 * Builds the Excel workbooks for products, the blank template and the catalogue, reads them back
 * through openpyxl and compares the result as JSON. Each sheet carries its cells, styles and
 * column widths, and a cell is an object whose key gives its type: "s" for text, "i" for a whole
 * number, "f" for a decimal. Comparing the whole object therefore checks the type as well as the
 * value. The three workbooks share one title row, checked by a common helper. The last test pins
 * the clock and checks the file names.
 */
#include "apoyo_reloj.h"
#include "apoyo_xlsx.h"
#include "catalogo.h"
#include "excel/exportar.h"
#include "rubros.h"

#include <gtest/gtest.h>

namespace test_exportar {

using nlohmann::json;

namespace {

// Returns a reference into libro, so the workbook must outlive whatever is bound to the result.
const json& hoja(const json& libro, size_t i) { return libro["hojas"][i]; }

std::vector<std::string> nombresHojas(const json& libro) {
    std::vector<std::string> r;
    for (const auto& h : libro["hojas"])
        r.push_back(h["nombre"]);
    return r;
}

// Title row of bold cells on #D9E7EA, with the widths given (libxlsxwriter adds its padding to each).
void revisarTitulos(const json& h, const std::vector<std::string>& titulos, const std::vector<double>& anchos) {
    for (size_t i = 0; i < titulos.size(); ++i) {
        // Column indexes start at zero: 0 is A, and 8, the first column past the eight titles, is
        // I.
        const std::string ref = xlsx::letrasColumna(static_cast<int>(i)).toStdString();
        EXPECT_EQ(h["celdas"][ref + "1"]["s"], titulos[i]) << ref;
        EXPECT_EQ(h["estilo"][ref + "1"]["negrita"], true) << ref;
        EXPECT_EQ(h["estilo"][ref + "1"]["relleno"], "FFD9E7EA") << ref;
        const double w = h["anchos"][xlsx::letrasColumna(static_cast<int>(i)).toStdString()];
        // Accepts the requested width plus less than one unit of padding: a width of 14 may read
        // back as anything from 14 up to, but not including, 15.
        EXPECT_GE(w, anchos[i]) << ref;
        EXPECT_LT(w, anchos[i] + 1) << ref;
    }
    // The cell after the last title must be absent, which catches an extra column.
    EXPECT_FALSE(h["celdas"].contains(xlsx::letrasColumna(static_cast<int>(titulos.size())).toStdString() + "1"));
}

// The order here fixes the column letters used by the tests: E is stock, F price, G barcode and H
// purchase price.
const std::vector<std::string> kTitulos = {"Código", "Producto", "Categoría", "Unidad", "Stock", "Precio",
                                           "Código de barras", "Precio de compra"};

// Stock is in thousandths. An empty barcode or cost stays empty, so the test can tell a missing
// value from a zero one.
Producto producto(QString sku, qint64 stock, std::optional<QString> barras, std::optional<qint64> costo,
                  Unidad u = Unidad::unid()) {
    Producto p;
    p.id = sku;
    p.sku = sku;
    p.nombre = QStringLiteral("Producto ") + sku;
    p.categoria = QStringLiteral("Aseo");
    p.unidad = u;
    p.precio = 1990;
    p.stockMilesimas = stock;
    p.codigoBarras = barras;
    p.costo = costo;
    return p;
}

}  // namespace

TEST(Exportar, ProductosSeLeenConOpenpyxl) {
    // The rows cover a fractional, a whole, a negative and a zero stock, and a cost that is
    // present, absent and zero.
    QList<Producto> ps = {producto(QStringLiteral("A1"), 1500, QStringLiteral("7801"), 1000, Unidad::kilo()),
                          producto(QStringLiteral("A2"), 2000, std::nullopt, std::nullopt),
                          producto(QStringLiteral("A3"), -1500, std::nullopt, 0, Unidad::kilo()),
                          producto(QStringLiteral("A4"), 0, std::nullopt, std::nullopt)};
    const json libro = pruebas::leerConOpenpyxl(exportar::exportarProductos(ps));
    EXPECT_EQ(nombresHojas(libro), std::vector<std::string>{"Productos"});
    const json& h = hoja(libro, 0);
    revisarTitulos(h, kTitulos, {14, 44, 22, 12, 10, 12, 18, 18});
    const json& c = h["celdas"];
    EXPECT_EQ(c["A2"], json({{"s", "A1"}}));
    EXPECT_EQ(c["B2"]["s"], "Producto A1");
    EXPECT_EQ(c["C2"]["s"], "Aseo");
    EXPECT_EQ(c["D2"]["s"], "Kilo");
    // 1500 thousandths must arrive as the decimal 1.5, while 2000 in row 3 must arrive as the
    // integer 2.
    EXPECT_EQ(c["E2"], json({{"f", 1.5}}));
    EXPECT_EQ(c["F2"], json({{"i", 1990}}));
    // The barcode is stored as text; as a number it would lose any leading zeros.
    EXPECT_EQ(c["G2"]["s"], "7801");
    EXPECT_EQ(c["H2"], json({{"i", 1000}}));
    EXPECT_EQ(c["E3"], json({{"i", 2}}));
    EXPECT_EQ(c["E4"], json({{"f", -1.5}}));
    EXPECT_EQ(c["E5"], json({{"i", 0}}));
    // A cost of 0 is written as a number, unlike the missing costs in rows 3 and 5, which leave no
    // cell.
    EXPECT_EQ(c["H4"], json({{"i", 0}}));
    // Absence is tested with contains, because operator[] on a const json requires the key to
    // exist.
    for (const char* vacia : {"G3", "H3", "G4", "G5", "H5"})
        EXPECT_FALSE(c.contains(vacia)) << vacia;
    EXPECT_EQ(h["estilo"].size(), 8u) << "only the title row is styled";
}

TEST(Exportar, PlantillaDeBazarConSusInstrucciones) {
    const json libro = pruebas::leerConOpenpyxl(exportar::generarPlantilla());
    EXPECT_EQ(nombresHojas(libro), (std::vector<std::string>{"Productos", "Instrucciones"}));
    const json& p = hoja(libro, 0);
    revisarTitulos(p, kTitulos, {14, 40, 18, 12, 10, 12, 18, 18});
    // Called without a business type, the template must match the one with id "tienda". The id has
    // to exist, as the optional is dereferenced unchecked.
    const Rubro bazar = *Rubro::porId(QStringLiteral("tienda"));
    // Both references point into bazar, which must stay alive, and it needs at least two examples.
    const auto& a = bazar.ejemplos[0];
    const auto& b = bazar.ejemplos[1];
    const json& c = p["celdas"];
    EXPECT_EQ(c["A2"]["s"], "000101");
    EXPECT_EQ(c["B2"]["s"], a.nombre.toStdString());
    EXPECT_EQ(c["D2"]["s"], a.unidad.nombre.toStdString());
    EXPECT_EQ(c["E2"], json({{"i", a.stock}}));
    EXPECT_EQ(c["F2"], json({{"i", a.precio}}));
    // Thirteen characters: the prefix 780, four that are not checked, and the row's own six-digit
    // code at the end.
    const std::string barras = c["G2"]["s"];
    EXPECT_EQ(barras.size(), 13u);
    EXPECT_EQ(barras.substr(0, 3), "780");
    EXPECT_EQ(barras.substr(7), "000101");
    // The sample cost is 60 % of the price, rounded to the nearest peso: a price of 999 gives
    // (5994 + 5) / 10 = 599.
    EXPECT_EQ(c["H2"], json({{"i", (a.precio * 6 + 5) / 10}}));
    EXPECT_EQ(c["A3"]["s"], "000102");
    EXPECT_EQ(c["B3"]["s"], b.nombre.toStdString());
    EXPECT_EQ(c["E3"], json({{"i", b.stock}}));
    // The second example leaves barcode and cost empty, and no third example follows.
    EXPECT_FALSE(c.contains("G3"));
    EXPECT_FALSE(c.contains("H3"));
    EXPECT_FALSE(c.contains("A4"));

    const json& ins = hoja(libro, 1);
    EXPECT_GE(double(ins["anchos"]["A"]), 110.0);
    EXPECT_EQ(ins["celdas"]["A1"]["s"], "Cómo llenar la plantilla");
    EXPECT_FALSE(ins["celdas"].contains("A2"));
    QStringList unidades;
    // The expected sentence is built from the business type's own units, so changing that list
    // does not break this check.
    for (const auto& u : bazar.unidades)
        unidades << u.unidad().nombre;
    EXPECT_EQ(ins["celdas"]["A6"]["s"], ("• Unidad: " + unidades.join(QStringLiteral(", ")).toStdString() +
                                        " u otra. Si no existe, se crea. Kilo y Metro aceptan decimales (ej.: 2,5). "
                                        "Vacía = Unidad."));
    EXPECT_EQ(ins["celdas"]["A13"]["s"],
              "• Antes de aplicar verás una vista previa. Si hay errores, corrige el Excel y vuelve a cargarlo.");
    EXPECT_EQ(ins["celdas"].size(), 12u) << "13 lines, the second one empty";
}

TEST(Exportar, PlantillaMuestraDecimalesCuandoElRubroVendePorKilo) {
    for (const Rubro& r : Rubro::todos()) {
        const auto& ej = r.ejemplos;
        // The search starts at 1 because the first example keeps its place in row 2; the first
        // later one sold in parts is expected in row 3.
        int i = 1;
        while (i < ej.size() && !ej[i].unidad.decimales)
            ++i;
        if (i >= ej.size())
            continue;
        // Here the cells are copied, not referenced, because the workbook is a temporary that is
        // gone after this statement.
        const json c = hoja(pruebas::leerConOpenpyxl(exportar::generarPlantilla(r)), 0)["celdas"];
        EXPECT_EQ(c["B3"]["s"], ej[i].nombre.toStdString()) << r.id.toStdString();
        // Half a unit is added to the example's whole stock, so a stock of 20 would be exported as
        // 20.5 and stored as a decimal.
        EXPECT_EQ(c["E3"], json({{"f", ej[i].stock + 0.5}})) << r.id.toStdString();
        // One matching business type is enough, so the loop ends after reading a single workbook.
        return;
    }
    // Reached when no business type qualifies; the test then shows as skipped rather than passing
    // without having checked anything.
    GTEST_SKIP() << "ningún rubro vende por partes después de su primer ejemplo";
}

TEST(Exportar, CatalogoConStockCeroYSinBarras) {
    // The name contains a double quote. The item is given no stock or barcode, so stock must come
    // out as 0, with barcode and cost cells absent.
    ItemCatalogo it{QStringLiteral("CP0001"), QStringLiteral("Clavo 2\""), QStringLiteral("Fijaciones"),
                    Unidad::kilo(), 3500};
    const json libro = pruebas::leerConOpenpyxl(exportar::exportarCatalogo({it}));
    EXPECT_EQ(nombresHojas(libro), (std::vector<std::string>{"Productos", "Instrucciones"}));
    revisarTitulos(hoja(libro, 0), kTitulos, {14, 52, 26, 12, 10, 12, 18, 18});
    const json& c = hoja(libro, 0)["celdas"];
    EXPECT_EQ(c["A2"]["s"], "CP0001");
    EXPECT_EQ(c["E2"], json({{"i", 0}}));
    EXPECT_EQ(c["F2"], json({{"i", 3500}}));
    EXPECT_FALSE(c.contains("G2"));
    EXPECT_FALSE(c.contains("H2"));
    const json& ins = hoja(libro, 1)["celdas"];
    // Four filled cells with the last one at A5 means a blank row lies among the first five.
    EXPECT_EQ(ins.size(), 4u);
    EXPECT_EQ(ins["A5"]["s"], "• Guarda el archivo y cárgalo en Inventario → Cargar Excel.");
}

TEST(Exportar, NombresDeArchivoConLaFechaDeSantiago) {
    // 02:30 UTC on 6 January is 23:30 on the 5th in Santiago, so a name built from the UTC date
    // would show the wrong day.
    RelojFijo reloj(QDateTime::fromString(QStringLiteral("2025-01-06T02:30:00Z"), Qt::ISODate).toMSecsSinceEpoch());
    EXPECT_EQ(exportar::nombreArchivoConFecha(), QStringLiteral("mis_productos_2025-01-05.xlsx"));
    EXPECT_EQ(exportar::nombreArchivoVentas(), QStringLiteral("ventas_2025-01-05.xlsx"));
    // The argument is the file extension, which is xlsx when left out.
    EXPECT_EQ(exportar::nombreArchivoVentas(QStringLiteral("pdf")), QStringLiteral("ventas_2025-01-05.pdf"));
}

}  // namespace test_exportar

/*
 * Checks how importar::analizarFilas turns the rows of a spreadsheet into product rows with their
 * errors, notices and new units. Most tests write rows to a workbook in memory, read it back with
 * leerFilasExcel and analyse the result against a small product database; others build the reading
 * by hand to mark cells as formulas, or load prepared workbooks. Nothing is saved by the analysis
 * here: stored products matter only for recognising codes, barcodes and names.
 */
#include "apoyo_xlsx.h"
#include "db/base_local.h"
#include "db/productos.h"
#include "excel/exportar.h"
#include "excel/importar.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace test_importar_analisis {

using xlsx::Celda;

namespace {

Celda T(const char* t) { return Celda::deTexto(QString::fromUtf8(t)); }
Celda N(double v) { return Celda::deReal(v); }
Celda I(qint64 v) { return Celda::deEntero(v); }
const Celda V{};

// Gives each test its own database file in a temporary directory, empty of products until the test
// calls guardar.
class Analisis : public ::testing::Test {
protected:
    void SetUp() override {
        base = BaseLocal::abrir(dir.filePath(QStringLiteral("tarvo.db")));
        repo = std::make_unique<RepoProductos>(*base);
        admin.id = QStringLiteral("u-admin");
        admin.nombre = QStringLiteral("Admin");
        admin.rol = Rol::admin;
    }

    // Stores a product with a fixed price and the category "Guardada", which a test can recognise
    // when a row takes it over from the stored product. The stock is in thousandths.
    Producto guardar(const char* sku, const char* nombre, std::optional<QString> barras = std::nullopt,
                     qint64 stock = 0, Unidad u = Unidad::unid(), bool activo = true) {
        Producto p;
        p.id = QString::fromUtf8(sku) + QStringLiteral("-id");
        p.sku = QString::fromUtf8(sku);
        p.nombre = QString::fromUtf8(nombre);
        p.categoria = QStringLiteral("Guardada");
        p.unidad = u;
        p.precio = 1000;
        p.stockMilesimas = stock;
        p.codigoBarras = std::move(barras);
        p.activo = activo;
        // Negative stock comes from sales; the validated save refuses it.
        return stock < 0 ? repo->upsertInterno(p, admin, QStringLiteral("Prueba")) : repo->guardar(p, admin);
    }

    // Writes the rows as a workbook, reads it back and analyses it.
    ResultadoImportacion analizar(const std::vector<xlsx::Fila>& filas) {
        // The title row travels as the first of the rows, so the position in the list plus one is
        // the row number that messages quote.
        xlsx::HojaSalida h{QStringLiteral("Hoja1"), {}, filas};
        return importar::analizarFilas(importar::leerFilasExcel(xlsx::escribir({h})), *repo);
    }

    // Declared before the database so that it is destroyed after it, when the file is no longer
    // open.
    QTemporaryDir dir;
    std::unique_ptr<BaseLocal> base;
    std::unique_ptr<RepoProductos> repo;
    Usuario admin;
};

// The usual titles, in row 1. With them, the result at index i comes from row i + 2 of the sheet.
const xlsx::Fila kTitulos = {T("Código"), T("Producto"), T("Unidad"), T("Stock"), T("Precio")};

QStringList errores(const FilaImportacion& f) { return f.errores; }

}  // namespace

// Titles are found below two rows of free text, and they match by synonym: "N°" is the code,
// "Descripción" the name and "Valor" the price, while the asterisk in "Stock*" is ignored.
TEST_F(Analisis, FilaDeTitulosEnLaFila3ConSinonimos) {
    auto r = analizar({{T("Lista de precios")},
                       {T("Actualizada en enero")},
                       {T("N°"), T("Descripción"), T("P. Venta:"), T("Valor"), T("Stock*")},
                       {T("A1"), T("Pan"), I(5), I(1200), I(3)}});
    ASSERT_TRUE(r.errores.isEmpty()) << r.errores.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(r.filas.size(), 1u);
    const auto& f = r.filas[0];
    // Rows are numbered as in the sheet, not counted from the titles.
    EXPECT_EQ(f.fila, 4);
    EXPECT_EQ(f.codigo, QStringLiteral("A1"));
    EXPECT_EQ(f.nombre, QStringLiteral("Pan"));
    EXPECT_EQ(f.precio, 1200) << "P. Venta is no synonym; Valor is the price";
    EXPECT_EQ(f.stockMilesimas, 3000);
    // The sheet has no columns for category and unit, so a new product gets these defaults.
    EXPECT_EQ(f.categoria, QStringLiteral("General"));
    EXPECT_EQ(f.unidad, Unidad::unid());
    EXPECT_EQ(f.tipo(), TipoFila::nuevo);
}

TEST_F(Analisis, ErroresQueDetienenElArchivo) {
    // Ten rows of notes push the titles down to row 11, where they are no longer found.
    std::vector<xlsx::Fila> tarde(10, xlsx::Fila{T("nota")});
    tarde.push_back({T("Producto"), T("Precio")});
    tarde.push_back({T("Pan"), I(100)});
    struct Caso {
        std::vector<xlsx::Fila> filas;
        QString error;
    };
    // The three cases differ in how far the analysis gets: no title row at all, a title row
    // without the price column, and good titles over a row whose only value sits in a column that
    // is not read. That last row does not count as a product.
    const Caso casos[] = {
        {tarde, QStringLiteral("No se encontró la fila de títulos. Basta con dos columnas: «Producto» y «Precio». "
                               "También se leen Código, Categoría, Unidad, Stock y Código de barras. Descarga la "
                               "plantilla para ver un ejemplo.")},
        {{{T("Código"), T("Producto")}, {T("A1"), T("Pan")}}, QStringLiteral("Faltan columnas en el archivo: Precio.")},
        {{{T("Producto"), T("Precio"), T("Notas")}, {V, V, T("sin mapear")}},
         QStringLiteral("El archivo no tiene productos debajo del encabezado.")},
    };
    // An error of the whole file leaves no rows, so there is nothing that could be applied by
    // mistake.
    for (const auto& c : casos) {
        auto r = analizar(c.filas);
        EXPECT_EQ(r.errores, QStringList{c.error});
        EXPECT_TRUE(r.filas.empty());
        EXPECT_FALSE(r.puedeAplicar());
    }
    // Bytes that are not a workbook do not throw: the reading carries the error, and the analysis
    // passes it on as its own.
    auto r = importar::analizarFilas(importar::leerFilasExcel(QByteArray("no es excel")), *repo);
    EXPECT_EQ(r.errores, QStringList{importar::kErrorLectura});
}

TEST_F(Analisis, TablaDePrecios) {
    struct Caso {
        Celda precio;
        bool formula;
        std::optional<qint64> esperado;
        QString aviso;
        QString error;
    };
    const QString decimales = QStringLiteral("El precio no puede tener decimales (pesos chilenos).");
    // The same number is treated differently by origin: a typed 990.5 is refused, but as the
    // result of a formula it is rounded to 991 with a notice. A formula giving 0.2 becomes 1 and
    // not 0, since a price has to be above zero. In text, the dot separates thousands: "1.990" is
    // 1990, while "1990.5" is no valid price.
    const Caso casos[] = {
        {N(1990.4), false, 1990, QStringLiteral("El precio traía decimales: queda en $1.990."), {}},
        {N(990.5), false, std::nullopt, {}, decimales},
        {N(990.5), true, 991, QStringLiteral("El precio traía decimales: queda en $991."), {}},
        {N(0.2), true, 1, QStringLiteral("El precio traía decimales: queda en $1."), {}},
        {T("1.990"), false, 1990, {}, {}},
        {T("$ 2.990"), false, 2990, {}, {}},
        {T("1990.5"), false, std::nullopt, {}, QStringLiteral("Precio «1990.5» no es válido (usa solo números, sin decimales).")},
        {I(0), false, std::nullopt, {}, QStringLiteral("El precio debe ser mayor que cero.")},
        {I(-5), false, std::nullopt, {}, QStringLiteral("El precio debe ser mayor que cero.")},
        {V, false, std::nullopt, {}, QStringLiteral("Falta el precio.")},
    };
    importar::LecturaExcel l;
    // Built by hand because each case decides whether its cell counts as a formula.
    l.filas.push_back({T("Producto"), T("Precio")});
    for (const auto& c : casos) {
        l.filas.push_back({T("Pan"), c.precio});
        // After the row is added, the size of the list is its row number in the sheet, since the
        // titles are row 1. The third case therefore marks cell B4.
        if (c.formula)
            l.formulas.insert(QStringLiteral("B") + QString::number(l.filas.size()));
    }
    auto r = importar::analizarFilas(l, *repo);
    ASSERT_EQ(r.filas.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        const auto& f = r.filas[i];
        const auto& c = casos[i];
        EXPECT_EQ(f.precio, c.esperado) << "fila " << f.fila;
        EXPECT_EQ(f.avisos, c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso}) << "fila " << f.fila;
        // The rows share the name "Pan" and have no code, so they are also reported as repeated.
        // Those messages are dropped here to compare the price errors alone.
        QStringList sinRepetidos;
        for (const auto& e : f.errores)
            if (!e.startsWith(QStringLiteral("Producto repetido")))
                sinRepetidos << e;
        EXPECT_EQ(sinRepetidos, c.error.isEmpty() ? QStringList{} : QStringList{c.error}) << "fila " << f.fila;
    }
}

// The purchase price is optional, so an empty cell is fine, but a value that is there must be
// readable and not negative.
TEST_F(Analisis, PrecioDeCompra) {
    auto r = analizar({{T("Producto"), T("Precio"), T("Costo")},
                       {T("A"), I(10), I(0)},
                       {T("B"), I(10), N(0.4)},
                       {T("C"), I(10), N(0.5)},
                       {T("D"), I(10), I(-1)},
                       {T("E"), I(10), T("mucho")},
                       {T("F"), I(10), V}});
    ASSERT_EQ(r.filas.size(), 6u);
    // A cost of zero, or one that rounds to zero such as 0.4, counts as not given; 0.5 already
    // rounds up to 1.
    EXPECT_EQ(r.filas[0].costo, std::nullopt);
    EXPECT_EQ(r.filas[1].costo, std::nullopt);
    EXPECT_EQ(r.filas[2].costo, 1);
    EXPECT_EQ(errores(r.filas[3]), QStringList{QStringLiteral("El precio de compra no puede ser negativo.")});
    EXPECT_EQ(errores(r.filas[4]),
              QStringList{QStringLiteral("Precio de compra «mucho» no es válido (usa solo números, o déjalo vacío).")});
    EXPECT_TRUE(r.filas[5].errores.isEmpty());
}

TEST_F(Analisis, StockUnidadesYUnidadNuevaVendidaEnPartes) {
    // Stored with minus three units, to be met below by a row that carries the same figure.
    guardar("NEG", "Negativo", std::nullopt, -3000);
    auto r = analizar({kTitulos,
                       {T("A1"), T("Clavos"), V, T("2,5"), I(100)},
                       {T("A2"), T("Arroz"), T("bolsa"), T("2,5"), I(100)},
                       {T("A3"), T("Porotos"), T("Bolsa"), I(1), I(100)},
                       {T("A4"), T("Queso"), T("KG"), N(0.25), I(100)},
                       {T("NEG"), T("Negativo"), V, I(-3), I(100)},
                       {T("A5"), T("Otro"), V, I(-2), I(100)},
                       {T("A6"), T("Vacío"), V, V, I(100)},
                       {T("A7"), T("Texto"), V, T("muchos"), I(100)},
                       {T("A8"), T("Largo"), T("Una unidad con un nombre larguísimo"), I(1), I(100)}});
    ASSERT_EQ(r.filas.size(), 9u);
    // An empty unit cell means the plain unit, which is not sold in parts. The comma in "2,5" is
    // read as a decimal sign, so the error is about the unit and not about the number.
    EXPECT_EQ(errores(r.filas[0]),
              QStringList{QStringLiteral("Stock con decimales no válido para la unidad unidad.")});
    // The second argument says that the unit is sold in parts. One row with 2.5 bags decides it
    // for the whole file, so the row with a single whole bag gets the same unit.
    const Unidad bolsa = Unidad::otra(QStringLiteral("bolsa"), true);
    EXPECT_TRUE(r.filas[1].errores.isEmpty());
    EXPECT_TRUE(r.filas[1].unidadNueva);
    EXPECT_EQ(r.filas[1].unidad, bolsa) << "sold in parts once a row stocks it in parts";
    EXPECT_EQ(r.filas[1].stockMilesimas, 2500);
    EXPECT_EQ(r.filas[2].unidad, bolsa) << "the first spelling met names the unit";
    EXPECT_TRUE(r.filas[2].unidadNueva);
    // "KG" is recognised as the built-in kilo, so it is not reported as new. A quarter of a kilo
    // is 250 thousandths.
    EXPECT_EQ(r.filas[3].unidad, Unidad::kilo());
    EXPECT_EQ(r.filas[3].stockMilesimas, 250);
    // A negative stock equal to the stored one is accepted and left as it is: the row then carries
    // no stock of its own. This lets an exported list with products sold below zero come back,
    // while -2 for a new product is an error further down.
    EXPECT_TRUE(r.filas[4].conservaStock);
    EXPECT_EQ(r.filas[4].stockMilesimas, std::nullopt);
    EXPECT_TRUE(r.filas[4].errores.isEmpty());
    EXPECT_EQ(r.filas[4].tipo(), TipoFila::actualizar);
    EXPECT_EQ(errores(r.filas[5]), QStringList{QStringLiteral("El stock no puede ser negativo.")});
    // Once the file has a stock column, a new product needs a value in it; an empty cell is not
    // taken as zero.
    EXPECT_EQ(errores(r.filas[6]), QStringList{QStringLiteral("Falta el stock (escribe 0 si no hay existencias).")});
    EXPECT_EQ(errores(r.filas[7]), QStringList{QStringLiteral("Stock «muchos» no es un número válido.")});
    EXPECT_EQ(errores(r.filas[8]),
              QStringList{QStringLiteral("Unidad «Una unidad con un nombre larguísimo» muy larga (máximo 30 letras).")});
    // A refused name leaves the row without a unit, and it does not reach the list of new units
    // either.
    EXPECT_EQ(r.filas[8].unidad, std::nullopt);
    // Two rows use the bag in different spellings, but it is one new unit.
    ASSERT_EQ(r.unidadesNuevas.size(), 1u);
    EXPECT_EQ(r.unidadesNuevas[0], bolsa);
}

// The 30-letter limit of a new unit counts characters as a person sees them.
TEST_F(Analisis, LargoDeUnidadNuevaEnLetrasVisibles) {
    // Alternates an n with a combining tilde and an emoji. Each takes two UTF-16 units, so the
    // text has a QString size of 60 but shows 30 letters; a limit on size() would refuse it.
    QString treinta;
    for (int i = 0; i < 30; ++i)
        treinta += QString::fromUtf8(i % 2 ? "\U0001F96C" : "n\u0303");
    // The second row adds one letter and goes over the limit with 31.
    auto r = analizar({kTitulos, {T("A1"), T("Pan"), Celda::deTexto(treinta), I(1), I(100)},
                       {T("A2"), T("Leche"), Celda::deTexto(treinta + QStringLiteral("x")), I(1), I(100)}});
    ASSERT_EQ(r.filas.size(), 2u);
    EXPECT_TRUE(r.filas[0].errores.isEmpty()) << r.filas[0].mensajeError().toStdString();
    EXPECT_TRUE(r.filas[0].unidadNueva);
    EXPECT_EQ(r.filas[1].errores.size(), 1);
    EXPECT_EQ(r.filas[1].unidad, std::nullopt);
}

TEST_F(Analisis, SinColumnaDeCodigoSeReconocePorNombreYRecibeCodigosP) {
    // Inactive on purpose: a product that is switched off is still recognised by its name.
    guardar("X9", "Leche Entera", QStringLiteral("7801"), 5000, Unidad::unid(), false);
    // Without a code column the name identifies the product, ignoring case and extra spaces, so "
    // leche   entera " finds "Leche Entera". The rows also lack a price, which makes them errors
    // but does not stop the codes from being worked out.
    auto r = analizar({{T("Producto"), T("Precio")}, {T("Pan")}, {T("  leche   entera ")}, {T("Queso")}});
    ASSERT_EQ(r.filas.size(), 3u);
    EXPECT_EQ(r.filas[0].codigo, QStringLiteral("P00001"));
    EXPECT_EQ(r.filas[1].codigo, QStringLiteral("X9"));
    EXPECT_EQ(r.filas[1].tipo(), TipoFila::error) << "no price";
    ASSERT_TRUE(r.filas[1].existente);
    EXPECT_EQ(r.filas[1].categoria, QStringLiteral("Guardada"));
    // There is no stock column, so the stored five units are kept.
    EXPECT_TRUE(r.filas[1].conservaStock);
    // The matched row uses no new number, so the codes run on without a gap from P00001 to P00002.
    EXPECT_EQ(r.filas[2].codigo, QStringLiteral("P00002"));
    for (const auto& f : r.filas)
        EXPECT_TRUE(f.porNombre);

    // New codes continue after the highest of the stored codes and those in the whole file. With
    // P00041 stored and P00050 in the file they start at P00051, even for the row that comes
    // before P00050; otherwise a generated code could collide with a later row.
    guardar("P00041", "Viejo");
    auto r2 = analizar({{T("Código"), T("Producto"), T("Precio")},
                        {V, T("Nuevo"), I(1)},
                        {T("P00050"), T("Del archivo"), I(1)},
                        {V, T("Otro nuevo"), I(1)}});
    ASSERT_EQ(r2.filas.size(), 3u);
    EXPECT_EQ(r2.filas[0].codigo, QStringLiteral("P00051")) << "above stored codes and the file's codes";
    EXPECT_TRUE(r2.filas[0].porNombre);
    EXPECT_EQ(r2.filas[2].codigo, QStringLiteral("P00052"));
}

TEST_F(Analisis, RepetidosEnElArchivoSinDistinguirMayusculas) {
    // Three kinds of repetition: the same code, a code and a barcode that differ only in case, and
    // the barcode of one row equal to the code of another.
    auto r = analizar({{T("Código"), T("Producto"), T("Precio"), T("Código de barras")},
                       {T("A1"), T("Uno"), I(1), V},
                       {T("A1"), T("Dos"), I(1), V},
                       {T("b7"), T("Tres"), I(1), T("780x")},
                       {T("B7"), T("Cuatro"), I(1), T("780X")},
                       {T("C1"), T("Cinco"), I(1), T("d1")},
                       {T("D1"), T("Seis"), I(1), V}});
    ASSERT_EQ(r.filas.size(), 6u);
    // The message goes on each of the rows involved and lists them all, as the analysis cannot
    // tell which one is right.
    EXPECT_EQ(errores(r.filas[0]), QStringList{QStringLiteral("Código repetido en las filas 2, 3.")});
    EXPECT_EQ(errores(r.filas[1]), QStringList{QStringLiteral("Código repetido en las filas 2, 3.")});
    const QStringList b7 = {QStringLiteral("Código repetido en las filas 4, 5."),
                            QStringLiteral("Código de barras repetido en las filas 4, 5.")};
    EXPECT_EQ(errores(r.filas[2]), b7);
    EXPECT_EQ(errores(r.filas[3]), b7);
    // Codes and barcodes share one space: "d1" as a barcode in row 6 clashes with the code "D1" in
    // row 7, and the message says so.
    const QStringList cruce = {QStringLiteral("Código y código de barras repetidos en las filas 6, 7.")};
    EXPECT_EQ(errores(r.filas[4]), cruce);
    EXPECT_EQ(errores(r.filas[5]), cruce);
    EXPECT_EQ(r.conError(), 6);
}

TEST_F(Analisis, CodigosYBarrasYaGuardadosSinDistinguirMayusculas) {
    guardar("ABC1", "Arroz", QStringLiteral("780AB"));
    guardar("Q1", "Queso", QStringLiteral("7802"));
    // An empty error means that the row is expected to update the stored product; with an error it
    // must match none.
    struct Caso {
        const char* codigo;
        const char* barras;
        QString error;
    };
    // A code that differs from the stored one only in case is refused instead of being taken as
    // the same product or as a new one. A code equal to another product's barcode is refused as
    // well.
    const Caso casos[] = {
        {"abc1", nullptr, QStringLiteral("El código abc1 ya está guardado en «Arroz».")},
        {"780ab", nullptr, QStringLiteral("El código 780ab ya está guardado en «Arroz».")},
        {"N1", "q1", QStringLiteral("El código de barras q1 ya está guardado en «Queso» (código Q1).")},
        {"N2", "780ab", QStringLiteral("El código de barras 780ab ya está guardado en «Arroz» (código ABC1).")},
        {"ABC1", "780ab", {}},  // a product keeps its own barcode, whatever its case
        {"Q1", "7802", {}},
    };
    // With few stored products the analysis reads them all; with more than four per row it looks each row up.
    for (const bool porFila : {false, true}) {
        // The six fillers raise the stored products from two to eight for a file of one row, which
        // is past four per row. Both ways of looking products up must give the same messages.
        if (porFila)
            for (const char* sku : {"F1", "F2", "F3", "F4", "F5", "F6"})
                guardar(sku, "Relleno");
        for (const auto& c : casos) {
            auto r = analizar({{T("Código"), T("Producto"), T("Precio"), T("Código de barras")},
                               {T(c.codigo), T("Algo"), I(1), c.barras ? T(c.barras) : V}});
            ASSERT_EQ(r.filas.size(), 1u);
            EXPECT_EQ(errores(r.filas[0]), c.error.isEmpty() ? QStringList{} : QStringList{c.error})
                << c.codigo << (porFila ? " (por fila)" : " (todos)");
            EXPECT_EQ(r.filas[0].existente.has_value(), c.error.isEmpty()) << c.codigo;  // only exact codes update
        }
    }
}

TEST_F(Analisis, SoloBuenasGuardaLasFilasSinErroresYSusUnidades) {
    // Rows 3 and 5 are the faulty ones, with a price of zero and no price. They are also the only
    // rows that use the units Caja and Litro.
    auto r = analizar({kTitulos,
                       {T("A1"), T("Uno"), T("Saco"), I(1), I(10)},
                       {T("A2"), T("Dos"), T("Caja"), I(1), I(0)},
                       {T("A3"), T("Tres"), V, I(1), I(10)},
                       {T("A4"), T("Cuatro"), T("Litro"), I(1), V},
                       {T("A5"), T("Cinco"), T("saco"), I(1), I(10)}});
    EXPECT_EQ(r.conError(), 2);
    // One faulty row blocks the whole file, but the rest can still be applied on their own.
    EXPECT_FALSE(r.puedeAplicar());
    EXPECT_TRUE(r.puedeAplicarBuenas());
    // Saco, Caja and Litro; the lower-case "saco" in the last row is the same unit as the first.
    EXPECT_EQ(r.unidadesNuevas.size(), 3u);
    auto b = r.soloBuenas();
    ASSERT_EQ(b.filas.size(), 3u);
    // The rows that remain keep their numbers in the sheet, so later messages still point to the
    // right place.
    EXPECT_EQ(b.filas[0].fila, 2);
    EXPECT_EQ(b.filas[1].fila, 4);
    EXPECT_EQ(b.filas[2].fila, 6);
    EXPECT_TRUE(b.puedeAplicar());
    // Offered only when there is something to leave out; a result without errors is applied whole.
    EXPECT_FALSE(b.puedeAplicarBuenas());
    // Units that only faulty rows used must not be created, so Caja and Litro drop out.
    ASSERT_EQ(b.unidadesNuevas.size(), 1u);
    EXPECT_EQ(b.unidadesNuevas[0].nombre, QStringLiteral("Saco"));
    EXPECT_EQ(b.nuevos(), 3);
}

// The same sheet saved by LibreOffice (fixture laid out as Calc writes it) and written with libxlsxwriter
// gives the same analysis: cached formula values, a text formula, an error value, dates and booleans.
TEST_F(Analisis, LibreOfficeYLibxlsxwriterSeLeenIgual) {
    QTemporaryDir d;
    const QByteArray ruta = QFile::encodeName(d.filePath(QStringLiteral("lxw.xlsx")));
    lxw_workbook* wb = workbook_new(ruta.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Productos");
    lxw_format* fecha = workbook_add_format(wb);
    format_set_num_format(fecha, "dd/mm/yyyy");
    const char* titulos[] = {"Código", "Producto", "Unidad", "Stock", "Precio", "Vence", "Activo"};
    // libxlsxwriter counts rows and columns from zero, so the titles in row 0 are row 1 of the
    // sheet.
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), titulos[c], nullptr);
    lxw_datetime dia = {2025, 1, 5, 0, 0, 0};
    lxw_datetime tarde = {2025, 1, 5, 18, 0, 0};
    worksheet_write_string(ws, 1, 0, "A-1", nullptr);
    worksheet_write_string(ws, 1, 1, "Pan amasado", nullptr);
    worksheet_write_string(ws, 1, 2, "Kilo", nullptr);
    worksheet_write_number(ws, 1, 3, 2.5, nullptr);
    // The last argument is the result stored beside the formula. The reader has to take that
    // value, as nothing calculates the sheet in between.
    worksheet_write_formula_num(ws, 1, 4, "=ROUND(1990.4*1,1)", nullptr, 1990.4);
    worksheet_write_datetime(ws, 1, 5, &dia, fecha);
    worksheet_write_boolean(ws, 1, 6, 1, nullptr);
    worksheet_write_string(ws, 2, 0, "A-2", nullptr);
    worksheet_write_formula_str(ws, 2, 1, "=CONCATENATE(\"Jugo\",\" \",\"naranja\")", nullptr, "Jugo naranja");
    worksheet_write_string(ws, 2, 2, "Litro", nullptr);
    worksheet_write_number(ws, 2, 3, 12, nullptr);
    // Written as plain text. It lands in the price column, so the row is expected to quote it in
    // its error.
    worksheet_write_string(ws, 2, 4, "#DIV/0!", nullptr);
    worksheet_write_datetime(ws, 2, 5, &tarde, fecha);
    worksheet_write_boolean(ws, 2, 6, 0, nullptr);
    // Closing is what writes the file, so it has to come before the file is opened for reading.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    QFile f(QFile::decodeName(ruta));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));

    auto lo = importar::analizarFilas(importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("libreoffice"))), *repo);
    auto lxw = importar::analizarFilas(importar::leerFilasExcel(f.readAll()), *repo);
    ASSERT_EQ(lo.filas.size(), 2u);
    ASSERT_EQ(lxw.filas.size(), 2u);
    // Both sides are compared field by field, and the values expected of the first are spelled out
    // afterwards; otherwise two readings that were wrong in the same way would pass.
    for (size_t i = 0; i < 2; ++i) {
        const auto& a = lo.filas[i];
        const auto& b = lxw.filas[i];
        EXPECT_EQ(a.fila, b.fila);
        EXPECT_EQ(a.codigo, b.codigo);
        EXPECT_EQ(a.nombre, b.nombre);
        EXPECT_EQ(a.unidad, b.unidad);
        EXPECT_EQ(a.unidadNueva, b.unidadNueva);
        EXPECT_EQ(a.stockMilesimas, b.stockMilesimas);
        EXPECT_EQ(a.precio, b.precio);
        EXPECT_EQ(a.errores, b.errores);
        EXPECT_EQ(a.avisos, b.avisos);
    }
    EXPECT_EQ(lo.filas[0].nombre, QStringLiteral("Pan amasado"));
    EXPECT_EQ(lo.filas[0].stockMilesimas, 2500);
    // The stored result is 1990.4, which is rounded to whole pesos and noted on the row.
    EXPECT_EQ(lo.filas[0].precio, 1990);
    EXPECT_EQ(lo.filas[0].avisos, QStringList{QStringLiteral("El precio traía decimales: queda en $1.990.")});
    EXPECT_EQ(lo.filas[1].nombre, QStringLiteral("Jugo naranja"));
    // Sold in parts although its only stock in the file, 12, is a whole number.
    EXPECT_EQ(lo.filas[1].unidad, Unidad::otra(QStringLiteral("Litro"), true));
    EXPECT_EQ(lo.filas[1].errores,
              QStringList{QStringLiteral("Precio «#DIV/0!» no es válido (usa solo números, sin decimales).")});
    EXPECT_EQ(lo.unidadesNuevas, lxw.unidadesNuevas);
}

// Lists with a note far away, with many columns of their own, or with values past the last column read,
// import every product.
TEST_F(Analisis, ListasConValoresLejanosOColumnasAjenasSeImportan) {
    struct Caso {
        const char* tipo;
        size_t productos;
    };
    const Caso casos[] = {{"nota_lejana", 10}, {"columna_iw", 2}, {"lista_ancha", 90000}};
    for (const auto& c : casos) {
        const auto lectura = importar::leerFilasExcel(pruebas::libroDePrueba(QString::fromUtf8(c.tipo)));
        // The text after << is evaluated only when the assertion fails, so the error is
        // dereferenced only if there is one.
        ASSERT_FALSE(lectura.error) << c.tipo << ": " << lectura.error->toStdString();
        auto r = importar::analizarFilas(lectura, *repo);
        EXPECT_TRUE(r.errores.isEmpty()) << c.tipo;
        ASSERT_EQ(r.filas.size(), c.productos) << c.tipo;
        EXPECT_TRUE(r.puedeAplicar()) << c.tipo;
        // The long list is checked at both ends, where lost or shifted rows would show: with the
        // titles in row 1, product 90000 sits in row 90001.
        if (c.productos == 90000) {
            const auto& f = r.filas.back();
            EXPECT_EQ(f.fila, 90001);
            EXPECT_EQ(f.codigo, QStringLiteral("S90000"));
            EXPECT_EQ(f.nombre, QStringLiteral("Artículo 90000"));
            EXPECT_EQ(f.precio, 1000);
            EXPECT_EQ(f.stockMilesimas, 0);
            EXPECT_EQ(r.filas.front().precio, 1001);
            EXPECT_EQ(r.filas.front().stockMilesimas, 1000);
        }
    }
}

TEST_F(Analisis, ArchivoDemasiadoGrandeLoDice) {
    // The reading's size message stands alone in the preview (the messages themselves: ImportarLectura).
    for (const char* tipo : {"producto_fuera_de_limite", "bomba"}) {
        const auto lectura = importar::leerFilasExcel(pruebas::libroDePrueba(QString::fromUtf8(tipo)));
        // Checked first because the error is dereferenced below.
        ASSERT_TRUE(lectura.error) << tipo;
        auto r = importar::analizarFilas(lectura, *repo);
        EXPECT_EQ(r.errores, QStringList{*lectura.error}) << tipo;
        EXPECT_TRUE(r.filas.empty());
    }
}

// A title right of the last column read (IV) is named with its column instead of being taken as missing or
// left out without a word; a note there that is no title changes nothing.
TEST_F(Analisis, UnTituloMasAllaDeLaColumnaIVLoDice) {
    // Builds the whole expected message from the title and the letters of its column.
    const auto mensaje = [](const char* titulo, const char* columna) {
        return QStringList{QStringLiteral("El título «") + QString::fromUtf8(titulo) +
                           QStringLiteral("» está en la columna ") + QString::fromUtf8(columna) +
                           QStringLiteral(", más allá de la IV, la última que se lee. Mueve esa columna más a la "
                                          "izquierda, junto a las demás, y vuelve a cargar el archivo.")};
    };
    // IW is column 257, the first one after IV, so this checks the very edge of what is read.
    auto precio = importar::analizarFilas(importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("precio_en_iw"))), *repo);
    EXPECT_EQ(precio.errores, mensaje("Precio", "IW"));
    EXPECT_TRUE(precio.filas.empty());

    // A complete title row whose stock column lies past IV: its stock would be kept without a word.
    xlsx::Fila titulos = {T("Producto"), T("Precio")};
    xlsx::Fila fila = {T("Pan"), I(990)};
    // The cells in between are created empty. Index 299 is the 300th column, KN: 11 x 26 + 14.
    titulos.resize(300);
    fila.resize(300);
    // The spaces around the title are dropped before it is recognised and quoted.
    titulos[299] = T(" Stock ");
    fila[299] = I(4);
    auto stock = analizar({titulos, fila});
    EXPECT_EQ(stock.errores, mensaje("Stock", "KN"));

    // The same cell with a text that is no title: the list is imported as if the column were not
    // there.
    titulos[299] = T("revisado");
    auto nota = analizar({titulos, fila});
    EXPECT_TRUE(nota.errores.isEmpty()) << nota.errores.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(nota.filas.size(), 1u);
}

// The cell that held a formula is found in the sheet's own columns, whatever columns the reading left out.
TEST_F(Analisis, PrecioDeFormulaTrasUnaColumnaSinTitulo) {
    auto r = importar::analizarFilas(
        importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("formula_tras_columna_ajena"))), *repo);
    ASSERT_EQ(r.filas.size(), 1u);
    // This is the result TablaDePrecios expects of a formula giving 990.5, where a typed 990.5 is
    // an error. If the formula's cell were looked up in the wrong column, its price would be
    // treated as a typed one.
    EXPECT_EQ(r.filas[0].precio, 991);
    EXPECT_EQ(r.filas[0].avisos, QStringList{QStringLiteral("El precio traía decimales: queda en $991.")});
}

// Names with control characters go out in the products export and come back unchanged; the escaped forms
// that other programs write read as the characters they stand for.
TEST_F(Analisis, NombresConCaracteresDeControlIdaYVuelta) {
    // The last name already looks like an escape. The export has to escape its underscore, or the
    // reader would turn "_x000D_" into a carriage return.
    const QStringList nombres = {QStringLiteral("Caja 12\r\nunidades"), QStringLiteral("Tab\tentre"),
                                 QStringLiteral("Salto\vvertical"), QStringLiteral("Literal _x000D_ y _x005F_")};
    // These products are only exported, not stored, so each name checked below has to come from
    // the workbook.
    QList<Producto> ps;
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        Producto p;
        p.id = p.sku = QStringLiteral("C") + QString::number(i + 1);
        p.nombre = nombres[i];
        p.categoria = QStringLiteral("General");
        p.unidad = Unidad::unid();
        p.precio = 100;
        ps << p;
    }
    auto r = importar::analizarFilas(importar::leerFilasExcel(exportar::exportarProductos(ps)), *repo);
    ASSERT_EQ(r.filas.size(), static_cast<size_t>(nombres.size()));
    for (qsizetype i = 0; i < nombres.size(); ++i)
        EXPECT_EQ(r.filas[static_cast<size_t>(i)].nombre, nombres[i]);

    auto otros = importar::analizarFilas(
        importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("escapes_openpyxl"))), *repo);
    ASSERT_EQ(otros.filas.size(), 5u);
    EXPECT_EQ(otros.filas[0].nombre, QStringLiteral("Caja 12\r\nunidades"));
    EXPECT_EQ(otros.filas[1].nombre, QStringLiteral("Tab\tuno")) << "trimmed as every text";
    // Here the underscore itself was escaped in the file, so one step of decoding must leave the
    // text as it is, without decoding it again.
    EXPECT_EQ(otros.filas[2].nombre, QStringLiteral("_x000D_ literal"));
}

}  // namespace test_importar_analisis

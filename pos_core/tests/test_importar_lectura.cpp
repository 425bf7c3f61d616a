/*
 * Checks how a product list in a spreadsheet becomes text, amounts in thousandths, column
 * positions and rows, and which message an unusable file gets. Single cells go through textoDe and
 * leer, and title rows built by titulos go to mapearEncabezado. Whole files go to leerFilasExcel
 * as bytes, either from the workbooks that libroDePrueba names or written on the spot by
 * xlsx::escribir. The tests share no state, so they can run alone or in any order.
 */
#include "apoyo_xlsx.h"
#include "excel/importar.h"

#include <gtest/gtest.h>
#include <limits>

namespace test_importar_lectura {

using xlsx::Celda;
using L = importar::LecturaCantidad::Tipo;

namespace {

// Holds just the part of a reading that the table below compares, so a case can state its result
// in braces. The reading's text is left out and checked on its own at the end of that test.
struct Lectura {
    L tipo;
    qint64 milesimas;
};

std::optional<QString> textoDe(const Celda& c) { return importar::texto(&c); }

// The reading takes both the typed cell and its text, so the text is derived here by
// importar::texto from the same cell; a pair that did not belong together would test nothing real.
Lectura leer(const Celda& c, bool esPrecio = false) {
    auto r = importar::leerCantidad(&c, importar::texto(&c), esPrecio);
    return {r.tipo, r.milesimas};
}

// Both operators stand in Lectura's own namespace, because EXPECT_EQ finds them there by
// argument-dependent lookup. A failure then prints the type's number, a slash and the thousandths.
bool operator==(const Lectura& a, const Lectura& b) { return a.tipo == b.tipo && a.milesimas == b.milesimas; }
std::ostream& operator<<(std::ostream& o, const Lectura& l) { return o << int(l.tipo) << "/" << l.milesimas; }

// A null pointer makes an empty cell, which allows a gap between titles. The position in the list
// is the column number that mapearEncabezado reports.
xlsx::Fila titulos(std::initializer_list<const char*> ts) {
    xlsx::Fila f;
    for (const char* t : ts)
        f.push_back(t ? Celda::deTexto(QString::fromUtf8(t)) : Celda{});
    return f;
}

}  // namespace

// A missing cell and an empty one both give no text, which differs from an empty string. Numbers
// take their short form: 2.0 loses its decimals and 1990.4 shows no binary tail.
TEST(ImportarLectura, TextoDeCadaTipoDeCelda) {
    EXPECT_EQ(importar::texto(nullptr), std::nullopt);
    EXPECT_EQ(textoDe(Celda{}), std::nullopt);
    EXPECT_EQ(textoDe(Celda::deTexto(QStringLiteral("  Pan  "))), QStringLiteral("Pan"));
    EXPECT_EQ(textoDe(Celda::deEntero(-12)), QStringLiteral("-12"));
    EXPECT_EQ(textoDe(Celda::deReal(2.0)), QStringLiteral("2"));
    EXPECT_EQ(textoDe(Celda::deReal(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(textoDe(Celda::deReal(1990.4)), QStringLiteral("1990.4"));
    EXPECT_EQ(textoDe(Celda::deBooleano(true)), QStringLiteral("VERDADERO"));
    EXPECT_EQ(textoDe(Celda::deBooleano(false)), QStringLiteral("FALSO"));
    EXPECT_EQ(textoDe(Celda::deFecha(QStringLiteral("2025-01-05"))), QStringLiteral("2025-01-05"));
}

TEST(ImportarLectura, LecturaDeCantidadesYPrecios) {
    struct Caso {
        Celda celda;
        // Matters for numeric cells as well as for text: the quantity 1.2345 is refused for its
        // fourth decimal, while the price 0.0005 is rounded to the thousandth, halves away from
        // zero, which gives 1, and -1 for its negative.
        bool esPrecio;
        Lectura esperado;
    };
    auto t = [](const char* s) { return Celda::deTexto(QString::fromUtf8(s)); };
    // In a quantity, a dot before three digits groups thousands, so "1.500" is 1500 units or
    // 1500000 thousandths, while "1.5" is 1500 thousandths. In a price the dot only groups, so
    // "1.5" and "1990.5" are refused. The comma marks decimals in both, as in "2,5" and
    // "1.234.567,5".
    const Caso casos[] = {
        {Celda{}, false, {L::vacio, 0}},
        {t("   "), false, {L::vacio, 0}},
        {Celda::deEntero(3), false, {L::numero, 3000}},
        {Celda::deEntero(-3), false, {L::numero, -3000}},
        {Celda::deReal(2.5), false, {L::numero, 2500}},
        {Celda::deReal(1.2345), false, {L::invalido, 0}},
        {Celda::deReal(1990.4), true, {L::numero, 1990400}},
        {Celda::deReal(990.5), true, {L::numero, 990500}},
        {Celda::deReal(0.0005), true, {L::numero, 1}},
        {Celda::deReal(-0.0005), true, {L::numero, -1}},
        {t("1.500"), false, {L::numero, 1500000}},
        {t("1.500"), true, {L::numero, 1500000}},
        {t("1.5"), false, {L::numero, 1500}},
        {t("1.5"), true, {L::invalido, 0}},
        {t("$ 2.990"), true, {L::numero, 2990000}},
        {t("12,345"), false, {L::numero, 12345}},
        {t("2,5"), false, {L::numero, 2500}},
        {t("1.234.567,5"), true, {L::numero, 1234567500}},
        {t("- 4"), false, {L::numero, -4000}},
        {t("1,2345"), false, {L::invalido, 0}},
        {t("1990.5"), true, {L::invalido, 0}},
        {t("abc"), false, {L::invalido, 0}},
        {t("-"), false, {L::invalido, 0}},
        {Celda::deBooleano(true), false, {L::invalido, 0}},
        {Celda::deFecha(QStringLiteral("2025-01-05")), true, {L::invalido, 0}},
        {Celda::deReal(std::numeric_limits<double>::infinity()), true, {L::invalido, 0}},
        // Beyond 64 bits: refused, never wrapped.
        {Celda::deEntero(std::numeric_limits<qint64>::max()), false, {L::invalido, 0}},
        {Celda::deReal(1e300), true, {L::invalido, 0}},
        {t("123456789012345678901234567890"), false, {L::invalido, 0}},
        {t("9223372036854775"), true, {L::invalido, 0}},
    };
    // The message adds esPrecio because the same text appears in the table under both rules, with
    // different results for "1.5".
    for (const auto& c : casos)
        EXPECT_EQ(leer(c.celda, c.esPrecio), c.esperado)
            << importar::texto(&c.celda).value_or(QStringLiteral("(vacía)")).toStdString() << " precio=" << c.esPrecio;
    // A refused reading still carries the text it was given, so the rejected value remains
    // available beside the result.
    const Celda c = t("1990.5");
    auto r = importar::leerCantidad(&c, QStringLiteral("1990.5"), true);
    EXPECT_EQ(r.texto, QStringLiteral("1990.5"));
}

TEST(ImportarLectura, TitulosPorSinonimos) {
    using M = std::map<QString, int>;
    // A title that is not recognised gets no key and does not shift the others: "P. Venta:" is
    // missing from the map, and "Stock*" keeps column 3.
    EXPECT_EQ(importar::mapearEncabezado(titulos({"N°", "Descripción", "P. Venta:", "Stock*"})),
              (M{{QStringLiteral("codigo"), 0}, {QStringLiteral("producto"), 1}, {QStringLiteral("stock"), 3}}));
    // The first column keeps the key precio with "Valor" further right, the empty cell is passed
    // over, and neither capitals nor repeated spaces prevent a match.
    EXPECT_EQ(importar::mapearEncabezado(titulos({"Precio", nullptr, "Valor", " NOMBRE  DEL  PRODUCTO "})),
              (M{{QStringLiteral("precio"), 0}, {QStringLiteral("producto"), 3}}));
    EXPECT_EQ(importar::mapearEncabezado(titulos({"Código", "Producto", "Categoría", "Unidad", "Stock", "Precio",
                                                   "Código de barras", "Precio de compra"})),
              (M{{QStringLiteral("codigo"), 0}, {QStringLiteral("producto"), 1}, {QStringLiteral("categoria"), 2},
                 {QStringLiteral("unidad"), 3}, {QStringLiteral("stock"), 4}, {QStringLiteral("precio"), 5},
                 {QStringLiteral("barras"), 6}, {QStringLiteral("costo"), 7}}));
    EXPECT_TRUE(importar::mapearEncabezado(titulos({"Precio del producto", "Códigos"})).empty())
        << "a title matches whole, never in part";
}

// Each limit of the reader says what to do about it: the advice to split the list only when the list itself
// runs past the last row read; a stray value far below it is named by its row; pictures are named as the cause.
TEST(ImportarLectura, ErroresDeArchivo) {
    // The messages are compared letter by letter, so a change to their wording, or to the limits
    // they quote, has to be made here too.
    const QString noLeido = QStringLiteral("No se pudo leer el archivo. Verifica que sea un Excel .xlsx (no .xls ni .csv).");
    const QString filas = QStringLiteral(
        "El archivo es demasiado grande para importarlo. Divide la lista en archivos de hasta 200.000 filas.");
    const QString peso = QStringLiteral(
        "El archivo es demasiado pesado para importarlo. Copia solo la lista de productos (sin imágenes ni otras "
        "hojas) a un libro nuevo, guárdalo y carga ese archivo.");
    const QString imagenes = QStringLiteral(
        "El archivo pesa demasiado por sus imágenes o fotos (más de 32 MB). La lista no las necesita: bórralas del "
        "Excel, guárdalo y vuelve a cargarlo.");
    const auto lejano = [](const char* fila) {
        return QStringLiteral("Hay datos en la fila ") + QString::fromUtf8(fila) +
               QStringLiteral(", muy por debajo de la lista, y solo se leen las primeras 200.000 filas. Borra lo que "
                              "haya en esa fila (o súbelo junto a la lista), guarda el archivo y vuelve a cargarlo.");
    };
    // 200.001 is the first row past the limit and 1.048.576 the last row an .xlsx sheet can have,
    // so the two far values cover both ends of the unread range.
    const std::pair<const char*, QString> casos[] = {
        {"cifrado", noLeido},
        {"dtd", noLeido},
        {"bomba", peso},
        {"foto_grande", imagenes},
        {"lista_larga", filas},
        {"producto_fuera_de_limite", lejano("200.001")},
        {"fin_lejano", lejano("1.048.576")},
    };
    for (const auto& [tipo, error] : casos) {
        auto r = importar::leerFilasExcel(pruebas::libroDePrueba(QString::fromUtf8(tipo)));
        EXPECT_EQ(r.error, error) << tipo;
        EXPECT_TRUE(r.filas.empty());
        EXPECT_TRUE(r.formulas.isEmpty());
    }
    // These 33 MiB are not a zip at all, yet the answer is about weight and not about an
    // unreadable file: the size decides before the content does.
    EXPECT_EQ(importar::leerFilasExcel(QByteArray(33 << 20, 'x')).error, peso);
    EXPECT_EQ(importar::leerFilasExcel(QByteArray("Código;Producto\n1;Pan\n")).error, noLeido);
    EXPECT_EQ(importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("sin_celdas"))).error,
              QStringLiteral("El archivo no tiene datos."));
    EXPECT_EQ(importar::leerFilasExcel(xlsx::escribir({xlsx::HojaSalida{QStringLiteral("Hoja1"), {}, {}}})).error,
              QStringLiteral("El archivo no tiene datos."));
}

TEST(ImportarLectura, PrimeraHojaConDatosDesdeSuPrimeraFila) {
    xlsx::HojaSalida vacia{QStringLiteral("Vacía"), {}, {}};
    xlsx::HojaSalida datos{QStringLiteral("Datos"), {}, {}};
    datos.filas = {{}, {}, {Celda{}, Celda::deTexto(QStringLiteral("x"))}, {Celda::deEntero(1)}};
    auto r = importar::leerFilasExcel(xlsx::escribir({vacia, datos}));
    ASSERT_FALSE(r.error);
    // The two empty rows at the top are kept, so a row's index plus one is still its number in the
    // sheet.
    ASSERT_EQ(r.filas.size(), 4u);
    for (const auto& f : r.filas)
        EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(r.filas[2][1].texto, QStringLiteral("x"));
}

// Values that no title maps, and stray values far away, are not kept; without a title row, nothing below
// the rows where it is looked for is kept either.
TEST(ImportarLectura, GuardaSoloLasColumnasDeLosTitulos) {
    auto r = importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("nota_lejana")));
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.filas.size(), 11u);
    EXPECT_EQ(r.columnas, (std::vector<int>{0, 1, 2}));
    r = importar::leerFilasExcel(pruebas::libroDePrueba(QStringLiteral("formula_tras_columna_ajena")));
    ASSERT_FALSE(r.error);
    // Each entry gives the sheet column of the kept cell in that position: {0, 2} means that
    // position 1 came from column C. That is why the value of C2 is found at filas[1][1] below.
    EXPECT_EQ(r.columnas, (std::vector<int>{0, 2}));
    ASSERT_EQ(r.filas.size(), 2u);
    EXPECT_EQ(r.filas[1].size(), 2u);
    EXPECT_DOUBLE_EQ(r.filas[1][1].real, 990.5);
    EXPECT_EQ(r.formulas, QSet<QString>{QStringLiteral("C2")}) << "references keep the sheet's columns";

    // Thirty rows must stay more than kFilasParaTitulos, or the cut would not show. Column B is
    // empty in all of them, so only 0 and 2 are kept.
    std::vector<xlsx::Fila> sinTitulos(30, xlsx::Fila{Celda::deTexto(QStringLiteral("nota")), Celda{}, Celda::deEntero(1)});
    r = importar::leerFilasExcel(xlsx::escribir({xlsx::HojaSalida{QStringLiteral("Notas"), {}, sinTitulos}}));
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.filas.size(), static_cast<size_t>(importar::kFilasParaTitulos));
    EXPECT_EQ(r.columnas, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.filas[0].size(), 2u);
}

}  // namespace test_importar_lectura

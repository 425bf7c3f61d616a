/*
 * Checks the money, quantity, text and unit helpers against fixed examples. Amounts are whole
 * pesos and quantities are thousandths, both in 64-bit integers, so 1500 stands for 1,5. The table
 * tests loop over rows of input and expected result and stream the input, so a failing row names
 * itself; where a row uses EXPECT, the remaining rows still run. A missing std::optional means the
 * text was refused, while broken arguments and overflow are expected as exceptions. The tests
 * share no state and can run in any order.
 */
#include "dinero.h"
#include "letras.h"
#include "error_pos.h"
#include "modelos.h"

#include <gtest/gtest.h>
#include <limits>

namespace test_dinero {

using namespace dinero;

TEST(Dinero, FormatearPesos) {
    // The minimum of qint64 has no positive counterpart, so a formatter that simply negates a
    // negative amount would overflow on the last row. The sign goes before the currency mark.
    const std::pair<qint64, const char*> casos[] = {
        {0, "$0"},
        {999, "$999"},
        {1000, "$1.000"},
        {-2345, "-$2.345"},
        {2345678, "$2.345.678"},
        {100000, "$100.000"},
        {std::numeric_limits<qint64>::min(), "-$9.223.372.036.854.775.808"}};
    for (const auto& [n, texto] : casos)
        EXPECT_EQ(formatearPesos(n), QString::fromUtf8(texto)) << n;
}

TEST(Dinero, FormatearCantidad) {
    // Trailing zeros of the fraction are dropped but inner ones stay: 1050 is 1 and 050
    // thousandths, printed "1,05", while 2000 loses the comma altogether. Dots group the whole
    // part, as in 2345678, printed "2.345,678".
    const std::pair<qint64, const char*> casos[] = {{1000, "1"},    {1500, "1,5"}, {1050, "1,05"},
                                                    {250, "0,25"},  {1, "0,001"},  {2345678, "2.345,678"},
                                                    {-500, "-0,5"}, {0, "0"},      {-2000, "-2"}};
    for (const auto& [n, texto] : casos)
        EXPECT_EQ(formatearCantidad(n), QString::fromUtf8(texto)) << n;
    // The suffix is the unit's abbreviation. A custom unit uses its own name in lower case and
    // gets no plural, hence "3 litro".
    EXPECT_EQ(formatearCantidadUnidad(1500, Unidad::kilo()), "1,5 kg");
    EXPECT_EQ(formatearCantidadUnidad(3000, Unidad::otra("litro", true)), "3 litro");
}

TEST(Dinero, TotalLineaRedondeaMitadesHaciaArriba) {
    // Price times thousandths, plus 500, divided by 1000. 333 × 500 = 166500 becomes 167000 and
    // gives 167; 1 × 499 becomes 999 and gives 0, while 1 × 500 reaches 1000 and gives 1.
    EXPECT_EQ(totalLinea(990, 1500), 1485);
    EXPECT_EQ(totalLinea(333, 500), 167);
    EXPECT_EQ(totalLinea(1, 499), 0);
    EXPECT_EQ(totalLinea(1, 500), 1);
    EXPECT_EQ(totalLinea(0, 5000), 0);
    // A negative value on either side is refused, even when the other one is valid.
    EXPECT_THROW(totalLinea(-1, 1000), ErrorArgumento);
    EXPECT_THROW(totalLinea(1, -1000), ErrorArgumento);
}

TEST(Dinero, TotalLineaQueNoCabeEn64BitsSeRechaza) {
    // The largest price the parser accepts times the largest quantity it accepts.
    EXPECT_THROW(totalLinea(999999999999, 999999999), ErrorPos);
    EXPECT_THROW(totalLinea(std::numeric_limits<qint64>::max(), 1), ErrorPos); // the +500 overflows
    // Just inside 64 bits still works.
    EXPECT_EQ(totalLinea(9223372036854, 1000), 9223372036854);
    // Plain addition must also report overflow instead of wrapping round to a negative total.
    EXPECT_THROW(sumar(std::numeric_limits<qint64>::max(), 1), ErrorPos);
}

TEST(Dinero, ParsearPesos) {
    // Dots, blanks and a leading "$" are ignored, and twelve digits is the longest amount
    // accepted. A comma, a sign, a letter or a full-width digit refuses the whole text. An empty
    // text or a lone "$" gives no value, which differs from the 0 that "0" gives.
    const std::pair<const char*, std::optional<qint64>> casos[] = {{"$ 23.456", 23456},
                                                                   {"0", 0},
                                                                   {"12,5", std::nullopt},
                                                                   {"1234567890123", std::nullopt},
                                                                   {"", std::nullopt},
                                                                   {"  $1.000 ", 1000},
                                                                   {"999999999999", 999999999999},
                                                                   {"-5", std::nullopt},
                                                                   {"12a", std::nullopt},
                                                                   {"$", std::nullopt},
                                                                   {"１２", std::nullopt}};
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(parsearPesos(QString::fromUtf8(texto)), esperado) << texto;
    // Tabs and no-break spaces between digits are skipped like ordinary spaces.
    EXPECT_EQ(parsearPesos(QStringLiteral("1\t000\u00a0000")), 1000000);
}

TEST(Dinero, ParsearCantidad) {
    // Each text is read twice, once for a unit that takes decimals and once for one sold whole,
    // since the unit decides whether a fraction is allowed.
    const Unidad partes = Unidad::kilo();
    const Unidad entera = Unidad::unid();
    struct Caso {
        const char* texto;
        std::optional<qint64> enPartes, entera;
    };
    // Here a dot is a decimal mark, not a thousands separator as in prices: "1.5" is 1500, and
    // "1.000,5" fails for having two marks. Up to six whole digits and three decimals fit. A whole
    // unit still takes "2,000" because its fraction is zero. Inner spaces vanish, so "3 5" reads
    // as 35.
    const Caso casos[] = {{"1,5", 1500, std::nullopt},
                          {"1.5", 1500, std::nullopt},
                          {"2,000", 2000, 2000},
                          {"0", std::nullopt, std::nullopt},
                          {"3 5", 35000, 35000},
                          {"1,", std::nullopt, std::nullopt},
                          {",5", std::nullopt, std::nullopt},
                          {"1000000", std::nullopt, std::nullopt},
                          {"999999,999", 999999999, std::nullopt},
                          {"999999", 999999000, 999999000},
                          {"0,001", 1, std::nullopt},
                          {"1,2345", std::nullopt, std::nullopt},
                          {"", std::nullopt, std::nullopt},
                          {"   ", std::nullopt, std::nullopt},
                          {"99999999999999999999999", std::nullopt, std::nullopt},
                          {"-1", std::nullopt, std::nullopt},
                          {" 12 ", 12000, 12000},
                          {"1.000,5", std::nullopt, std::nullopt}};
    for (const auto& c : casos) {
        EXPECT_EQ(parsearCantidad(QString::fromUtf8(c.texto), partes), c.enPartes) << c.texto;
        EXPECT_EQ(parsearCantidad(QString::fromUtf8(c.texto), entera), c.entera) << c.texto;
    }
    // The third argument admits zero, which the rows above refuse by default.
    EXPECT_EQ(parsearCantidad("0", entera, true), 0);
    EXPECT_EQ(parsearCantidad("0,000", partes, true), 0);
}

TEST(Dinero, NormalizarTexto) {
    // Folding is selective: ñ, ú, é and ü lose their marks, but ç and à are merely lowercased.
    // Runs of tabs, newlines and spaces become one space, and the ends are trimmed.
    const std::pair<const char*, const char*> casos[] = {
        {"  Ñandú   CAFÉ  ", "nandu cafe"}, {"Über", "uber"}, {"Ç à", "ç à"}, {"\tA\n\nb ", "a b"}, {"", ""}};
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(normalizarTexto(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
}

TEST(Unidades, IntegradasEnSuOrden) {
    QStringList codigos, abrev;
    for (const Unidad& u : Unidad::integradas()) {
        codigos << u.codigo;
        // The asterisk marks units that take decimals, so one list comparison covers order,
        // abbreviation and flag.
        abrev << u.abreviatura + (u.decimales ? "*" : "");
    }
    EXPECT_EQ(codigos, (QStringList{"unidad", "tarvo", "metro", "kilo"}));
    EXPECT_EQ(abrev, (QStringList{"un", "tr", "m*", "kg*"}));
    EXPECT_EQ(Unidad().codigo, "unidad");
}

TEST(Unidades, DesdeCodigoDeUnaUnidadPropia) {
    // A custom code is "otra", a 0 or 1 for decimals, and the name. Reading it capitalises the
    // name, so the code that comes back can differ from the one read.
    const Unidad u = Unidad::desdeCodigo("otra:1:litro");
    EXPECT_EQ(u.nombre, "Litro");
    EXPECT_TRUE(u.decimales);
    EXPECT_EQ(u.abreviatura, "litro");
    EXPECT_EQ(u.codigo, "otra:1:Litro");
    // Both names normalise to "Litro", so these units are equal; the decimals flag also counts in
    // the comparison.
    EXPECT_EQ(u, Unidad::otra("  litro ", true));
    EXPECT_NE(u, Unidad::otra("Litro", false));
    EXPECT_EQ(Unidad::desdeCodigo("kilo"), Unidad::kilo());
    // Inner runs of spaces collapse before the code is built, so reading that code back yields an
    // equal unit.
    const Unidad saco = Unidad::otra("saco   de  papas", false);
    EXPECT_EQ(saco.codigo, "otra:0:Saco de papas");
    EXPECT_EQ(Unidad::desdeCodigo(saco.codigo), saco);
}

TEST(Unidades, CodigosDesconocidos) {
    // Built-in codes are case sensitive, the flag must be 0 or 1, and a blank or absent name is
    // refused.
    for (const char* c : {"litro", "otra:2:Litro", "otra:1:", "otra:1:   ", "Kilo", "", "otra:0"}) {
        try {
            Unidad::desdeCodigo(QString::fromUtf8(c));
            ADD_FAILURE() << c;
        } catch (const ErrorArgumento& e) {
            // The message repeats the code exactly as received, trailing spaces included.
            EXPECT_EQ(e.mensaje(), QStringLiteral("Unidad desconocida: ") + QString::fromUtf8(c));
        }
    }
}

TEST(Unidades, OtraRechazaNombresVaciosOLargos) {
    // Caught by hand rather than with EXPECT_THROW because the message text is checked too.
    try {
        Unidad::otra("  ", false);
        ADD_FAILURE();
    } catch (const ErrorArgumento& e) {
        EXPECT_EQ(e.mensaje(), "La unidad necesita un nombre.");
    }
    EXPECT_NO_THROW(Unidad::otra(QString(30, 'a'), false));
    QString emojis;
    // This emoji takes two UTF-16 units, so the name holds 60 of them; a limit based on
    // QString::size() would wrongly refuse it.
    for (int i = 0; i < 30; ++i)
        emojis += QString::fromUtf8("\U0001F4E6");
    EXPECT_NO_THROW(Unidad::otra(emojis, false)) << "30 letters as a person sees them";
    // One letter past the limit, with plain letters and with emoji.
    for (const QString& largo : {QString(31, 'a'), emojis + QStringLiteral("a")}) {
        try {
            Unidad::otra(largo, false);
            ADD_FAILURE();
        } catch (const ErrorArgumento& e) {
            EXPECT_EQ(e.mensaje(), "El nombre de la unidad es muy largo (máximo 30 letras).");
        }
    }
}

TEST(Texto, ContarLetrasComoSeVen) {
    // A letter with its combining accent, a flag made of two regional symbols, a joined emoji
    // sequence and a CR LF pair each count as one.
    const std::pair<const char*, int> casos[] = {
        {"", 0}, {"Caja", 4}, {"ñandú", 5}, {"n\u0303andu\u0301", 5}, {"\U0001F4E6", 1},
        {"\U0001F1E8\U0001F1F1", 1}, {"\U0001F469\u200D\U0001F467", 1}, {"a\r\nb", 3},
    };
    for (const auto& [texto, n] : casos)
        EXPECT_EQ(letras::contar(QString::fromUtf8(texto)), n) << texto;
}

// Shortening a text takes whole characters (never half an emoji), and the stored length counts code points.
TEST(Texto, QuitarLaUltimaLetraYContarPuntosDeCodigo) {
    struct Caso {
        const char* texto;
        const char* sinUltima;
        qsizetype puntos;
    };
    // "cafe" plus a combining accent is five code points, yet removing the last letter takes the e
    // and its accent together. The flag row has six code points of text and two for the flag. An
    // empty text stays empty.
    const Caso casos[] = {
        {"", "", 0},
        {"Caja", "Caj", 4},
        {"0 \U0001F34E\U0001F34E", "0 \U0001F34E", 4},
        {"Chile \U0001F1E8\U0001F1F1", "Chile ", 8},
        {"ok \U0001F44D\U0001F3FD", "ok ", 5},
        {"cafe\u0301", "caf", 5},
    };
    for (const auto& c : casos) {
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(letras::sinUltima(t), QString::fromUtf8(c.sinUltima)) << c.texto;
        EXPECT_EQ(letras::puntosDeCodigo(t), c.puntos) << c.texto;
    }
}

TEST(Unidades, DesdeTextoConoceLasVeintePalabras) {
    const std::pair<const char*, const char*> palabras[] = {
        {"unidad", "unidad"}, {"unidades", "unidad"}, {"un", "unidad"},      {"u", "unidad"},
        {"und", "unidad"},    {"unid", "unidad"},     {"tarvo", "tarvo"},    {"tarvos", "tarvo"},
        {"tr", "tarvo"},      {"metro", "metro"},     {"metros", "metro"},   {"m", "metro"},
        {"mt", "metro"},      {"mts", "metro"},       {"kilo", "kilo"},      {"kilos", "kilo"},
        {"kg", "kilo"},       {"kgs", "kilo"},        {"kilogramo", "kilo"}, {"kilogramos", "kilo"}};
    for (const auto& [palabra, codigo] : palabras) {
        const auto u = Unidad::desdeTexto(QString::fromUtf8(palabra));
        // ASSERT stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(u) << palabra;
        EXPECT_EQ(u->codigo, QString::fromUtf8(codigo)) << palabra;
    }
    // Case, accents and outer spaces do not matter. An unknown word gives no unit; it does not
    // create a custom one.
    EXPECT_EQ(Unidad::desdeTexto("  KG ")->codigo, "kilo");
    EXPECT_EQ(Unidad::desdeTexto("Kilógramo")->codigo, "kilo");
    EXPECT_FALSE(Unidad::desdeTexto("saco"));
    EXPECT_FALSE(Unidad::desdeTexto(""));
}

TEST(Unidades, SeVendeEnPartes) {
    // Matching ignores case, accents and repeated spaces, and covers plurals and short forms.
    // Words it does not know, and empty text, count as sold whole.
    for (const char* s : {"Litro", " LTS ", "Metro  Cúbico", "metros cubicos", "g", "Pulgadas", "m2"})
        EXPECT_TRUE(Unidad::seVendeEnPartes(QString::fromUtf8(s))) << s;
    for (const char* s : {"saco", "caja", "docena", ""})
        EXPECT_FALSE(Unidad::seVendeEnPartes(QString::fromUtf8(s))) << s;
}

}  // namespace test_dinero

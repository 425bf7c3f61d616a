/*
 * Exercises the .xlsx reader and writer: cell types, the shape of the grid, formulas, limits,
 * refused input, partial reading and escaped characters. Apart from the checks on escape functions
 * and column letters, each test gets bytes from xlsx::escribir or libroDePrueba and opens them
 * with LectorXlsx, often through primeraConDatos. Writing and reading back tests both sides
 * together, so a mistake they shared would go unseen; the workbooks laid out as other programs
 * save them hold the reader to account by itself.
 */
#include "apoyo_xlsx.h"
#include "excel/libro_xlsx.h"

#include <gtest/gtest.h>

namespace test_libro_xlsx {

using xlsx::Celda;
using Tipo = xlsx::Celda::Tipo;

namespace {

// Reads the sheets in order and stops at the first that has rows; when none has, the result is an
// empty Hoja. Exceptions from opening or reading pass through, which RechazaEntradasMalas depends
// on.
xlsx::Hoja primeraConDatos(const QByteArray& bytes) {
    xlsx::LectorXlsx l(bytes);
    for (int i = 0; i < l.hojas().size(); ++i) {
        auto h = l.leerHoja(i);
        if (!h.filas.empty())
            return h;
    }
    return {};
}

// The type is checked too, because dates also keep their value in texto and the string alone would
// not tell them apart.
void esperarTexto(const Celda& c, const char* t) {
    EXPECT_EQ(c.tipo, Tipo::Texto) << t;
    EXPECT_EQ(c.texto, QString::fromUtf8(t));
}

}  // namespace

TEST(LibroXlsx, LeeLoQueEscribeConTiposYGrillaRectangular) {
    xlsx::HojaSalida h{QStringLiteral("Datos"), {10, 20}, {}};
    // The rows have 2, 3, 0 and 2 cells. All must come back 3 wide, and the empty third row must
    // stay because a row with a value follows it.
    h.filas.push_back({Celda::deTexto(QStringLiteral("Código")), Celda::deTexto(QStringLiteral("Ñandú"))});
    h.filas.push_back({Celda::deEntero(-42), Celda{}, Celda::deReal(1.5)});
    h.filas.push_back({});
    // This is 2^53 - 1, the top of the range in which a double holds every whole number exactly,
    // so it must return as the same integer.
    h.filas.push_back({Celda{}, Celda::deEntero(9007199254740991LL)});
    auto hoja = primeraConDatos(xlsx::escribir({h}));
    EXPECT_EQ(hoja.nombre, QStringLiteral("Datos"));
    ASSERT_EQ(hoja.filas.size(), 4u);
    for (const auto& f : hoja.filas)
        EXPECT_EQ(f.size(), 3u);
    esperarTexto(hoja.filas[0][0], "Código");
    esperarTexto(hoja.filas[0][1], "Ñandú");
    EXPECT_EQ(hoja.filas[1][0].tipo, Tipo::Entero);
    EXPECT_EQ(hoja.filas[1][0].entero, -42);
    EXPECT_TRUE(hoja.filas[1][1].vacia());
    EXPECT_EQ(hoja.filas[1][2].tipo, Tipo::Real);
    EXPECT_DOUBLE_EQ(hoja.filas[1][2].real, 1.5);
    EXPECT_TRUE(hoja.filas[2][0].vacia());
    EXPECT_EQ(hoja.filas[3][1].entero, 9007199254740991LL);
    EXPECT_TRUE(hoja.formulas.isEmpty());
}

// A sheet laid out as LibreOffice saves it: data on the second sheet, relationships out of order, rich
// text with a phonetic hint, cached formula results, dates through a custom format, booleans and errors.
TEST(LibroXlsx, LeeUnLibroAlEstiloDeLibreOffice) {
    xlsx::LectorXlsx l(pruebas::libroDePrueba(QStringLiteral("libreoffice")));
    // The names follow the order of the workbook, and the index given to leerHoja is a position in
    // this list.
    EXPECT_EQ(l.hojas(), (QStringList{QStringLiteral("Notas"), QStringLiteral("Productos")}));
    EXPECT_TRUE(l.leerHoja(0).filas.empty()) << "a styled cell without a value is no data";
    auto h = l.leerHoja(1);
    ASSERT_EQ(h.filas.size(), 3u);
    ASSERT_EQ(h.filas[0].size(), 7u);
    esperarTexto(h.filas[0][0], "Código");
    esperarTexto(h.filas[1][1], "Pan amasado");
    EXPECT_EQ(h.filas[1][3].tipo, Tipo::Real);
    EXPECT_DOUBLE_EQ(h.filas[1][3].real, 2.5);
    EXPECT_EQ(h.filas[1][4].tipo, Tipo::Real);
    EXPECT_DOUBLE_EQ(h.filas[1][4].real, 1990.4);
    // The file holds a date as a number, and only the cell's format makes it one. A whole day
    // reads without a time; three quarters of a day more, as in the row below, reads 18:00:00.
    EXPECT_EQ(h.filas[1][5].tipo, Tipo::Fecha);
    EXPECT_EQ(h.filas[1][5].texto, QStringLiteral("2025-01-05"));
    EXPECT_EQ(h.filas[1][6].tipo, Tipo::Booleano);
    EXPECT_TRUE(h.filas[1][6].booleano);
    esperarTexto(h.filas[2][1], "Jugo naranja");
    esperarTexto(h.filas[2][2], "Litro");
    EXPECT_EQ(h.filas[2][3].tipo, Tipo::Entero) << "a thousands format is no date";
    EXPECT_EQ(h.filas[2][3].entero, 12);
    // A cell whose result is an error is read as text with the error's name and does not stop the
    // reading.
    esperarTexto(h.filas[2][4], "#DIV/0!");
    EXPECT_EQ(h.filas[2][5].texto, QStringLiteral("2025-01-05 18:00:00"));
    EXPECT_FALSE(h.filas[2][6].booleano);
    // Formulas are named by sheet reference while their cached results fill the grid: E2 is
    // filas[1][4], B3 is filas[2][1], and E3 is filas[2][4], the one with the error.
    EXPECT_EQ(h.formulas, (QSet<QString>{QStringLiteral("E2"), QStringLiteral("B3"), QStringLiteral("E3")}));
}

// openpyxl writes formulas without a cached value: such a cell reads as empty, and is still reported.
TEST(LibroXlsx, LeeUnLibroDeOpenpyxl) {
    auto h = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("openpyxl")));
    EXPECT_EQ(h.nombre, QStringLiteral("Lista"));
    ASSERT_EQ(h.filas.size(), 5u);
    ASSERT_EQ(h.filas[0].size(), 8u);
    esperarTexto(h.filas[1][1], "Pan amasado");
    EXPECT_DOUBLE_EQ(h.filas[1][2].real, 2.5);
    EXPECT_EQ(h.filas[1][3].entero, 1990);
    EXPECT_EQ(h.filas[1][4].tipo, Tipo::Fecha);
    EXPECT_EQ(h.filas[1][4].texto, QStringLiteral("2025-01-05"));
    EXPECT_TRUE(h.filas[1][5].booleano);
    // This is D3. Its presence in formulas, checked below, is what tells it from a cell that was
    // left blank.
    EXPECT_TRUE(h.filas[2][3].vacia());
    EXPECT_EQ(h.filas[2][4].tipo, Tipo::Fecha);
    EXPECT_EQ(h.filas[2][4].texto, QStringLiteral("2025-01-05 18:00:00"));
    // The reader keeps outer spaces; trimming them is left to importar::texto.
    esperarTexto(h.filas[4][7], "  nota  ");
    EXPECT_EQ(h.formulas, QSet<QString>{QStringLiteral("D3")});
}

TEST(LibroXlsx, NumerosMasAllaDe64BitsSonReales) {
    auto h = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("numero_enorme")));
    ASSERT_EQ(h.filas.size(), 1u);
    // Values that qint64 cannot hold must turn into Real, since forcing them into an integer would
    // yield a different number.
    for (const auto& c : h.filas[0])
        EXPECT_EQ(c.tipo, Tipo::Real);
    EXPECT_DOUBLE_EQ(h.filas[0][2].real, 1e300);
}

TEST(LibroXlsx, CeldasConFormatoPeroSinValorNoEstiranLaGrilla) {
    // Only values set the size of the grid. If formats counted, this single value would come back
    // inside a grid stretched out to the formatted cell.
    auto h = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("formato_lejano")));
    ASSERT_EQ(h.filas.size(), 1u);
    EXPECT_EQ(h.filas[0].size(), 1u);
}

// Every damaged, foreign or oversized input is refused with ErrorXlsx (ErrorXlsxGrande for the oversized
// ones): no crash, no huge grid.
TEST(LibroXlsx, RechazaEntradasMalas) {
    // A zip is opened from the record at its end, so the two cuts made from this workbook, half of
    // it and just 10 bytes, both leave it unreadable.
    QByteArray valido = pruebas::libroDePrueba(QStringLiteral("libreoffice"));
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        bool grande;
    };
    std::vector<Caso> casos = {
        {"vacío", {}, false},
        {"csv", QByteArray("Código;Producto;Precio\nA1;Pan;1990\n"), false},
        {"xls cifrado", pruebas::libroDePrueba(QStringLiteral("cifrado")), false},
        {"truncado", valido.left(valido.size() / 2), false},
        {"sin final", valido.left(valido.size() - 10), false},
        {"bomba", pruebas::libroDePrueba(QStringLiteral("bomba")), true},
        {"DTD", pruebas::libroDePrueba(QStringLiteral("dtd")), false},
        {"demasiado grande", QByteArray(33 << 20, 'x'), true},
    };
    for (const auto& c : casos) {
        // C++ takes the first handler that matches, so the one for oversized input goes before the
        // general one. An exception of another type is caught by neither and fails the test.
        try {
            primeraConDatos(c.bytes);
            ADD_FAILURE() << c.nombre;
        } catch (const xlsx::ErrorXlsxGrande&) {
            EXPECT_TRUE(c.grande) << c.nombre;
        } catch (const xlsx::ErrorXlsx&) {
            EXPECT_FALSE(c.grande) << c.nombre;
        }
    }
}

// A value right of the last column or below the last row read is left out (the latter is reported), never
// refused nor padded; a grid over the cell limit is refused as too large.
TEST(LibroXlsx, LimitesDejanFueraLoLejanoYRechazanLoGrande) {
    auto xfd = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("columna_xfd")));
    ASSERT_EQ(xfd.filas.size(), 1u);
    EXPECT_EQ(xfd.filas[0].size(), 1u);
    // Rows count from 1 here, so 0 is free to mean that no value lies below the last row read. A
    // value lost to the right is not reported through this field.
    EXPECT_EQ(xfd.filaDeMas, 0);
    auto lejana = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("fila_maxima")));
    ASSERT_EQ(lejana.filas.size(), 1u);
    EXPECT_EQ(lejana.filas[0].size(), 1u);
    EXPECT_EQ(lejana.filaDeMas, 1048576) << "the first row with a value below the last one read";

    xlsx::HojaSalida h{QStringLiteral("Datos"), {}, {}};
    for (int i = 0; i < 5; ++i)
        h.filas.push_back({Celda::deEntero(i), Celda{}, Celda::deEntero(i)});
    const QByteArray bytes = xlsx::escribir({h});
    xlsx::Limites corto;
    // Of the columns A and C that hold values, only A lies within the two allowed, and the empty B
    // adds no width. Rows 1 to 3 are read, so row 4 is the first left out.
    corto.filas = 3;
    corto.columnas = 2;
    auto recortada = xlsx::LectorXlsx(bytes, corto).leerHoja(0);
    ASSERT_EQ(recortada.filas.size(), 3u);
    EXPECT_EQ(recortada.filas[0].size(), 1u) << "the third column is beyond the last one read";
    EXPECT_EQ(recortada.filas[2][0].entero, 2);
    EXPECT_EQ(recortada.filaDeMas, 4);
    xlsx::Limites pocasCeldas;
    pocasCeldas.celdas = 14;  // 10 values, but a grid of 5 x 3
    EXPECT_THROW(xlsx::LectorXlsx(bytes, pocasCeldas).leerHoja(0), xlsx::ErrorXlsxGrande);
    // Now the 10 values alone pass the limit, without counting the gaps of the grid.
    pocasCeldas.celdas = 9;
    EXPECT_THROW(xlsx::LectorXlsx(bytes, pocasCeldas).leerHoja(0), xlsx::ErrorXlsxGrande);
}

// With a Recorte, the reading keeps only the columns chosen from the first rows (renumbered in order), and
// no row after the first ones when so chosen.
TEST(LibroXlsx, RecorteGuardaSoloLoElegido) {
    xlsx::HojaSalida h{QStringLiteral("Datos"), {}, {}};
    h.filas.push_back({Celda::deTexto(QStringLiteral("a")), Celda::deTexto(QStringLiteral("b")), Celda{},
                       Celda::deTexto(QStringLiteral("d"))});
    for (int i = 1; i <= 3; ++i)
        h.filas.push_back({Celda::deEntero(i), Celda::deEntero(10 * i), Celda::deEntero(100 * i), Celda::deEntero(1000 * i)});
    // The only value is in column F, which the selection below leaves out, so this row must
    // disappear from the result instead of ending it as an empty one.
    h.filas.push_back({Celda{}, Celda{}, Celda{}, Celda{}, Celda{}, Celda::deTexto(QStringLiteral("lejos"))});
    const QByteArray bytes = xlsx::escribir({h});

    std::vector<xlsx::Fila> vistas;
    xlsx::Recorte recorte;
    recorte.filasCabecera = 2;
    recorte.elegir = [&](const std::vector<xlsx::Fila>& primeras) {
        vistas = primeras;
        // The columns are given out of order on purpose: they come back as {1, 3}, so "b" is at
        // position 0 and "d" at 1. The second value says whether rows after the first ones are
        // kept.
        return xlsx::Seleccion{{3, 1}, true};
    };
    auto hoja = xlsx::LectorXlsx(bytes).leerHoja(0, recorte);
    ASSERT_EQ(vistas.size(), 2u);
    // The first rows are as wide as their own values, 4 cells; column F, used only further down,
    // does not count yet.
    EXPECT_EQ(vistas[0].size(), 4u);
    EXPECT_EQ(vistas[1][2].entero, 100);
    EXPECT_EQ(hoja.columnas, (std::vector<int>{1, 3}));
    ASSERT_EQ(hoja.filas.size(), 4u) << "the last row holds nothing kept";
    for (const auto& f : hoja.filas)
        EXPECT_EQ(f.size(), 2u);
    esperarTexto(hoja.filas[0][0], "b");
    esperarTexto(hoja.filas[0][1], "d");
    EXPECT_EQ(hoja.filas[3][0].entero, 30);
    EXPECT_EQ(hoja.filas[3][1].entero, 3000);
    EXPECT_TRUE(hoja.conValores);

    // With false the reading ends with the two header rows, so only "a" and the 1 below it remain.
    recorte.elegir = [](const std::vector<xlsx::Fila>&) { return xlsx::Seleccion{{0}, false}; };
    hoja = xlsx::LectorXlsx(bytes).leerHoja(0, recorte);
    ASSERT_EQ(hoja.filas.size(), 2u);
    EXPECT_EQ(hoja.filas[1][0].entero, 1);
}

// Text stores a character that XML cannot hold as _xHHHH_ and a literal "_x" as _x005F_x; a malformed or
// unpaired form stays as written. What the writer protects reads back unchanged.
TEST(LibroXlsx, FormasEscapadasDelTexto) {
    // Decoding makes a single pass: _x005F_ gives an underscore, and the x000D_ after it is not
    // joined to that underscore and decoded again. Hex digits may be in either case but the x must
    // be lower case. Two surrogates make one character only when their forms touch in the right
    // order; apart or reversed, they stay as written.
    const std::pair<const char*, const char*> casos[] = {
        {"Caja 12_x000D_\nunidades", "Caja 12\r\nunidades"},
        {"_x0009_a_x000B_", "\ta\v"},
        {"_x005F_x000D_", "_x000D_"},
        {"_x005f_", "_"},
        {"__x0041_", "_A"},
        {"_xD83D__xDE00_", "\U0001F600"},
        {"_xD83D_ _xDE00_ _xDE00__xD83D_", "_xD83D_ _xDE00_ _xDE00__xD83D_"},
        {"_xZZ00_ _x12_ _X000D_ _x000D _x 000D_", "_xZZ00_ _x12_ _X000D_ _x000D _x 000D_"},
    };
    for (const auto& [escrito, leido] : casos) {
        const QString e = QString::fromUtf8(escrito);
        const QString l = QString::fromUtf8(leido);
        EXPECT_EQ(xlsx::decodificarEscapes(e), l) << escrito;
        // Protecting and then decoding must return any text, here one that itself looks like an
        // escape; without the protection, a typed _x000D_ would come back as a carriage return.
        EXPECT_EQ(xlsx::decodificarEscapes(xlsx::protegerEscapes(e)), e) << escrito;
        EXPECT_EQ(xlsx::decodificarEscapes(xlsx::protegerEscapes(l)), l) << escrito;
    }
}

TEST(LibroXlsx, LeeTextosEscapadosDeOtrosProgramas) {
    auto lo = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("escapes_libreoffice")));
    ASSERT_EQ(lo.filas.size(), 4u);
    esperarTexto(lo.filas[1][0], "Caja 12\r\nunidades\v");
    esperarTexto(lo.filas[2][0], "Tab\ty _x000D_\U0001F600");
    esperarTexto(lo.filas[3][0], "F\nG");
    auto op = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("escapes_openpyxl")));
    const char* esperados[] = {"Caja 12\r\nunidades", "Tab\tuno\v", "_x000D_ literal", "Emoji \U0001F600",
                               "Mal _xZZ00_ _x12_ _xD83D_ _X000D_ \r"};
    // Row 0 holds the titles, hence the extra row and the i + 1 below; the texts are in column B.
    ASSERT_EQ(op.filas.size(), std::size(esperados) + 1);
    for (size_t i = 0; i < std::size(esperados); ++i)
        esperarTexto(op.filas[i + 1][1], esperados[i]);
}

// What the till writes reads back the same, control characters and literal escape forms included.
TEST(LibroXlsx, TextosConCaracteresDeControlVuelvenIguales) {
    // XML parsing turns a bare \r\n into \n, and XML 1.0 does not admit \v or \x01 at all, so
    // these texts survive only if the writer escapes them.
    const QStringList textos = {QStringLiteral("Caja 12\r\nunidades"), QStringLiteral("a\tb\vc\x01"),
                                QStringLiteral("Literal _x000D_ y _x005F_"), QString::fromUtf8("Emoji \U0001F600 _xD83D_")};
    xlsx::HojaSalida h{QStringLiteral("Datos"), {}, {}};
    for (const QString& t : textos)
        h.filas.push_back({Celda::deTexto(t)});
    auto hoja = primeraConDatos(xlsx::escribir({h}));
    ASSERT_EQ(hoja.filas.size(), static_cast<size_t>(textos.size()));
    for (qsizetype i = 0; i < textos.size(); ++i)
        EXPECT_EQ(hoja.filas[static_cast<size_t>(i)][0].texto, textos[i]);
}

// Columns count from 0 and the letters have no zero digit, so AA follows Z. XFD is 24 * 676 + 6 *
// 26 + 4 = 16384 counting from 1, that is index 16383, the last column of a sheet.
TEST(LibroXlsx, LetrasDeColumna) {
    EXPECT_EQ(xlsx::letrasColumna(0), QStringLiteral("A"));
    EXPECT_EQ(xlsx::letrasColumna(25), QStringLiteral("Z"));
    EXPECT_EQ(xlsx::letrasColumna(26), QStringLiteral("AA"));
    EXPECT_EQ(xlsx::letrasColumna(16383), QStringLiteral("XFD"));
}

}  // namespace test_libro_xlsx

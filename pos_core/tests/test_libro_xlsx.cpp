#include "apoyo_xlsx.h"
#include "excel/libro_xlsx.h"

#include <gtest/gtest.h>

using xlsx::Celda;
using Tipo = xlsx::Celda::Tipo;

namespace {

xlsx::Hoja primeraConDatos(const QByteArray& bytes) {
    xlsx::LectorXlsx l(bytes);
    for (int i = 0; i < l.hojas().size(); ++i) {
        auto h = l.leerHoja(i);
        if (!h.filas.empty())
            return h;
    }
    return {};
}

void esperarTexto(const Celda& c, const char* t) {
    EXPECT_EQ(c.tipo, Tipo::Texto) << t;
    EXPECT_EQ(c.texto, QString::fromUtf8(t));
}

}  // namespace

TEST(LibroXlsx, LeeLoQueEscribeConTiposYGrillaRectangular) {
    xlsx::HojaSalida h{QStringLiteral("Datos"), {10, 20}, {}};
    h.filas.push_back({Celda::deTexto(QStringLiteral("Código")), Celda::deTexto(QStringLiteral("Ñandú"))});
    h.filas.push_back({Celda::deEntero(-42), Celda{}, Celda::deReal(1.5)});
    h.filas.push_back({});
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
    EXPECT_EQ(h.filas[1][5].tipo, Tipo::Fecha);
    EXPECT_EQ(h.filas[1][5].texto, QStringLiteral("2025-01-05"));
    EXPECT_EQ(h.filas[1][6].tipo, Tipo::Booleano);
    EXPECT_TRUE(h.filas[1][6].booleano);
    esperarTexto(h.filas[2][1], "Jugo naranja");
    esperarTexto(h.filas[2][2], "Litro");
    EXPECT_EQ(h.filas[2][3].tipo, Tipo::Entero) << "a thousands format is no date";
    EXPECT_EQ(h.filas[2][3].entero, 12);
    esperarTexto(h.filas[2][4], "#DIV/0!");
    EXPECT_EQ(h.filas[2][5].texto, QStringLiteral("2025-01-05 18:00:00"));
    EXPECT_FALSE(h.filas[2][6].booleano);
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
    EXPECT_TRUE(h.filas[2][3].vacia());
    EXPECT_EQ(h.filas[2][4].tipo, Tipo::Fecha);
    EXPECT_EQ(h.filas[2][4].texto, QStringLiteral("2025-01-05 18:00:00"));
    esperarTexto(h.filas[4][7], "  nota  ");
    EXPECT_EQ(h.formulas, QSet<QString>{QStringLiteral("D3")});
}

TEST(LibroXlsx, NumerosMasAllaDe64BitsSonReales) {
    auto h = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("numero_enorme")));
    ASSERT_EQ(h.filas.size(), 1u);
    for (const auto& c : h.filas[0])
        EXPECT_EQ(c.tipo, Tipo::Real);
    EXPECT_DOUBLE_EQ(h.filas[0][2].real, 1e300);
}

TEST(LibroXlsx, CeldasConFormatoPeroSinValorNoEstiranLaGrilla) {
    auto h = primeraConDatos(pruebas::libroDePrueba(QStringLiteral("formato_lejano")));
    ASSERT_EQ(h.filas.size(), 1u);
    EXPECT_EQ(h.filas[0].size(), 1u);
}

// Every damaged, foreign or oversized input is refused with ErrorXlsx: no crash, no huge grid.
TEST(LibroXlsx, RechazaEntradasMalas) {
    QByteArray valido = pruebas::libroDePrueba(QStringLiteral("libreoffice"));
    struct Caso {
        const char* nombre;
        QByteArray bytes;
    };
    std::vector<Caso> casos = {
        {"vacío", {}},
        {"csv", QByteArray("Código;Producto;Precio\nA1;Pan;1990\n")},
        {"xls cifrado", pruebas::libroDePrueba(QStringLiteral("cifrado"))},
        {"truncado", valido.left(valido.size() / 2)},
        {"sin final", valido.left(valido.size() - 10)},
        {"bomba", pruebas::libroDePrueba(QStringLiteral("bomba"))},
        {"columna XFD", pruebas::libroDePrueba(QStringLiteral("columna_xfd"))},
        {"fila 1048576", pruebas::libroDePrueba(QStringLiteral("fila_maxima"))},
        {"DTD", pruebas::libroDePrueba(QStringLiteral("dtd"))},
        {"demasiado grande", QByteArray(33 << 20, 'x')},
    };
    for (const auto& c : casos)
        EXPECT_THROW(primeraConDatos(c.bytes), xlsx::ErrorXlsx) << c.nombre;
}

TEST(LibroXlsx, LetrasDeColumna) {
    EXPECT_EQ(xlsx::letrasColumna(0), QStringLiteral("A"));
    EXPECT_EQ(xlsx::letrasColumna(25), QStringLiteral("Z"));
    EXPECT_EQ(xlsx::letrasColumna(26), QStringLiteral("AA"));
    EXPECT_EQ(xlsx::letrasColumna(16383), QStringLiteral("XFD"));
}

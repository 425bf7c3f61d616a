#include "apoyo_pdf.h"
#include "pdf/diseno_pdf.h"
#include "pdf/texto_pdf.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace test_diseno_pdf {

using namespace diseno_pdf;
using pruebas_pdf::PdfLeido;

TEST(TextoPdf, DejaLatin1YReemplazaLoDemas) {
    struct Caso {
        QString entrada, esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("Café “Premium” – 1… 😀"), QStringLiteral("Café \"Premium\" - 1... ?")},
        {QStringLiteral("‘a’ — b • c € ″ ′"), QStringLiteral("'a' - b · c EUR \" '")},
        {QStringLiteral("2 × 3 ñ ¡ ° · ÿ"), QStringLiteral("2 × 3 ñ ¡ ° · ÿ")},
        {QStringLiteral("漢字"), QStringLiteral("??")},
        // An unpaired surrogate is one unprintable code point, on either side of the text.
        {QString(QChar(0xD83D)) + QStringLiteral("x") + QString(QChar(0xDE00)), QStringLiteral("?x?")},
        {QString(), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(texto_pdf::textoPdf(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST(DocumentoPdf, PartirCortaEnBlancosYPalabrasLargas) {
    Documento doc;
    const Estilo e{10, false};
    const double ancho = 60;
    struct Caso {
        QString texto;
        QStringList esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("corto"), {QStringLiteral("corto")}},
        {QStringLiteral("uno dos tres cuatro"), {QStringLiteral("uno dos tres"), QStringLiteral("cuatro")}},
        {QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a   b"), {QStringLiteral("a   b")}},
    };
    for (const Caso& c : casos) {
        const QStringList l = doc.partir(c.texto, e, ancho);
        EXPECT_EQ(l, c.esperado) << c.texto.toStdString();
        for (const QString& x : l)
            EXPECT_LE(doc.ancho(x, e), ancho + 0.01) << x.toStdString();
    }
    // A word wider than the line is broken where it stops fitting, and the rest wraps on.
    const QString largo = QStringLiteral("Supercalifragilisticoespialidoso ya");
    const QStringList partes = doc.partir(largo, e, ancho);
    ASSERT_GE(partes.size(), 2);
    EXPECT_EQ(partes.join(QString()), largo);  // broken inside the word: nothing lost or added
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        EXPECT_LE(doc.ancho(partes[i], e), ancho + 0.01);
        if (!partes[i + 1].startsWith(QLatin1String("ya"))) {  // broken inside the word: no letter more fits
            EXPECT_GT(doc.ancho(partes[i] + partes[i + 1].left(1), e), ancho);
        }
    }
    // Every line fits even in a column narrower than one letter would need twice.
    const QStringList angosto = doc.partir(QStringLiteral("MMMM"), e, 9);
    EXPECT_EQ(angosto, (QStringList{"M", "M", "M", "M"}));
}

TEST(DocumentoPdf, MideComoHelvetica) {
    Documento doc;
    // Standard Helvetica widths: "M" 833 units, "i" 222; bold "M" 833, bold "i" 278.
    EXPECT_NEAR(doc.ancho(QStringLiteral("Mi"), Estilo{10, false}), 10.55, 1e-6);
    EXPECT_NEAR(doc.ancho(QStringLiteral("Mi"), Estilo{10, true}), 11.11, 1e-6);
    // Measured as printed: an ellipsis is three full stops.
    EXPECT_NEAR(doc.ancho(QStringLiteral("…"), Estilo{10, false}), doc.ancho(QStringLiteral("..."), Estilo{10}),
                1e-9);
}

namespace {
Pieza pieza(double alto, bool conSiguiente = false, bool descartable = false) {
    Pieza p;
    p.alto = alto;
    p.conSiguiente = conSiguiente;
    p.descartableArriba = descartable;
    return p;
}
}  // namespace

TEST(Paginar, RepiteEncabezadoYMantieneGrupos) {
    auto cabeza = std::make_shared<Pieza>(pieza(10));
    std::vector<Pieza> piezas;
    piezas.push_back(pieza(30));                        // 0
    piezas.push_back(pieza(20, false, true));           // 1: space before a title
    piezas.push_back(pieza(10, true));                  // 2: title kept with the table heading
    piezas.push_back(pieza(10, true));                  // 3: table heading
    for (int i = 0; i < 6; ++i) {                       // 4..9: rows
        piezas.push_back(pieza(15));
        piezas.back().encabezado = cabeza;
    }
    const auto paginas = paginar(piezas, 80);
    ASSERT_EQ(paginas.size(), 3u);
    // Page 1: 30 + 20 + 10 + 10 + one row (15) = 85 > 80, so the title group moves with its first row.
    ASSERT_EQ(paginas[0].size(), 2u);
    EXPECT_EQ(paginas[0][0].pieza, &piezas[0]);
    EXPECT_EQ(paginas[0][1].pieza, &piezas[1]);
    // Page 2 starts with the title: the heading is not repeated before rows that follow their own heading.
    EXPECT_EQ(paginas[1][0].pieza, &piezas[2]);
    EXPECT_EQ(paginas[1][0].y, 0);
    EXPECT_EQ(paginas[1][1].pieza, &piezas[3]);
    EXPECT_EQ(paginas[1].size(), 6u);  // title, heading, 4 rows (20 + 60 = 80)
    // Page 3: the heading again, then the last two rows.
    ASSERT_EQ(paginas[2].size(), 3u);
    EXPECT_EQ(paginas[2][0].pieza, cabeza.get());
    EXPECT_EQ(paginas[2][1].pieza, &piezas[8]);
    EXPECT_EQ(paginas[2][2].y, 25);

    // Rows flowing over a page break bring the heading along; a space opening a page is dropped.
    const auto otra = paginar(piezas, 60);
    for (size_t n = 1; n < otra.size(); ++n) {
        const Pieza* primera = otra[n][0].pieza;
        EXPECT_FALSE(primera->descartableArriba);
        if (primera == cabeza.get()) {
            EXPECT_EQ(otra[n][1].pieza->encabezado, cabeza);
        }
    }
    size_t filas = 0, cabezas = 0;
    for (const auto& p : otra)
        for (const Colocada& c : p) {
            filas += c.pieza->encabezado ? 1 : 0;
            cabezas += c.pieza == cabeza.get() ? 1 : 0;
        }
    EXPECT_EQ(filas, 6u);
    // Pages: [0 and the space], [title, heading, 2 rows], [heading, 3 rows], [heading, 1 row].
    EXPECT_EQ(otra.size(), 4u);
    EXPECT_EQ(cabezas, 2u);
}

TEST(Paginar, PiezaMasAltaQueLaPaginaNoSeQuedaEnBucle) {
    std::vector<Pieza> piezas{pieza(10), pieza(500), pieza(10)};
    const auto paginas = paginar(piezas, 100);
    ASSERT_EQ(paginas.size(), 3u);
    EXPECT_EQ(paginas[1][0].pieza, &piezas[1]);
}

TEST(ComponerPdf, SoloFuentesEstandarYTextosLegibles) {
    Documento doc;
    doc.propiedades(QStringLiteral("Almacén Ñuñoa"), QStringLiteral("Tarvo Almacén Ñuñoa"),
                    QStringLiteral("Ventas · Almacén"), 1736096580000);
    const FormatoPagina f{200, 0, 10, 10, 10, 10};
    Flujo flujo(doc, f.anchoUtil());
    flujo.texto(QStringLiteral("Señal “fina” 😀"), Estilo{9, true}, Alineacion::centro);
    flujo.fila(QStringLiteral("Izquierda"), QStringLiteral("$1.000"), Estilo{9});
    flujo.regla(Regla{0.6, negro, true, 1, 4, 4});
    flujo.cajas({[](Flujo& c) { c.texto(QStringLiteral("Caja"), Estilo{9}); }},
                Marco{Color::hex(0xD9E7EA), Color::hex(0xC9D6DA), 1, 6, 10, 10});
    const double alto = componerAltoLibre(doc, flujo.piezas(), f, f.izquierda, f.anchoUtil());
    EXPECT_NEAR(alto, 20 + flujo.alto(), 1e-9);
    PdfLeido pdf(doc.bytes());
    const QString t = pdf.texto();
    EXPECT_TRUE(t.contains(QStringLiteral("Señal \"fina\" ?"))) << t.toStdString();
    EXPECT_TRUE(pruebas_pdf::enLaMismaLinea(t, QStringLiteral("Izquierda"), QStringLiteral("$1.000")));
    EXPECT_EQ(pdf.fuentes(), (QStringList{"Helvetica-Bold WinAnsi no", "Helvetica WinAnsi no"}));
    EXPECT_EQ(pdf.campo(QStringLiteral("Author")), QStringLiteral("Almacén Ñuñoa"));
    EXPECT_EQ(pdf.campo(QStringLiteral("Title")), QStringLiteral("Ventas · Almacén"));
    ASSERT_EQ(pdf.tamanos().size(), 1u);
    EXPECT_NEAR(pdf.tamanos()[0].second, alto, 0.01);
}

TEST(ComponerPdf, PaginaMasAltaQueElLimiteSeRechaza) {
    Documento doc;
    EXPECT_THROW(doc.nuevaPagina(100, ladoMaximoPagina + 1), ErrorArgumento);
}

// Each text is placed by a move from the one before it: every word must still land where it was asked to, also
// in the text object that opens after a line. A dashed line must leave the lines and borders after it solid.
TEST(ComponerPdf, TextosEnSuLugarYTrazosContinuosTrasUnaLineaDiscontinua) {
    Documento doc;
    HPDF_Page pagina = doc.nuevaPagina(300, 200);
    struct Texto {
        double x, y;
        const char* texto;
    };
    const std::vector<Texto> antes = {{10, 10, "Uno"}, {150.25, 10, "Dos"}, {10.5, 30.125, "Tres"}, {237.333, 30.125, "Cuatro"}};
    const std::vector<Texto> despues = {{33.3, 150, "Cinco"}, {10, 170, "Seis"}, {199.99, 170, "Siete"}};
    {
        Lienzo lz(doc, pagina, 200);
        for (const Texto& t : antes)
            lz.texto(t.x, t.y, QString::fromLatin1(t.texto), Estilo{9});
        lz.linea(10, 290, 60, 1, negro, true);
        lz.rectangulo(10, 100, 280, 40, Marco{std::nullopt, negro, 1, 0, 0, 0});
        lz.linea(10, 290, 80, 1, negro, true);
        lz.linea(10, 290, 90, 1, negro);
        for (const Texto& t : despues)
            lz.texto(t.x, t.y, QString::fromLatin1(t.texto), Estilo{9});
        lz.terminar();
    }
    PdfLeido pdf(doc.bytes());
    const auto palabras = pdf.palabras();
    for (const auto* grupo : {&antes, &despues})
        for (const Texto& t : *grupo) {
            const auto p = std::find_if(palabras.begin(), palabras.end(),
                                        [&](const auto& w) { return w.texto == QLatin1String(t.texto); });
            ASSERT_NE(p, palabras.end()) << t.texto;
            EXPECT_NEAR(p->x0, t.x, 0.01) << t.texto;
        }

    // One point per pixel: the box's bottom border (y 139.5) and the solid line (y 90) dark from end to end.
    const QString prefijo = pdf.dir.filePath(QStringLiteral("imagen"));
    PdfLeido::correr(QStringLiteral("pdftoppm"), {"-r", "72", "-gray", "-singlefile", pdf.ruta, prefijo});
    QFile f(prefijo + QStringLiteral(".pgm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pgm = f.readAll();
    const QList<QByteArray> cabecera = pgm.left(32).split('\n');  // "P5", "300 200", "255", pixels
    ASSERT_GE(cabecera.size(), 4);
    ASSERT_EQ(cabecera[1], "300 200");
    const qsizetype inicio = cabecera[0].size() + cabecera[1].size() + cabecera[2].size() + 3;
    const auto oscuro = [&](int x, int y) {
        return static_cast<unsigned char>(pgm.at(inicio + qsizetype(y) * 300 + x)) < 128;
    };
    for (int fila : {89, 139}) {
        int claros = 0;
        for (int x = 12; x < 288; ++x)
            if (!oscuro(x, fila) && !oscuro(x, fila + 1))
                ++claros;
        EXPECT_EQ(claros, 0) << "fila " << fila;
    }
    int clarosDiscontinua = 0;  // the dashed line itself does have gaps
    for (int x = 12; x < 288; ++x)
        if (!oscuro(x, 59) && !oscuro(x, 60))
            ++clarosDiscontinua;
    EXPECT_GT(clarosDiscontinua, 50);
}

}  // namespace test_diseno_pdf

/*
 * Renders sales to PDF with boletaPdfConAlto and reads the bytes back through PdfLeido, so the
 * checks fall on the printed result: text lines, fonts, page sizes and word positions.
 * ventaEfectivo is the base sale that the tests alter, and ventaLarga stretches it to as many
 * lines as a test needs to overflow a page. Both go through boleta(), which waits for the
 * asynchronous rendering to end. Amounts are whole pesos, quantities are thousandths of a unit,
 * and page measures are points of 1/72 inch.
 */
#include "apoyo_pdf.h"
#include "apoyo_reloj.h"
#include "esperar.h"
#include "pdf/boleta_pdf.h"

#include <gtest/gtest.h>

namespace test_boleta_pdf {

using pruebas_pdf::enLaMismaLinea;
using pruebas_pdf::lineasCompactas;
using pruebas_pdf::PdfLeido;

namespace {
const qint64 t17_03Z = 1736096580000;  // 2025-01-05T17:03Z, 14:03 in Santiago
const QString tienda = QStringLiteral("Almacén Ñuñoa");
// The stray blanks and the empty line are deliberate: the receipt must print two trimmed lines and
// nothing between them.
const QString datos = QStringLiteral("  Av. Uno 123 \n\n RUT 76.123.456-7 ");

// A milesimas of 1000 is one whole unit. The product id comes from the name, so lines with
// different names are different products.
LineaVenta linea(const QString& nombre, qint64 precio, qint64 milesimas, const Unidad& u = Unidad::unid()) {
    LineaVenta l;
    l.productoId = QStringLiteral("p-") + nombre;
    l.sku = QStringLiteral("P00001");
    l.nombre = nombre;
    l.unidad = u;
    l.precioUnitario = precio;
    l.cantidadMilesimas = milesimas;
    return l;
}

// Folio 27, 2,5 kg at $1.990 paid in cash with $5.000, rounded down by 5 pesos.
Venta ventaEfectivo() {
    Venta v;
    v.id = QStringLiteral("v1");
    v.folio = 27;
    v.estado = EstadoVenta::confirmada;
    v.usuarioNombre = QStringLiteral("Ana");
    // One minute before confirmation, so that the printed time tells which of the two was used:
    // 14:03 for the confirmation, 14:02 for the creation.
    v.creadaMs = t17_03Z - 60000;
    v.confirmadaMs = t17_03Z;
    v.lineas = {linea(QStringLiteral("Queso mantecoso"), 1990, 2500, Unidad::kilo())};
    // 1990 x 2500 / 1000 = 4975; rounded for cash it becomes 4970, an adjustment of -5, and 5000 -
    // 4970 leaves 30 of change. These fields are set by hand, so a change to one line means
    // redoing the rest.
    v.subtotal = 4975;
    v.ajusteRedondeo = -5;
    v.total = 4970;
    v.medio = MedioPago::efectivo;
    v.recibido = 5000;
    v.vuelto = 30;
    return v;
}

ResultadoBoleta boleta(const Venta& v, std::optional<double> altoMaximo = std::nullopt,
                       PapelBoleta papel = PapelBoleta::rollo80, const QString& d = datos) {
    // Without a maximum height a roll is as long as its content needs, up to the page limit; with
    // one, it may be split into sheets.
    return pruebas::esperar(boleta_pdf::boletaPdfConAlto(v, altoMaximo, d, papel, tienda));
}

// A sale long enough to need several hundred points of roll.
Venta ventaLarga(int lineas) {
    Venta v = ventaEfectivo();
    v.lineas.clear();
    for (int i = 0; i < lineas; ++i)
        v.lineas.push_back(linea(QStringLiteral("Producto %1").arg(i + 1), 1000, 1000));
    // Each line is one unit at $1.000, so the total is 1000 per line. Received equals the total,
    // which makes the change 0 and leaves no rounding.
    v.subtotal = v.total = 1000LL * lineas;
    v.ajusteRedondeo = 0;
    v.recibido = v.total;
    v.vuelto = 0;
    return v;
}
}  // namespace

TEST(BoletaPdf, VentaEnEfectivoEnRollo80) {
    // The clock stands an hour after the sale, so the 14:03 on paper can only come from the sale
    // and not from the moment of printing.
    RelojFijo reloj(t17_03Z + 3600000);
    const ResultadoBoleta r = boleta(ventaEfectivo());
    PdfLeido pdf(r.bytes);
    const QString texto = pdf.texto();
    const QStringList esperadas{
        "ALMACÉN ÑUÑOA", "Av. Uno 123", "RUT 76.123.456-7", "COMPROBANTE DE VENTA",
        "Folio N° 27 05-01-2025 14:03", "Atendió: Ana", "Queso mantecoso", "2,5 kg x $1.990 $4.975",
        "Subtotal $4.975", "Redondeo efectivo -$5", "TOTAL $4.970", "Pago Efectivo", "Recibido $5.000",
        "Vuelto $30", "¡Gracias por su compra!",
        "Documento interno, no válido como boleta electrónica del SII."};
    EXPECT_EQ(lineasCompactas(texto), esperadas) << texto.toStdString();
    // Amounts stand at the right edge, apart from their labels.
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("Folio N° 27"), QStringLiteral("05-01-2025 14:03")));
    // The three blanks in the searched text demand a real gap in the layout, which the compacted
    // lines above reduce to a single space.
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("2,5 kg x $1.990"), QStringLiteral("   $4.975")));

    EXPECT_EQ(pdf.campo(QStringLiteral("Title")), QStringLiteral("Boleta folio 27"));
    EXPECT_EQ(pdf.campo(QStringLiteral("Author")), tienda);
    EXPECT_EQ(pdf.campo(QStringLiteral("Creator")), QStringLiteral("Tarvo Almacén Ñuñoa"));
    // Both fonts use the WinAnsi encoding, so characters outside it have no glyph and must be
    // replaced before drawing, as the next test shows.
    EXPECT_EQ(pdf.fuentes(), (QStringList{"Helvetica-Bold WinAnsi no", "Helvetica WinAnsi no"}));
    const auto tamanos = pdf.tamanos();
    ASSERT_EQ(tamanos.size(), 1u);
    // 80 mm x 72 / 25.4 = 226.77 points. The height has no fixed value: it is whatever the
    // renderer reports in r.alto.
    EXPECT_NEAR(tamanos[0].first, 226.77, 0.01);
    EXPECT_NEAR(tamanos[0].second, r.alto, 0.01);
    EXPECT_EQ(boleta_pdf::nombreArchivoBoleta(ventaEfectivo()), QStringLiteral("boleta_folio_27.pdf"));
}

TEST(BoletaPdf, VentaGuardadaSinFolioTarjetaYSinRedondeo) {
    Venta v = ventaEfectivo();
    v.folio.reset();
    // With no confirmation time the receipt falls back to the creation time, hence the 14:02
    // expected below.
    v.confirmadaMs.reset();
    v.estado = EstadoVenta::pendiente;
    v.usuarioNombre.reset();
    v.clienteNombre = QStringLiteral("Juana Pérez");
    // Curly quotes become straight ones, the dash a hyphen and the ellipsis three dots. The emoji
    // takes two QChar units in a QString but must give a single "?".
    v.lineas = {linea(QStringLiteral("Café “Premium” – 1… 😀"), 2000, 2000)};
    // With subtotal and total equal and no adjustment, the Subtotal and Redondeo lines are left
    // out.
    v.subtotal = v.total = 4000;
    v.ajusteRedondeo = 0;
    v.medio = MedioPago::tarjeta;
    v.recibido = 5000;  // never shown for a card payment
    // Empty shop data prints no lines, so the title follows the shop name directly.
    const ResultadoBoleta r = boleta(v, std::nullopt, PapelBoleta::rollo80, QString());
    PdfLeido pdf(r.bytes);
    const QStringList l = lineasCompactas(pdf.texto());
    const QStringList esperadas{"ALMACÉN ÑUÑOA", "COMPROBANTE DE VENTA", "Folio N° - 05-01-2025 14:02",
                                "Cliente: Juana Pérez", "Café \"Premium\" - 1... ?", "2 un x $2.000 $4.000",
                                "TOTAL $4.000", "Pago Tarjeta", "¡Gracias por su compra!",
                                "Documento interno, no válido como boleta electrónica del SII."};
    EXPECT_EQ(l, esperadas);
    // Nothing after the blank of the title.
    EXPECT_TRUE(pdf.info().contains(QRegularExpression(QStringLiteral("^Title: +Boleta folio \n"),
                                                       QRegularExpression::MultilineOption)));
    // The file name needs some text where the folio would go, while the page shows "-" and the PDF
    // title leaves a blank.
    EXPECT_EQ(boleta_pdf::nombreArchivoBoleta(v), QStringLiteral("boleta_folio_sin_folio.pdf"));
}

TEST(BoletaPdf, NombreDeTiendaEnMayusculasImprimibles) {
    // The capitals of ÿ and µ lie outside Latin-1, so these two stay small, while ß turns into SS
    // and makes the name one letter longer.
    const ResultadoBoleta r =
        pruebas::esperar(boleta_pdf::boletaPdfConAlto(ventaEfectivo(), std::nullopt, QString(), PapelBoleta::rollo80,
                                                       QStringLiteral("Dulcería ÿµ Straße")));
    EXPECT_EQ(lineasCompactas(PdfLeido(r.bytes).texto()).value(0), QStringLiteral("DULCERÍA ÿµ STRASSE"));
}

TEST(BoletaPdf, TamanosDeLetraPorPapel) {
    struct Caso {
        PapelBoleta papel;
        double ancho, base;
    };
    // The widths are 58 mm and 80 mm of roll and the 8.5 inches of letter paper (612 points). The
    // narrow roll has a base size one point smaller; the other two share 8.5.
    for (const Caso& c : {Caso{PapelBoleta::rollo58, 164.41, 7.5}, Caso{PapelBoleta::rollo80, 226.77, 8.5},
                          Caso{PapelBoleta::carta, 612, 8.5}}) {
        Venta v = ventaEfectivo();
        // Any client will do: it makes the receipt print "Cliente:", the word the other styles are
        // measured against.
        v.clienteNombre = QStringLiteral("X");
        PdfLeido pdf(boleta(v, std::nullopt, c.papel).bytes);
        EXPECT_NEAR(pdf.tamanos().at(0).first, c.ancho, 0.01);
        // Word boxes grow with the font size: compare each style with the normal "Cliente:".
        const double normal = pdf.altoPalabra(QStringLiteral("Cliente:"));
        // On a base of 8.5 the total is 12.5 points, the shop name 12, the shop data 7.5 and the
        // closing notice 7. For TOTAL the expected ratio is then 12.5 / 8.5 = 1.47.
        EXPECT_NEAR(pdf.altoPalabra(QStringLiteral("TOTAL")) / normal, (c.base + 4) / c.base, 0.01);
        EXPECT_NEAR(pdf.altoPalabra(QStringLiteral("ALMACÉN")) / normal, (c.base + 3.5) / c.base, 0.01);
        EXPECT_NEAR(pdf.altoPalabra(QStringLiteral("RUT")) / normal, (c.base - 1) / c.base, 0.01);
        EXPECT_NEAR(pdf.altoPalabra(QStringLiteral("SII.")) / normal, (c.base - 1.5) / c.base, 0.01);
    }
}

TEST(BoletaPdf, TextoLargoEnRollo58SeQuedaEnElPapel) {
    Venta v = ventaEfectivo();
    // The first name can wrap between words; the second is one long word that has to be broken
    // inside. Its quantity is 123456 units, and 990 x 123456 gives the $122.221.440 looked for
    // below, a wide amount on the narrowest paper.
    v.lineas = {linea(QStringLiteral("Mermelada artesanal de frambuesa y arándanos del sur, frasco grande"), 4590,
                      1000),
                linea(QStringLiteral("Código7801234567890123456789012345678901234567890"), 990, 123456000)};
    v.clienteNombre = QStringLiteral("Comercializadora y Distribuidora Los Andes Limitada");
    const ResultadoBoleta r = boleta(v, std::nullopt, PapelBoleta::rollo58);
    PdfLeido pdf(r.bytes);
    const auto palabras = pdf.palabras();
    // Without this check an unreadable or empty page would pass the loop below with nothing
    // tested.
    ASSERT_FALSE(palabras.empty());
    // A margin of 2 mm is 5.67 points, so words must lie between 5.67 and 158.74, with half a
    // point of tolerance.
    const double izq = diseno_pdf::mm(2), der = 164.41 - diseno_pdf::mm(2);
    for (const auto& p : palabras) {
        EXPECT_GE(p.x0, izq - 0.5) << p.texto.toStdString();
        EXPECT_LE(p.x1, der + 0.5) << p.texto.toStdString();
    }
    // Nothing is lost to the wrapping.
    const QString todo = lineasCompactas(pdf.texto()).join(QLatin1Char(' '));
    for (const char* parte : {"frambuesa", "grande", "Limitada", "$122.221.440"})
        EXPECT_TRUE(todo.contains(QLatin1String(parte))) << parte;
    // The long word is broken over lines, not cut off.
    EXPECT_TRUE(lineasCompactas(pdf.texto()).join(QString()).contains(
        QStringLiteral("Código7801234567890123456789012345678901234567890")));
}

TEST(BoletaPdf, RolloSeCortaEnHojasSoloPasadoElAltoMaximo) {
    const Venta v = ventaLarga(12);
    // The natural height, measured without a maximum, is the reference for the limits tried below.
    const double alto = boleta(v).alto;
    // Over 400 points, a maximum of alto - 150 is still above 250 and so clear of the 60 mm (170
    // points) under which a maximum is ignored.
    ASSERT_GT(alto, 400);

    const ResultadoBoleta partida = boleta(v, alto - 150);
    // Each sheet takes the maximum height, the last one included, even if its content ends
    // earlier.
    EXPECT_DOUBLE_EQ(partida.alto, alto - 150);
    PdfLeido pdf(partida.bytes);
    const auto tamanos = pdf.tamanos();
    ASSERT_EQ(tamanos.size(), 2u);
    for (const auto& t : tamanos) {
        EXPECT_NEAR(t.first, 226.77, 0.01);
        EXPECT_NEAR(t.second, alto - 150, 0.01);
    }
    const QStringList paginas = pdf.paginas();
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_EQ(lineasCompactas(paginas[0]).last(), QStringLiteral("Folio 27 · hoja 1 de 2"));
    EXPECT_EQ(lineasCompactas(paginas[1]).last(), QStringLiteral("Folio 27 · hoja 2 de 2"));
    // Every product is on one of the sheets, once.
    const QString todo = paginas.join(QLatin1Char('\n'));
    // The \b keeps "Producto 1" from also matching "Producto 10", "Producto 11" and "Producto 12".
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(todo.count(QRegularExpression(QStringLiteral("Producto %1\\b").arg(i))), 1) << i;

    // Not split: within 1 pt of the maximum, or a maximum of 60 mm or less.
    for (double maximo : {alto - 0.5, alto, 150.0, diseno_pdf::mm(60)}) {
        // An unsplit roll keeps its natural height, not the maximum given, and carries no sheet
        // footer.
        const ResultadoBoleta r = boleta(v, maximo);
        EXPECT_DOUBLE_EQ(r.alto, alto) << maximo;
        PdfLeido una(r.bytes);
        ASSERT_EQ(una.tamanos().size(), 1u) << maximo;
        EXPECT_FALSE(una.texto().contains(QStringLiteral("hoja"))) << maximo;
    }
}

TEST(BoletaPdf, RolloMasAltoQueElLimiteDePaginaSaleEnHojas) {
    const Venta v = ventaLarga(700);
    const ResultadoBoleta r = boleta(v, std::nullopt, PapelBoleta::rollo58);
    // Even with no maximum given, 700 products exceed the 14400 points allowed for a page side, so
    // that limit acts as the maximum.
    EXPECT_DOUBLE_EQ(r.alto, diseno_pdf::ladoMaximoPagina);
    PdfLeido pdf(r.bytes);
    const auto tamanos = pdf.tamanos();
    ASSERT_GE(tamanos.size(), 2u);
    for (const auto& t : tamanos)
        EXPECT_NEAR(t.second, 14400, 0.01);
    const QStringList paginas = pdf.paginas();
    const int n = int(paginas.size());
    // arg() replaces both %1 with the same count, so the last sheet must be number n of n.
    EXPECT_EQ(lineasCompactas(paginas.last()).last(), QStringLiteral("Folio 27 · hoja %1 de %1").arg(n));
    EXPECT_TRUE(paginas.join(QString()).contains(QStringLiteral("Producto 700\n")));
    // A maximum above the PDF limit is held to it.
    EXPECT_DOUBLE_EQ(boleta(v, 20000.0, PapelBoleta::rollo58).alto, diseno_pdf::ladoMaximoPagina);
}

TEST(BoletaPdf, CartaEnColumnaCentradaYSinPieEnUnaHoja) {
    const ResultadoBoleta r = boleta(ventaEfectivo(), std::nullopt, PapelBoleta::carta);
    // Letter paper has a fixed height of 11 inches, 792 points, however short the receipt is.
    EXPECT_EQ(r.alto, 792);
    PdfLeido pdf(r.bytes);
    ASSERT_EQ(pdf.tamanos().size(), 1u);
    EXPECT_NEAR(pdf.tamanos()[0].first, 612, 0.01);
    EXPECT_NEAR(pdf.tamanos()[0].second, 792, 0.01);
    EXPECT_FALSE(pdf.texto().contains(QStringLiteral("hoja")));
    // The content stays in a column 95 mm wide (269.29 points) centred on the page: from about
    // 171.35 to 440.65.
    const double x0 = (612 - diseno_pdf::mm(95)) / 2;
    for (const auto& p : pdf.palabras()) {
        EXPECT_GE(p.x0, x0 - 0.5) << p.texto.toStdString();
        EXPECT_LE(p.x1, 612 - x0 + 0.5) << p.texto.toStdString();
    }

    const ResultadoBoleta larga = boleta(ventaLarga(60), std::nullopt, PapelBoleta::carta);
    // With several sheets the reported height is still that of one page, not the sum.
    EXPECT_EQ(larga.alto, 792);
    PdfLeido varias(larga.bytes);
    const QStringList paginas = varias.paginas();
    ASSERT_GE(paginas.size(), 2);
    EXPECT_EQ(lineasCompactas(paginas[0]).last(), QStringLiteral("Folio 27 · hoja 1 de %1").arg(paginas.size()));
}

TEST(PapelBoleta, DesdeSuNombreExacto) {
    struct Caso {
        std::optional<QString> nombre;
        PapelBoleta esperado;
    };
    // The match is exact and case-sensitive: "Carta" with a capital falls back to rollo80, as do
    // an empty name and none at all.
    const Caso casos[] = {{QStringLiteral("carta"), PapelBoleta::carta},
                          {QStringLiteral("rollo58"), PapelBoleta::rollo58},
                          {QStringLiteral("rollo80"), PapelBoleta::rollo80},
                          {QStringLiteral("Carta"), PapelBoleta::rollo80},
                          {QString(), PapelBoleta::rollo80},
                          {std::nullopt, PapelBoleta::rollo80}};
    for (const Caso& c : casos)
        EXPECT_EQ(PapelBoleta::desde(c.nombre), c.esperado) << c.nombre.value_or(QStringLiteral("(nada)")).toStdString();
    EXPECT_EQ(PapelBoleta(PapelBoleta::rollo58).etiqueta(), QStringLiteral("Rollo 58 mm (impresora chica)"));
}

}  // namespace test_boleta_pdf

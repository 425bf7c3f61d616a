/*
 * Checks the PDF sales report by building it, reading the bytes back through PdfLeido and
 * comparing its text line by line. The first four tests make their sales by hand and lay them out
 * through informe(), with fixed instants and no database, so every expected hour and amount can be
 * worked out from the constants. The last two go through exportarVentasPdf() with a real
 * repository and wait for its task with esperar(), which hands back the bytes or rethrows the
 * failure. Expected texts are in the local time of Santiago, three hours behind UTC on these
 * dates.
 */
#include "apoyo_pdf.h"
#include "apoyo_reloj.h"
#include "apoyo_tienda.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "esperar.h"
#include "pdf/ventas_pdf.h"

#include <gtest/gtest.h>

namespace test_ventas_pdf {

using pruebas_pdf::enLaMismaLinea;
using pruebas_pdf::lineasCompactas;
using pruebas_pdf::PdfLeido;

namespace {
const qint64 t17_03Z = 1736096580000;  // 2025-01-05T17:03Z, 14:03 in Santiago
const qint64 minuto = 60000;
const QString nombreTienda = QStringLiteral("Almacén Ñuñoa");
const QString filtro = QStringLiteral("Desde 05-01-2025 hasta 05-01-2025");

// The quantity is in thousandths of the unit: 2500 with Unidad::kilo() prints as 2,5 kg, and at a
// price of 1990 the line amounts to 1990 × 2500 / 1000 = 4975.
LineaVenta linea(const QString& sku, const QString& nombre, qint64 precio, qint64 milesimas,
                 const Unidad& u = Unidad::unid()) {
    LineaVenta l;
    l.productoId = QStringLiteral("p-") + sku;
    l.sku = sku;
    l.nombre = nombre;
    l.unidad = u;
    l.precioUnitario = precio;
    l.cantidadMilesimas = milesimas;
    return l;
}

// The sale is created one minute before it is confirmed, so a report that printed the wrong one of
// the two times would show 14:02 where the tests expect 14:03. It has no lines, customer or
// seller; a test that needs them sets them afterwards.
Venta confirmada(qint64 folio, qint64 total, std::optional<MedioPago> medio, qint64 ms) {
    Venta v;
    v.id = QStringLiteral("v%1").arg(folio);
    v.folio = folio;
    v.estado = EstadoVenta::confirmada;
    v.creadaMs = ms - minuto;
    v.confirmadaMs = ms;
    v.subtotal = v.total = total;
    v.medio = medio;
    return v;
}

// State and folio keep the defaults of Venta. The single line is one whole unit (1000 thousandths)
// priced at the total, so line and sale agree for any total. The id comes from ms, so two pending
// sales made with the same instant share it.
Venta pendiente(qint64 total, qint64 ms) {
    Venta v;
    v.id = QStringLiteral("p%1").arg(ms);
    v.creadaMs = ms;
    v.subtotal = v.total = total;
    v.lineas = {linea(QStringLiteral("P00009"), QStringLiteral("Pan amasado"), total, 1000)};
    return v;
}

// Three sales of one day: cash with customer and seller, card, transfer without customer.
QList<Venta> ventasDelDia() {
    // The stored total, 4970, differs on purpose from the 4975 of its only line: the bar of the
    // sale must print the first and the product row the second, which shows that the total is not
    // added up again from the lines.
    Venta a = confirmada(27, 4970, MedioPago::efectivo, t17_03Z);
    a.clienteNombre = QStringLiteral("Juana Pérez");
    a.usuarioNombre = QStringLiteral("Ana");
    a.lineas = {linea(QStringLiteral("P00001"), QStringLiteral("Queso mantecoso"), 1990, 2500, Unidad::kilo())};
    Venta b = confirmada(28, 4500, MedioPago::tarjeta, t17_03Z + 10 * minuto);
    // Curly quotes, a long dash, an ellipsis and an emoji: the report is expected to turn the
    // first three into plain characters and the emoji, two UTF-16 units in a QString, into a
    // single question mark.
    b.lineas = {linea(QStringLiteral("P00002"), QStringLiteral("Café “Premium” – 1… 😀"), 1500, 3000)};
    Venta c = confirmada(29, 2830, MedioPago::transferencia, t17_03Z + 20 * minuto);
    c.usuarioNombre = QStringLiteral("Beto");
    return {c, b, a};  // highest folio first, as the history lists them
}

// The report is dated one hour after t17_03Z, hence the "Hecho el 05-01-2025 15:03" that the tests
// look for.
QByteArray informe(const QList<Venta>& ventas, const QList<Venta>& pendientes) {
    return ventas_pdf::armarInforme(ventas, pendientes, nombreTienda, filtro, t17_03Z + 60 * minuto);
}
}  // namespace

TEST(VentasPdf, InformeDeUnDia) {
    PdfLeido pdf(informe(ventasDelDia(), {pendiente(1200, t17_03Z - 30 * minuto)}));
    const QString texto = pdf.texto();
    const QStringList l = lineasCompactas(texto);
    // Header, boxes and the line of totals by method.
    EXPECT_EQ(l[0], nombreTienda) << texto.toStdString();
    EXPECT_EQ(l[1], QStringLiteral("Informe de ventas · ") + filtro + QStringLiteral(" Hecho el 05-01-2025 15:03"));
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("Ventas"), QStringLiteral("Total vendido")));
    // 4970 + 4500 + 2830 = 12300. The pending sale of 1200 stays out of this sum and is shown
    // apart, as a count and an amount.
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("3"), QStringLiteral("$12.300")));
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("$12.300"), QStringLiteral("1 · $1.200")));
    EXPECT_TRUE(l.contains(QStringLiteral("Efectivo: $4.970 · Tarjeta: $4.500 · Transferencia: $2.830")));
    // The table: one row per sale in the given order, then the total.
    const qsizetype cabeza = l.indexOf(QStringLiteral("Folio Fecha Hora Cliente Cajero Medio de pago Total"));
    // Must stop the test here: with -1 from indexOf, the slice below would start at the top of the
    // page and compare unrelated lines.
    ASSERT_GE(cabeza, 0) << texto.toStdString();
    const QStringList filas = l.mid(cabeza + 1, 4);
    // Folio 28 has no seller and its cell stays empty, so its row goes straight from the customer
    // to the method. A missing customer does get a text, "Sin cliente".
    EXPECT_EQ(filas, (QStringList{"29 05-01-2025 14:23 Sin cliente Beto Transferencia $2.830",
                                  "28 05-01-2025 14:13 Sin cliente Tarjeta $4.500",
                                  "27 05-01-2025 14:03 Juana Pérez Ana Efectivo $4.970", "Total $12.300"}));
    // The products of each sale, under bars that name the sale.
    EXPECT_TRUE(l.contains(QStringLiteral("Productos de cada venta")));
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("Folio 27 · 05-01-2025 14:03 · Juana Pérez · Efectivo · Cajero: Ana"),
                               QStringLiteral("$4.970")));
    EXPECT_TRUE(l.contains(QStringLiteral("Folio 28 · 05-01-2025 14:13 · Sin cliente · Tarjeta $4.500")));
    EXPECT_TRUE(l.contains(QStringLiteral("P00001 Queso mantecoso 2,5 kg $1.990 $4.975")));
    EXPECT_TRUE(l.contains(QStringLiteral("P00002 Café \"Premium\" - 1... ? 3 un $1.500 $4.500")));
    EXPECT_EQ(l.count(QStringLiteral("Código Producto Cantidad Precio Total")), 4);  // 3 sales, 1 pending
    EXPECT_TRUE(l.contains(QStringLiteral("Ventas pendientes (aún no cobradas)")));
    EXPECT_TRUE(l.contains(QStringLiteral("Guardada el 05-01-2025 a las 13:33 · Sin cliente $1.200")));
    EXPECT_EQ(l.last(), QStringLiteral("Página 1 de 1"));

    EXPECT_EQ(pdf.campo(QStringLiteral("Title")), QStringLiteral("Ventas · Almacén Ñuñoa"));
    EXPECT_EQ(pdf.campo(QStringLiteral("Author")), nombreTienda);
    EXPECT_EQ(pdf.campo(QStringLiteral("Creator")), QStringLiteral("Tarvo Almacén Ñuñoa"));
    EXPECT_EQ(pdf.fuentes(), (QStringList{"Helvetica-Bold WinAnsi no", "Helvetica WinAnsi no"}));
    ASSERT_EQ(pdf.tamanos().size(), 1u);
    // A4 in points: 210 mm × 72 / 25.4 = 595.28 wide and 297 mm × 72 / 25.4 = 841.89 high.
    EXPECT_NEAR(pdf.tamanos()[0].first, 595.28, 0.01);
    EXPECT_NEAR(pdf.tamanos()[0].second, 841.89, 0.01);
}

TEST(VentasPdf, SoloPendientes) {
    Venta p = pendiente(1200, t17_03Z);
    Venta q = pendiente(800, t17_03Z + minuto);
    q.clienteNombre = QStringLiteral("Don Lucho");
    q.usuarioNombre = QStringLiteral("Ana");
    PdfLeido pdf(informe({}, {p, q}));
    const QString texto = pdf.texto();
    const QStringList l = lineasCompactas(texto);
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("0"), QStringLiteral("$0")));
    EXPECT_TRUE(enLaMismaLinea(texto, QStringLiteral("$0"), QStringLiteral("2 · $2.000")));
    EXPECT_TRUE(l.contains(QStringLiteral("No hay ventas con estos filtros.")));
    // With no confirmed sales, the totals by method, the table and the product section disappear
    // whole, headings included; the boxes stay and show zero.
    EXPECT_FALSE(texto.contains(QStringLiteral("Efectivo:")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Productos de cada venta")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Medio de pago")));
    EXPECT_TRUE(l.contains(QStringLiteral("Ventas pendientes (aún no cobradas)")));
    EXPECT_TRUE(l.contains(QStringLiteral("Guardada el 05-01-2025 a las 14:03 · Sin cliente $1.200")));
    EXPECT_TRUE(l.contains(QStringLiteral("Guardada el 05-01-2025 a las 14:04 · Don Lucho · Cajero: Ana $800")));
    EXPECT_EQ(l.count(QStringLiteral("P00009 Pan amasado 1 un $1.200 $1.200")), 1);
}

TEST(VentasPdf, SoloEfectivoYSinPendientes) {
    QList<Venta> ventas{confirmada(3, 1000, MedioPago::efectivo, t17_03Z),
                        confirmada(2, 990, MedioPago::efectivo, t17_03Z)};
    PdfLeido pdf(informe(ventas, {}));
    const QStringList l = lineasCompactas(pdf.texto());
    // 1000 + 990 = 1990. Only methods that took part in some sale are named, so a zero amount for
    // cards must not appear.
    EXPECT_TRUE(l.contains(QStringLiteral("Efectivo: $1.990"))) << l.join('\n').toStdString();
    EXPECT_FALSE(pdf.texto().contains(QStringLiteral("Tarjeta")));
    EXPECT_TRUE(l.contains(QStringLiteral("No hay ventas pendientes.")));
    // A sale without lines keeps its bar and the heading of its products.
    EXPECT_EQ(l.count(QStringLiteral("Código Producto Cantidad Precio Total")), 2);
}

TEST(VentasPdf, VariasPaginasRepitenEncabezadoYCuentanHojas) {
    QList<Venta> ventas;
    for (int i = 120; i >= 1; --i) {
        // The latest sale falls 120 minutes after 14:03, at 16:03 of the same day, so the fixed
        // date in filaVenta matches all the rows.
        Venta v = confirmada(i, 1000, MedioPago::efectivo, t17_03Z + i * minuto);
        v.clienteNombre = QStringLiteral("Cliente %1").arg(i);
        ventas.push_back(v);
    }
    PdfLeido pdf(informe(ventas, {}));
    const QStringList paginas = pdf.paginas();
    const int n = int(paginas.size());
    // Three pages at least, so that there is one in the middle, neither first nor last.
    ASSERT_GE(n, 3);
    EXPECT_EQ(pdf.numeroPaginas(), n);
    const QString cabeza = QStringLiteral("Folio Fecha Hora Cliente Cajero Medio de pago Total");
    // Anchored at the start so that it counts table rows only: the bars of the product section
    // also carry folio and date, but begin with "Folio".
    QRegularExpression filaVenta(QStringLiteral("^[0-9]+ 05-01-2025 "));
    int filas = 0, totales = 0, paginasConTabla = 0;
    for (int i = 0; i < n; ++i) {
        const QStringList l = lineasCompactas(paginas[i]);
        ASSERT_GE(l.size(), 3);
        // Every page: the header on top, its number at the foot.
        EXPECT_EQ(l[0], nombreTienda);
        EXPECT_TRUE(l[1].endsWith(QStringLiteral("Hecho el 05-01-2025 15:03")));
        EXPECT_EQ(l.last(), QStringLiteral("Página %1 de %2").arg(i + 1).arg(n));
        qsizetype primeraFila = -1;
        for (qsizetype k = 0; k < l.size(); ++k)
            if (filaVenta.match(l[k]).hasMatch()) {
                ++filas;
                if (primeraFila < 0)
                    primeraFila = k;
            }
        totales += int(l.count(QStringLiteral("Total $120.000")));
        if (primeraFila >= 0) {
            ++paginasConTabla;
            // The line just above the first row of a page must be the column heading, which proves
            // that the table repeats it after each page break.
            EXPECT_EQ(l[primeraFila - 1], cabeza) << "page " << i + 1;
        }
    }
    EXPECT_EQ(filas, 120);
    EXPECT_GE(paginasConTabla, 2);
    EXPECT_EQ(totales, 1);  // the bold total row comes once, at the end of the table
}

TEST(VentasPdf, ExportarLeeCadaVentaConSusLineas) {
    // Declared before the repositories built on its base, so it is destroyed after them.
    tienda::Tienda t;
    RepoTurnos turnos{*t.base};
    RepoVentas repo{*t.base};
    turnos.abrir(0, t.cajero);
    const Producto queso = t.producto(QStringLiteral("Q1"), QStringLiteral("Queso"), 8990, 5000, Unidad::kilo());
    Carrito c;
    // 1500 thousandths at 8990 per kilo give the 13485 expected below.
    c.agregar(queso, 1500);
    repo.confirmar(c, MedioPago::tarjeta, std::nullopt, true, t.cajero);
    Carrito parqueado;
    parqueado.agregar(queso, 1000);
    repo.guardarPendiente(parqueado, t.admin);

    QList<Venta> lista = repo.historial(FiltroVentas{});
    // The parked cart must not show up here; it reaches the report through pendientes().
    ASSERT_EQ(lista.size(), 1);
    ASSERT_TRUE(lista[0].lineas.isEmpty());  // the history lists sales without their lines
    // A sale deleted after the list was made is kept as it was listed.
    lista.push_back(confirmada(7, 990, MedioPago::efectivo, t17_03Z));
    // Unlike armarInforme(), this call takes the list without lines plus the repository to read
    // them from, and no time for the report.
    const QByteArray bytes = pruebas::esperar(
        ventas_pdf::exportarVentasPdf(lista, repo, repo.pendientes(), nombreTienda, filtro));
    PdfLeido pdf(bytes);
    const QString texto = pdf.texto();
    const QStringList l = lineasCompactas(texto);
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("Hecho el 15-01-2025 12:00"))) << texto.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("Folio 1 · 15-01-2025 12:00 · Sin cliente · Tarjeta · Cajero: Carlos $13.485")));
    // The list held no lines, so this row can only come from reading the sale again during the
    // export.
    EXPECT_EQ(l.count(QStringLiteral("Q1 Queso 1,5 kg $8.990 $13.485")), 1);
    EXPECT_TRUE(l.contains(QStringLiteral("Folio 7 · 05-01-2025 14:03 · Sin cliente · Efectivo $990")));
    EXPECT_TRUE(l.contains(QStringLiteral("Guardada el 15-01-2025 a las 12:00 · Sin cliente · Cajero: Ana $8.990")));
    EXPECT_EQ(l.count(QStringLiteral("Q1 Queso 1 kg $8.990 $8.990")), 1);
}

TEST(VentasPdf, FallasLleganAQuienPide) {
    tienda::Tienda t;
    RepoVentas repo{*t.base};
    // Amounts whose sum does not fit are refused while the document is laid out (on the worker thread).
    const QList<Venta> enormes{pendiente(std::numeric_limits<qint64>::max(), t17_03Z), pendiente(1, t17_03Z)};
    // The largest qint64 plus 1 overflows. The list of confirmed sales is empty, so the failure
    // comes from the pending ones alone, and it must cross from the worker to whoever awaits the
    // task.
    EXPECT_THROW(pruebas::esperar(ventas_pdf::exportarVentasPdf({}, repo, enormes, nombreTienda, filtro)), ErrorPos);
    // A sale that cannot be read again.
    t.base->cerrar();
    EXPECT_THROW(pruebas::esperar(ventas_pdf::exportarVentasPdf({confirmada(1, 100, MedioPago::efectivo, t17_03Z)},
                                                               repo, {}, nombreTienda, filtro)),
                 ErrorEstado);
}

}  // namespace test_ventas_pdf

// Sales history screen: the filter and its text, the date picker's limits, the 1000-row list against the
// totals and exports, the detail by role, deleting a sale of a closed shift, and the export's refusals.
#include "esperar.h"
#include "apoyo_pantallas.h"
#include "carrito.h"
#include "dinero.h"
#include "pantallas/ventas/ventas.h"
#include "plataforma/complementos.h"
#include "plataforma/selector_archivos.h"
#include "tiempo.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

namespace test_pantalla_ventas {

using namespace prueba_pantallas;
using prueba_widgets::esperarQue;

namespace {
// 2025-03-14 15:00 in Santiago (UTC-3 in March).
constexpr qint64 kAhora = 1741975200000;

// A file chooser that shows nothing: both operations count the call and answer with the path set
// beforehand.
class SelectorFijo : public plataforma::SelectorArchivos {
public:
    // Empty means that the user cancelled.
    std::optional<QString> respuesta;
    // Lets a test prove that the chooser was not even opened.
    int llamadas = 0;
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo) override {
        ++llamadas;
        co_return std::optional<QString>(respuesta);
    }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo) override {
        ++llamadas;
        co_return std::optional<QString>(respuesta);
    }
};

// A till with one product, a fixed clock and a scripted file chooser. The clock is the first
// member, so it is already fixed when the till is built and is released last.
struct ConVentas {
    prueba_widgets::RelojFijoGui reloj{kAhora};
    std::shared_ptr<SelectorFijo> selector = std::make_shared<SelectorFijo>();
    Tarvo t{false, {1920, 1080}};
    Producto pan;
    ConVentas() {
        plataforma::registrarSelectorArchivos(selector);
        pan.id = carrito::nuevoId();
        pan.sku = "P1";
        pan.nombre = "Pan amasado";
        pan.precio = 1500;
        // Thousandths of a unit: 100000 is 100 units.
        pan.stockMilesimas = 100000;
        pan = t.pos().productos().guardar(pan, t.usuario(true));
    }
    // The slot is global to the process, so it is emptied here to keep this chooser out of later
    // tests.
    ~ConVentas() { plataforma::registrarSelectorArchivos(nullptr); }
    // A sale confirmed at the given time.
    Venta vender(qint64 ms, MedioPago medio = MedioPago::tarjeta, std::optional<QString> cliente = std::nullopt) {
        // Moves the global clock to the sale's time; the lambda copies ms, so it does not depend
        // on this call's frame.
        HoraChile::reloj = [ms] { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
        // The first sale opens the shift, after the clock has moved, and later sales share it
        // until a test closes it.
        if (!t.pos().turnos().abierto())
            t.pos().turnos().abrir(0, t.usuario(false));
        Carrito c;
        // 1000 thousandths is one unit, so every sale totals 1500.
        c.agregar(pan, 1000);
        if (cliente)
            c.cliente = Cliente{carrito::nuevoId(), *cliente, std::nullopt, std::nullopt, true};
        // Cash passes the amount received, 2000 for a total of 1500; a card passes none.
        Venta v = t.pos().ventas().confirmar(c, medio, medio == MedioPago::efectivo ? std::optional<qint64>(2000)
                                                                                      : std::nullopt,
                                             true, t.usuario(false));
        // Back to the common present, so that «today» on the screen is 14-03-2025 whatever the
        // date of the last sale.
        HoraChile::reloj = [] { return QDateTime::fromMSecsSinceEpoch(kAhora, QTimeZone::utc()); };
        return v;
    }
    PantallaVentas* pantalla() { return t.poner(new PantallaVentas(t.e())); }
};

// 86400000 ms; kAhora minus two of these is 15:00 on 12-03-2025.
constexpr qint64 kDia = 24 * 3600 * 1000LL;
}  // namespace

TEST(PantallaVentas, FiltroYSuTexto) {
    ConVentas c;
    // The data all later counts rest on: folio 1 is two days old, cash, José Núñez; folio 2 is
    // today at 14:00, card, no customer; folio 3 is today at 14:30, cash, José Núñez.
    c.vender(kAhora - 2 * kDia, MedioPago::efectivo, QString("José Núñez"));
    const Venta hoy1 = c.vender(kAhora - 3600000, MedioPago::tarjeta);
    c.vender(kAhora - 1800000, MedioPago::efectivo, QString("José Núñez"));
    c.t.entrar(true);
    auto* p = c.pantalla();
    // Opening: today to today.
    EXPECT_EQ(p->desde(), QDate(2025, 3, 14));
    EXPECT_EQ(p->hasta(), QDate(2025, 3, 14));
    EXPECT_EQ(p->botonDesde()->text(), "Desde: 14-03-2025");
    EXPECT_EQ(p->filtros()->texto(), "14-03-2025");
    ASSERT_EQ(p->ventas().size(), 2);
    // Newest first, so folio 3 leads.
    EXPECT_EQ(p->ventas()[0].folio, 3);
    EXPECT_EQ(p->numero()->valor()->texto(), "2");
    // Two sales of 1500 each.
    EXPECT_EQ(p->total()->valor()->texto(), dinero::formatearPesos(3000));
    EXPECT_FALSE(p->nota()->isVisible());
    EXPECT_FALSE(p->pistaCliente()->isVisible());

    // A folio ignores dates and customer; the method is left out of the text.
    p->campoCliente()->setText("nunez");
    // Index 0 is every method and 1 is cash; 2 excludes folio 1, which shows that the method still
    // filters while a folio is typed.
    p->medio()->setCurrentIndex(2);
    QTest::keyClicks(p->campoFolio(), "1");
    EXPECT_EQ(p->filtros()->texto(), "folio 1");
    EXPECT_TRUE(p->ventas().isEmpty());  // folio 1 was cash
    EXPECT_EQ(p->vacio(), QStringList({"No hay ventas con estos filtros", "No existe una venta con el folio 1."}));
    EXPECT_TRUE(p->borrarFolio()->isVisible());
    // With every method allowed folio 1 appears, although the dates are still set to today.
    p->medio()->setCurrentIndex(0);
    ASSERT_EQ(p->ventas().size(), 1);
    EXPECT_EQ(p->ventas()[0].folio, 1);
    // Cleared: the customer text takes over, all of that customer's sales whatever the dates.
    p->borrarFolio()->trigger();
    EXPECT_TRUE(p->campoFolio()->text().isEmpty());
    // Folios 1 and 3: «nunez» finds «Núñez», so the match ignores case and accents, and the
    // two-day-old sale counts too.
    EXPECT_EQ(p->ventas().size(), 2);
    EXPECT_TRUE(p->pistaCliente()->isVisibleTo(p));
    EXPECT_EQ(p->pistaCliente()->text(), "Todas sus compras, sin importar la fecha");
    EXPECT_EQ(p->filtros()->texto(), "cliente «nunez»");
    p->medio()->setCurrentIndex(1);
    EXPECT_EQ(p->filtros()->texto(), "cliente «nunez» · Efectivo");
    p->campoCliente()->setText("Pedro");
    EXPECT_EQ(p->vacio(), QStringList({"No hay ventas con estos filtros", "No hay ventas a nombre de «Pedro»."}));
    p->borrarCliente()->trigger();
    EXPECT_FALSE(p->pistaCliente()->isVisibleTo(p));
    // Without the customer text the dates rule again and the method is still cash, which leaves
    // folio 3.
    ASSERT_EQ(p->ventas().size(), 1);  // today's cash sale
    // Hoy: today, every method, no texts.
    p->ponerDesde(QDate(2025, 3, 1));
    p->botonHoy()->click();
    EXPECT_EQ(p->medio()->currentIndex(), 0);
    EXPECT_EQ(p->desde(), QDate(2025, 3, 14));
    EXPECT_EQ(p->ventas().size(), 2);
    // Hasta falls before desde, so desde is pulled back to the same day and the range is not
    // inverted. No sale was made on the 13th.
    p->ponerHasta(QDate(2025, 3, 13));
    EXPECT_EQ(p->desde(), QDate(2025, 3, 13));
    EXPECT_EQ(p->vacio(), QStringList({"No hay ventas con estos filtros", "Cambia las fechas o el medio de pago."}));
    p->ponerDesde(QDate(2025, 3, 12));
    p->ponerHasta(QDate(2025, 3, 14));
    EXPECT_EQ(p->filtros()->texto(), "12-03-2025 al 14-03-2025");
    // Both ends of the range count: folio 1 is on the first day and the other two are on the last.
    EXPECT_EQ(p->ventas().size(), 3);
    (void)hoy1;
}

TEST(PantallaVentas, SelectorDeFechas) {
    ConVentas c;
    c.t.entrar(true);
    auto* p = c.pantalla();
    p->ponerHasta(QDate(2025, 3, 10));  // moves desde back too
    p->botonDesde()->click();
    Dialogo* d = c.t.esperarDialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Desde");
    auto* cal = d->findChild<QCalendarWidget*>();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->minimumDate(), QDate(2024, 1, 1));
    // One day after the fixed present of 14 March.
    EXPECT_EQ(cal->maximumDate(), QDate(2025, 3, 15));
    // The calendar opens on the current value of desde.
    EXPECT_EQ(cal->selectedDate(), QDate(2025, 3, 10));
    auto* etiquetaMedio = p->findChild<QLabel*>("etiquetaMedioPago");
    ASSERT_NE(etiquetaMedio, nullptr);
    EXPECT_TRUE(etiquetaMedio->isVisible());
    EXPECT_EQ(etiquetaMedio->text(), "Medio de pago");
    // Days past the last one that can be chosen look faded, also on the next month's page.
    const auto tinta = [&](QDate dia) { return cal->dateTextFormat(dia).foreground().color(); };
    EXPECT_NE(tinta(QDate(2025, 3, 16)), tinta(QDate(2025, 3, 15)));
    cal->setCurrentPage(2025, 4);
    EXPECT_NE(tinta(QDate(2025, 4, 2)), tinta(QDate(2025, 3, 15)));
    cal->setCurrentPage(2025, 3);
    // Cancelled: nothing changes.
    cal->setSelectedDate(QDate(2025, 3, 12));
    ASSERT_TRUE(c.t.responder("botonCancelar"));
    ASSERT_TRUE(c.t.sinDialogo());
    // The day picked in the calendar is dropped, since only the action button hands it to the
    // screen.
    EXPECT_EQ(p->desde(), QDate(2025, 3, 10));
    // Desde after hasta moves hasta to it.
    p->botonDesde()->click();
    d = c.t.esperarDialogo();
    ASSERT_NE(d, nullptr);
    // Searched in the newly opened dialog; the earlier calendar went with the cancelled one.
    d->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2025, 3, 12));
    ASSERT_TRUE(c.t.responder("botonAccion"));
    // The screen takes the date after the dialog has closed, so the value is waited for.
    ASSERT_TRUE(esperarQue([&] { return p->desde() == QDate(2025, 3, 12); }));
    // Hasta was the 10th, which would leave it before the new desde.
    EXPECT_EQ(p->hasta(), QDate(2025, 3, 12));
    EXPECT_EQ(p->botonHasta()->text(), "Hasta: 12-03-2025");
}

TEST(PantallaVentas, MilQuinientasVentasListaMilYExportaTodas) {
    ConVentas c;
    // One outer transaction groups the 1500 sales.
    c.t.pos().base().transaccion([&] {
        // One sale per second from 10:00:00 to 10:24:59 on the fixed day, so all of them fall
        // inside the opening filter of today.
        for (int i = 0; i < 1500; ++i)
            c.vender(kAhora - 5 * 3600000 + i * 1000);
    });
    c.t.entrar(true);
    auto* p = c.pantalla();
    EXPECT_EQ(p->ventas().size(), 1000);
    EXPECT_EQ(p->lista()->cantidad(), 1000);
    // The count comes from every matching sale, not from the 1000 rows listed.
    EXPECT_EQ(p->numero()->valor()->texto(), "1500");
    EXPECT_TRUE(p->nota()->isVisible());
    EXPECT_EQ(p->nota()->text(), "La lista muestra las últimas 1000 de 1500 ventas. Los totales y lo que exportes las "
                                 "incluyen todas.");
    // Only the rows in view are built.
    EXPECT_LT(p->lista()->filasConstruidas().size(), 60);
    const QString ruta = c.t.dir.filePath("ventas.xlsx");
    c.selector->respuesta = ruta;
    p->botonExcel()->click();
    ASSERT_TRUE(c.t.esperarMensaje("Exportado: " + ruta));
    QProcess py;
    // An independent reader checks the workbook: it counts the rows below the first whose first
    // cell is a whole number, so text and blank rows do not add to the 1500. It needs Python with
    // openpyxl on the machine.
    py.start("/usr/bin/python3", {"-c", "import openpyxl,sys; w=openpyxl.load_workbook(sys.argv[1]); "
                                        "h=w['Ventas']; print(sum(1 for r in h.iter_rows(min_row=2) "
                                        "if isinstance(r[0].value, int)))",
                                  ruta});
    ASSERT_TRUE(py.waitForFinished(pruebas::limiteEsperaMs));
    // Python's error output is added to a failure, to tell a script that broke from a wrong count.
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), "1500") << py.readAllStandardError().toStdString();
}

TEST(PantallaVentas, DetalleSegunElRolYEliminarVentaDeTurnoCerrado) {
    ConVentas c;
    const Venta v = c.vender(kAhora - 3600000, MedioPago::efectivo, QString("Ana"));
    c.vender(kAhora - 1800000, MedioPago::tarjeta);
    // Closing the shift is what makes the delete question add its last paragraph.
    c.t.pos().turnos().cerrar(0, c.t.usuario(false));
    {
        // The cashier goes first: they can open the detail, but it has no delete button.
        c.t.entrar(false);
        auto* p = c.pantalla();
        EXPECT_EQ(p->vacioDetalle(), QStringList({"Selecciona una venta",
                                                  "Verás los productos, cantidades, precios y el pago."}));
        p->seleccionar(v.id);
        ASSERT_NE(p->detalle(), nullptr);
        EXPECT_EQ(p->detalle()->botonEliminar(), nullptr);
        EXPECT_EQ(p->detalle()->findChild<QLabel*>("folioDetalle")->text(), "Folio 1");
        // The cashier's screen is removed before the administrator logs in and gets a new one.
        delete p;
    }
    c.t.entrar(true);
    auto* p = c.pantalla();
    ASSERT_EQ(p->ventas().size(), 2);
    // A tap on the row selects it.
    QWidget* fila = p->lista()->fila(1);
    ASSERT_NE(fila, nullptr);
    QTest::mouseClick(fila, Qt::LeftButton);
    // Row 1 is the older of the two sales because the list runs from newest to oldest.
    ASSERT_EQ(p->seleccion(), v.id);
    ASSERT_NE(p->detalle(), nullptr);
    EXPECT_EQ(p->detalle()->findChild<QLabel*>("cuandoDetalle")->text(),
              HoraChile::fechaHora(*v.confirmadaMs) + " · Cajero");
    ASSERT_NE(p->detalle()->botonEliminar(), nullptr);
    // Two sales have left 98000 of the 100000 thousandths; deleting one must bring it to 99000.
    const qint64 stockAntes = c.t.pos().productos().porId(c.pan.id)->stockMilesimas;
    p->detalle()->botonEliminar()->click();
    ASSERT_NE(c.t.esperarDialogo(), nullptr);
    EXPECT_EQ(c.t.dialogo()->titulo(), "¿Eliminar la venta folio 1?");
    EXPECT_EQ(c.t.textoDialogo(),
              "Total " + dinero::formatearPesos(v.total) +
                  " · Efectivo.\n\nLa venta se borra, deja de contar en los totales y los productos vuelven al stock. "
                  "No se puede deshacer.\n\nOjo: el turno de esta venta ya se cerró. Ese cierre de tarvo queda como se "
                  "hizo.");
    ASSERT_TRUE(c.t.responder("botonAccion"));
    ASSERT_TRUE(c.t.esperarMensaje("Venta folio 1 eliminada. Los productos volvieron al stock."));
    // Lets pending events run, so the screen has refreshed before it is read.
    c.t.girar();
    // value(0) gives an empty string on an empty list, so a wrong state fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(p->vacioDetalle().value(0), "Selecciona una venta");
    EXPECT_EQ(p->numero()->valor()->texto(), "1");
    EXPECT_EQ(c.t.pos().productos().porId(c.pan.id)->stockMilesimas, stockAntes + 1000);
}

TEST(PantallaVentas, ExportarSinNadaYArchivosQueNoSePuedenEscribir) {
    ConVentas c;
    c.t.entrar(false);
    auto* p = c.pantalla();
    p->botonPdf()->click();
    ASSERT_TRUE(c.t.esperarMensaje("No hay ventas ni pendientes para exportar con estos filtros."));
    EXPECT_TRUE(c.t.mensajeEsError());
    // With nothing to export the refusal comes before the chooser is opened.
    EXPECT_EQ(c.selector->llamadas, 0);
    // Pending sales only: the export goes on.
    Carrito pendiente;
    // Two units, kept as a pending sale and not confirmed.
    pendiente.agregar(c.pan, 2000);
    c.t.pos().ventas().guardarPendiente(pendiente, c.t.usuario(false));
    const QString ruta = c.t.dir.filePath("informe.pdf");
    c.selector->respuesta = ruta;
    p->botonPdf()->click();
    ASSERT_TRUE(c.t.esperarMensaje("Exportado: " + ruta));
    // A size check only: it shows that a document was written, not what it says.
    EXPECT_TRUE(QFile(ruta).size() > 1000);
    // A place that cannot be written.
    c.selector->respuesta = c.t.dir.filePath("no/existe/ventas.xlsx");
    p->botonExcel()->click();
    ASSERT_TRUE(c.t.esperarMensaje(
        "No se pudo guardar el archivo. Si está abierto en otro programa, ciérralo y vuelve a intentarlo."));
    // Cancelled: nothing is said.
    AreaMensajes::de(c.t.ventana.get())->mostrar("antes", false);
    c.selector->respuesta.reset();
    p->botonPdf()->click();
    // A cancelled export gives no message to wait for, so the test waits for the third call. The
    // refused first attempt did not count.
    ASSERT_TRUE(esperarQue([&] { return c.selector->llamadas == 3; }));
    c.t.girar();
    // The earlier message still stands, so the cancelled export showed nothing over it.
    EXPECT_EQ(c.t.mensaje(), "antes");
}

}  // namespace test_pantalla_ventas

// The shift screen on a real till: opening with its limits, the count against the expected cash, the
// confirmation and the history.
#include "apoyo_shell.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "dinero.h"
#include "pantallas/ventas/cierre.h"
#include "pantallas/marco/marco.h"
#include "widgets/comunes.h"
#include "pos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace test_pantalla_cierre {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
// Shared fixture: by the time a test body runs, the admin is signed in and the closing screen is
// showing. The constructor can only use EXPECT checks, because gtest's ASSERT macros return from
// the function and do not compile in a constructor. A failed start therefore leaves p null, and
// each test asserts p before using it.
struct Tarvo {
    Carpeta c;
    Ventana v{{1920, 1080}};
    Usuario admin;
    PantallaCierre* p = nullptr;
    Tarvo() {
        EXPECT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, true, "Ferretería");
        // Keeps the last active admin found; without one, admin stays default-constructed and the
        // sign-in below would use that.
        for (const Usuario& u : e.pos().usuarios().activos())
            if (u.esAdmin())
                admin = u;
        e.entrar(admin);
        EXPECT_NE(v.esperar<Marco>(), nullptr);
        e.irA(Seccion::cierre);
        p = v.esperar<PantallaCierre>();
        EXPECT_NE(p, nullptr);
    }
    EstadoApp& e() { return v.estado(); }
    // Looks the window up at each call through the lambda instead of holding a pointer taken at
    // construction.
    prueba_widgets::Mensajes mensajes{[this] { return v.w.get(); }};
    QString mensaje() { return mensajes.texto(); }
    // Types as a user would, through key events, so the field's own formatting and validation run.
    // Selecting everything and pressing Backspace first means an empty t simply clears the field.
    void escribir(CampoPesos* campo, const QString& t) {
        campo->entrada()->setFocus();
        campo->entrada()->selectAll();
        QTest::keyClick(campo->entrada(), Qt::Key_Backspace);
        QTest::keyClicks(campo->entrada(), t);
    }
    // Records a one-product sale directly in the store, without the sales screen. Only a cash sale
    // carries an amount received; other payment methods pass nullopt. The search must find
    // something, since first() needs a non-empty list.
    void venta(MedioPago medio) {
        Carrito carro;
        carro.agregar(e().pos().productos().buscar(1).first());
        e().pos().ventas().confirmar(carro, medio, medio == MedioPago::efectivo ? std::optional<qint64>(10000000)
                                                                                : std::nullopt,
                                     false, admin);
    }
    // Polls until a dialog is open and returns the last one in the list, or null if the wait runs
    // out, so callers must assert the result.
    Dialogo* confirmacion() {
        Dialogo* d = nullptr;
        esperarQue([&] {
            const QList<Dialogo*> abiertos = Dialogo::abiertos(v.w.get());
            d = abiertos.isEmpty() ? nullptr : abiertos.last();
            return d != nullptr;
        });
        return d;
    }
    // Matches the button's whole text and returns the first hit, or null when there is none.
    QPushButton* botonEn(QWidget* w, const QString& texto) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }
    // Reads the amount back from the text on screen, so formatting is covered too. Unparseable
    // text gives -1, which fails the comparison with any of the expected amounts. The named row
    // must already be showing.
    qint64 valor(const QString& fila) {
        return dinero::parsearPesos(p->fila(fila)->valor()->texto()).value_or(-1);
    }
};
}  // namespace

TEST(Cierre, SinTurnosMuestraAperturaYSinHistorial) {
    Tarvo t;
    ASSERT_NE(t.p, nullptr);
    EXPECT_EQ(t.p->encabezado()->subtitulo()->text(), "No hay un turno abierto.");
    ASSERT_NE(t.p->fondo(), nullptr);
    EXPECT_EQ(t.p->contadoCampo(), nullptr);
    ASSERT_NE(t.p->sinHistorial(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(t.p->sinHistorial())->text(), "Aún no hay turnos cerrados.");
}

TEST(Cierre, AperturaRechazaVacioYDemasiado) {
    struct Caso {
        QString texto;
        QString mensaje;
        bool abre;
    };
    // Covers both edges: 0 is a valid opening amount while an empty field is not, and 20000000 is
    // still accepted while one peso more is refused.
    const Caso casos[] = {
        {"", "Escribe el fondo inicial (puede ser 0).", false},
        {"20000001", "$20.000.001 es demasiado para la tarvo. Revisa el monto.", false},
        {"20000000", "Turno abierto.", true},
        {"0", "Turno abierto.", true},
    };
    for (const Caso& c : casos) {
        // A new fixture for each case, since a successful opening replaces the field being tested;
        // both accepted cases also expect to be shift 1.
        Tarvo t;
        ASSERT_NE(t.p, nullptr);
        t.escribir(t.p->fondo(), c.texto);
        QTest::keyClick(t.p->fondo()->entrada(), Qt::Key_Return);
        EXPECT_EQ(t.mensaje(), c.mensaje) << c.texto.toStdString();
        const std::optional<Turno> abierto = t.e().pos().turnos().abierto();
        EXPECT_EQ(abierto.has_value(), c.abre) << c.texto.toStdString();
        if (c.abre) {
            EXPECT_EQ(abierto->fondoInicial, dinero::parsearPesos(c.texto));
            // The screen swaps the opening field for the count field some time after the key
            // press, so this has to be waited for.
            ASSERT_TRUE(esperarQue([&] { return t.p->contadoCampo() != nullptr; }));
            EXPECT_EQ(t.p->encabezado()->subtitulo()->text(),
                      QStringLiteral("Turno 1 · abierto por %1 el %2")
                          .arg(t.admin.nombre, HoraChile::fechaHora(abierto->abiertoMs)));
        } else {
            // A refused amount stays in the field for correction, shown with its thousands
            // separators.
            EXPECT_EQ(t.p->fondo()->entrada()->text(), c.texto.isEmpty() ? "" : "20.000.001");
        }
    }
}

TEST(Cierre, ConteoContraElEsperadoConfirmacionEHistorial) {
    Tarvo t;
    ASSERT_NE(t.p, nullptr);
    t.e().pos().turnos().abrir(10000, t.admin);
    t.venta(MedioPago::efectivo);
    t.venta(MedioPago::tarjeta);
    // Two parked sales.
    for (int i = 0; i < 2; ++i) {
        Carrito carro;
        carro.agregar(t.e().pos().productos().buscar(1).first());
        t.e().pos().ventas().guardarPendiente(carro, t.admin);
    }
    // The shift, sales and parked carts were written through the store, not the screen, so the
    // change is announced here and the rows are then waited for.
    t.e().huboCambios();
    ASSERT_TRUE(esperarQue([&] { return t.p->contadoCampo() != nullptr && t.p->fila("esperado"); }));
    ASSERT_TRUE(esperarQue([&] { return !t.p->avisoPendientes().isEmpty(); }));
    EXPECT_EQ(t.p->avisoPendientes(), "Hay 2 ventas pendientes sin cobrar. No se suman al cierre y quedarán "
                                      "guardadas para el próximo turno.");
    const ResumenTurno r = t.e().pos().turnos().resumen(t.e().pos().turnos().abierto()->id);
    // Only cash adds to the opening amount. The card sale counts in its own row and in the total
    // sold, which is why that row says 2 sales; the parked carts count in neither.
    const qint64 esperado = 10000 + r.ventasEfectivo;
    EXPECT_EQ(t.valor("fondoInicial"), 10000);
    EXPECT_EQ(t.valor("esperado"), esperado);
    EXPECT_EQ(t.valor("tarjeta"), r.ventasTarjeta);
    EXPECT_EQ(t.valor("totalVendido"), r.ventasEfectivo + r.ventasTarjeta);
    EXPECT_EQ(t.p->fila("totalVendido")->etiqueta()->texto(), "Total vendido · 2 ventas");

    EXPECT_FALSE(t.p->botonCerrar()->isEnabled());
    struct Caso {
        qint64 contado;
        QString palabra, monto;
    };
    // The difference is counted minus expected: 990 below gives "Falta" with "$990". The word
    // carries the sign, so the amount is shown without one.
    for (const Caso& c : {Caso{esperado - 990, "Falta", "$990"}, Caso{esperado, "Cuadra", "$0"},
                          Caso{esperado + 500, "Sobra", "$500"}}) {
        t.escribir(t.p->contadoCampo(), QString::number(c.contado));
        EXPECT_EQ(t.p->resultado(), c.palabra);
        EXPECT_EQ(t.p->montoResultado(), c.monto);
        EXPECT_TRUE(t.p->botonCerrar()->isEnabled());
        // The two panels stand with their tops level, whatever the count adds to the right one.
        auto* caja = t.p->findChild<QWidget*>("panelesTurno");
        ASSERT_NE(caja, nullptr);
        // Direct children only, so a panel nested inside another cannot upset the count of two.
        const QList<Panel*> paneles = caja->findChildren<Panel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(paneles.size(), 2);
        // Waits for the layout to settle. Requiring different heights shows that the tops line up
        // without the panels being stretched to the same size.
        EXPECT_TRUE(esperarQue([&] {
            return paneles[0]->geometry().top() == paneles[1]->geometry().top() &&
                   paneles[0]->height() != paneles[1]->height();
        }));
    }
    // An empty count is not a count of zero: the result goes blank, the button is disabled, and
    // Return yields a message asking for the amount.
    t.escribir(t.p->contadoCampo(), "");
    EXPECT_FALSE(t.p->botonCerrar()->isEnabled());
    EXPECT_TRUE(t.p->resultado().isEmpty());
    QTest::keyClick(t.p->contadoCampo()->entrada(), Qt::Key_Return);
    EXPECT_EQ(t.mensaje(), "Escribe el efectivo contado en tarvo.");

    // Counted 990 short: the question says so; cancelling keeps the shift and the amount.
    t.escribir(t.p->contadoCampo(), QString::number(esperado - 990));
    t.p->botonCerrar()->click();
    Dialogo* d = t.confirmacion();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Cerrar turno");
    QStringList textos;
    // Gathers every label in the dialog; contains() then needs one whole label to equal the
    // expected text, line breaks included.
    for (QLabel* l : d->findChildren<QLabel*>())
        textos << l->text();
    EXPECT_TRUE(textos.contains("Efectivo esperado: " + dinero::formatearPesos(esperado) + "\nEfectivo contado: " +
                                dinero::formatearPesos(esperado - 990) +
                                "\nFaltan $990.\n\nDespués de cerrar no se podrán registrar más ventas en este turno."))
        << textos.join(" | ").toStdString();
    t.botonEn(d, "Cancelar")->click();
    // Nothing should happen after cancelling, so there is no condition to poll for; the pause
    // gives a mistaken close time to show up before the checks.
    prueba_widgets::ventanaSinCambios(200);
    EXPECT_TRUE(t.e().pos().turnos().abierto().has_value());
    EXPECT_EQ(t.p->contado(), esperado - 990);

    // 500 over, confirmed: closed, the history shows it.
    t.escribir(t.p->contadoCampo(), QString::number(esperado + 500));
    // Return in the count field leads to the same confirmation as the button.
    QTest::keyClick(t.p->contadoCampo()->entrada(), Qt::Key_Return);
    d = t.confirmacion();
    ASSERT_NE(d, nullptr);
    t.botonEn(d, "Cerrar turno")->click();
    // Waits in turn for the stored shift to close, the message to appear and the opening field to
    // come back, so the history is read from the refreshed screen.
    ASSERT_TRUE(esperarQue([&] { return !t.e().pos().turnos().abierto().has_value(); }));
    ASSERT_TRUE(t.mensajes.esperar("Turno 1 cerrado."));
    ASSERT_TRUE(esperarQue([&] { return t.p->fondo() != nullptr; }));
    const QList<QStringList> h = t.p->historial();
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0][0], "1");
    EXPECT_EQ(h[0][3], "2");
    EXPECT_EQ(h[0][7], dinero::formatearPesos(esperado));
    EXPECT_EQ(h[0][8], dinero::formatearPesos(esperado + 500));
    // Here the difference does carry its sign: (esperado + 500) - esperado is written as "+$500".
    EXPECT_EQ(h[0][9], "+$500");
    EXPECT_TRUE(h[0][2].endsWith("\n" + t.admin.nombre));
    // The parked sales stay for the next shift.
    EXPECT_EQ(t.e().pos().ventas().pendientes().size(), 2);
}

// Both functions are static, so no window or store is needed. Negative differences read as missing
// money, positive ones as surplus, and zero has its own sentence.
TEST(Cierre, TextoDeLaDiferencia) {
    struct Caso {
        qint64 d;
        QString texto;
    };
    for (const Caso& c : {Caso{0, "La tarvo cuadra."}, Caso{-990, "Faltan $990."}, Caso{1500, "Sobran $1.500."}})
        EXPECT_EQ(PantallaCierre::textoDiferencia(c.d), c.texto);
    // The limit is inclusive, matching the opening cases above.
    EXPECT_FALSE(PantallaCierre::esDemasiado(20000000));
    EXPECT_TRUE(PantallaCierre::esDemasiado(20000001));
}

}  // namespace test_pantalla_cierre

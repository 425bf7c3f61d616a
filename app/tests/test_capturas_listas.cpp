// Renders the customers screen and picker, the shift screen and the receipt buttons at the two usual window
// sizes to build/<preset>/capturas_listas, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_shell.h"
#include "db/clientes.h"
#include "errores.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "pantallas/ventas/cierre.h"
#include "pantallas/ventas/clientes.h"
#include "pantallas/marco/marco.h"
#include "pos.h"
#include "widgets/boleta.h"
#include "widgets/fila_deslizable.h"
#include "widgets/lista_larga.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace test_capturas_listas {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
// Pins the output folder, so a capture passes only its base name. The tests that run at two window
// sizes append a suffix such as "_1366x768" to that name; without it the second pass would write
// over the pictures of the first.
void guardar(QWidget* w, const QString& nombre) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_listas"), nombre);
}

// Turns the picker's result, an optional customer, into a Task<void> that can be launched without
// anyone waiting for it; the choice is dropped. Both parameters are pointers held in the coroutine
// frame while the dialog is open, so the window and the state must outlive it.
QCoro::Task<void> abrirSelector(QWidget* w, EstadoApp* e) {
    QCoro::Task<std::optional<Cliente>> t = DialogoElegirCliente::elegir(w, *e);
    co_await t;
}

// A register with an admin already signed in, ready for irA. The order of the fields matters: c is
// built before v and destroyed after it, so the folder is there for the whole life of the window
// that uses it.
struct Tarvo {
    Carpeta c;
    Ventana v;
    Usuario admin;
    // Uses EXPECT and not ASSERT because googletest's fatal checks return from the function, which
    // a constructor doesn't allow. A failure here is recorded and the construction goes on.
    explicit Tarvo(QSize tamano) : v(tamano) {
        EXPECT_TRUE(v.esperarEstado());
        v.estado().elegirRubro("ferreteria", std::nullopt, true, "Ferretería Los Aromos");
        // Users are read only after elegirRubro has set the register up. With several active
        // admins the last one stays in admin, and that copy signs the customers, shifts and sales
        // the tests create.
        for (const Usuario& u : v.estado().pos().usuarios().activos())
            if (u.esAdmin())
                admin = u;
        v.estado().entrar(admin);
        EXPECT_NE(v.esperar<Marco>(), nullptr);
    }
    // Saves straight through the repository, without touching the screen. A test that adds
    // customers while the list is showing calls huboCambios afterwards to announce them.
    void cliente(const QString& nombre, std::optional<QString> rut, std::optional<QString> tel, bool activo) {
        Cliente c = RepoClientes::nuevo();
        c.nombre = nombre;
        c.rut = rut;
        c.telefono = tel;
        c.activo = activo;
        v.estado().pos().clientes().guardar(c, admin);
    }
};
}  // namespace

TEST(CapturasListas, ClientesEnLosDosTamanos) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        // A new register for each size, so the second pass also starts with no customers and its
        // first picture shows the empty list again.
        Tarvo t(tamano);
        t.v.estado().irA(Seccion::clientes);
        auto* p = t.v.esperar<PantallaClientes>();
        ASSERT_NE(p, nullptr);
        guardar(t.v.w.get(), "clientes_vacio" + sufijo);
        t.cliente("Ana Pérez", "12.345.678-5", "+56 9 1234 5678", true);
        t.cliente("Constructora Los Andes Limitada, sucursal Puente Alto y alrededores", "76.543.210-3", std::nullopt,
                  true);
        t.cliente("Bruno Díaz", std::nullopt, "22 345 6789", false);
        // Pads the number to two digits, "Cliente 07" for i = 7, so that sorting by text gives the
        // same order as sorting by number.
        for (int i = 0; i < 30; ++i)
            t.cliente(QStringLiteral("Cliente %1").arg(i, 2, 10, QChar('0')), std::nullopt, std::nullopt, true);
        t.v.estado().huboCambios();
        p->filtroDesactivados()->click();
        // 33 is the 3 named customers plus the 30 numbered ones. Bruno Díaz is saved as inactive,
        // so the count is reached only once the filter lets deactivated customers in; without him
        // it would stop at 32.
        ASSERT_TRUE(esperarQue([&] { return p->mostrados().size() == 33; }));
        qobject_cast<FilaCliente*>(p->lista()->fila(0))->click();
        ASSERT_NE(p->editor(), nullptr);
        guardar(t.v.w.get(), "clientes_editor" + sufijo);
        p->busqueda()->setText("zzz");
        guardar(t.v.w.get(), "clientes_sin_resultados" + sufijo);
        p->busqueda()->clear();
        // Starts the picker and carries on, since awaiting it here would block until someone
        // chose. The coroutine points into t, so the pass ends by cancelling the dialog before t
        // is destroyed.
        errores::lanzar(abrirSelector(t.v.w.get(), &t.v.estado()));
        auto* d = t.v.esperar<DialogoElegirCliente>();
        ASSERT_NE(d, nullptr);
        guardar(t.v.w.get(), "selector_cliente" + sufijo);
        d->crear()->click();
        ASSERT_TRUE(esperarQue([&] { return d->dialogoCrear() != nullptr; }));
        guardar(t.v.w.get(), "selector_crear" + sufijo);
        d->dialogoCrear()->cerrar(0);
        // The inner dialog has to be gone before the picker beneath it is cancelled, so the test
        // waits for the pointer to go back to null.
        ASSERT_TRUE(esperarQue([&] { return d->dialogoCrear() == nullptr; }));
        d->cancelar()->click();
    }
}

TEST(CapturasListas, CierreEnLosDosTamanos) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        Tarvo t(tamano);
        EstadoApp& e = t.v.estado();
        // Three closed shifts (short, balanced, over) and an open one with sales and a parked sale.
        const QList<Producto> ps = e.pos().productos().buscar(3);
        // The extra is the difference left in the drawer at closing. With a sale of 5000 the
        // expected cash is 10000 + 5000 = 15000, and -990 makes the counted amount 14010. The
        // count starts from v.total and not from the cash handed over, because the change goes
        // back to the customer.
        for (qint64 extra : {-990, 0, 500}) {
            e.pos().turnos().abrir(10000, t.admin);
            Carrito carro;
            carro.agregar(ps[0]);
            const Venta v = e.pos().ventas().confirmar(carro, MedioPago::efectivo, 10000000, false, t.admin);
            e.pos().turnos().cerrar(10000 + v.total + extra, t.admin);
        }
        // At this point each of the three shifts has been closed and none is open, so the screen
        // is captured asking for a new opening.
        e.irA(Seccion::cierre);
        auto* p = t.v.esperar<PantallaCierre>();
        ASSERT_NE(p, nullptr);
        guardar(t.v.w.get(), "cierre_apertura" + sufijo);
        e.pos().turnos().abrir(25000, t.admin);
        // One sale for each means of payment. Only the cash one carries an amount received; card
        // and transfer pass nullopt.
        for (MedioPago m : {MedioPago::efectivo, MedioPago::tarjeta, MedioPago::transferencia}) {
            Carrito carro;
            carro.agregar(ps[1]);
            e.pos().ventas().confirmar(carro, m, m == MedioPago::efectivo ? std::optional<qint64>(10000000)
                                                                          : std::nullopt, false, t.admin);
        }
        Carrito pendiente;
        pendiente.agregar(ps[2]);
        e.pos().ventas().guardarPendiente(pendiente, t.admin);
        e.huboCambios();
        // The shift and its sales went in through the repositories while the screen was already
        // showing. The counted-cash field can be null until the screen has caught up with the open
        // shift, so nothing is typed before it exists.
        ASSERT_TRUE(esperarQue([&] { return p->contadoCampo() != nullptr; }));
        p->contadoCampo()->entrada()->setFocus();
        QTest::keyClicks(p->contadoCampo()->entrada(), "30000");
        guardar(t.v.w.get(), "cierre_abierto" + sufijo);
    }
}

TEST(CapturasListas, ListaFilaYBotonesDeBoleta) {
    QWidget w;
    // Both are set before the widget is shown: the property so that style sheet rules selecting on
    // it match at the first polish, the attribute so that Qt paints the styled background.
    w.setProperty("fondo", "pagina");
    w.setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(&w);
    QList<QWidget*> chips;
    for (const char* n : {"Todos", "Herramientas", "Electricidad", "Gasfitería", "Pinturas", "Tornillos y clavos",
                          "Jardín", "Adhesivos", "Seguridad", "Aseo"})
        chips << new QPushButton(QString::fromUtf8(n));
    col->addWidget(new FilaDeslizable(chips, true));
    // The list gets a function that builds a row from its index instead of 5000 ready-made
    // widgets. The stretch of 1 gives it the height the strip of chips above doesn't use.
    col->addWidget(new ListaLarga(5000, 76, [](int i) {
        auto* l = new QLabel(QStringLiteral("   Fila %1 de la lista larga").arg(i));
        return l;
    }), 1);
    w.resize(700, 500);
    w.show();
    guardar(&w, "lista_y_fila");
    // A sale with nothing but an id, never saved: the buttons are only drawn here, not pressed.
    Venta venta;
    venta.id = "x";
    EstadoApp* sinEstado = nullptr;
    (void)sinEstado;
    QWidget b;
    b.setProperty("fondo", "pagina");
    b.setAttribute(Qt::WA_StyledBackground);
    auto* colB = new QVBoxLayout(&b);
    // BotonesBoleta takes an EstadoApp, so a whole register is started even though the buttons sit
    // in a separate widget. The same window later serves as parent for the save notice.
    Tarvo t({1366, 768});
    colB->addWidget(new BotonesBoleta(t.v.estado(), venta, false));
    colB->addWidget(new BotonesBoleta(t.v.estado(), venta, true));
    b.resize(520, 160);
    b.show();
    guardar(&b, "botones_boleta");
    auto* aviso = new AvisoGuardar(t.v.w.get());
    // open() returns at once, unlike exec(), which leaves the test free to take the picture while
    // the notice is up and then close it.
    aviso->open();
    guardar(t.v.w.get(), "aviso_guardar_boleta");
    aviso->cerrar(0);
}

}  // namespace test_capturas_listas

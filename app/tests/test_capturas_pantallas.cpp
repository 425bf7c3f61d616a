// Renders the settings and sales screens inside the frame at the two usual window sizes to
// build/<preset>/capturas_pantallas, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_shell.h"
#include "pantallas/configuracion/configuracion.h"
#include "pantallas/marco/marco.h"
#include "pantallas/ventas/ventas.h"
#include "carrito.h"
#include "widgets/lista_larga.h"
#include "pos.h"

#include <QDir>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>

namespace test_capturas_pantallas {

using namespace prueba_shell;

namespace {
void guardar(QWidget* w, const QString& nombre) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_pantallas"), nombre);
}

// Runs the event loop ten times because handling one event can post others, such as a layout
// request followed by a repaint. It doesn't wait for any length of time, so work that depends on a
// timer or another thread may still be pending when it returns.
void asentar() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}
}  // namespace

TEST(CapturasPantallas, ConfiguracionEnLosDosTamanos) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        Carpeta c;
        Ventana v(tamano);
        ASSERT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, false, "Ferretería Don Tito");
        for (const Usuario& u : e.pos().usuarios().activos())
            if (u.esAdmin())
                e.entrar(u);
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        e.irA(Seccion::configuracion);
        auto* p = v.esperar<PantallaConfiguracion>();
        ASSERT_NE(p, nullptr);
        asentar();
        guardar(v.w.get(), "configuracion" + sufijo);
        // The whole page, scrolled through.
        auto* area = p->findChild<QScrollArea*>("desplazableConfiguracion");
        ASSERT_NE(area, nullptr);
        for (int paso = 1; paso <= 3; ++paso) {
            // Multiplies before dividing to keep the integer steps: a maximum of 1000 gives 333,
            // 666 and 1000, so the third picture is exactly the bottom. With paso / 3 first, the
            // steps would be 0, 0 and 1.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() * paso / 3);
            asentar();
            guardar(v.w.get(), QString("configuracion%1_%2").arg(sufijo).arg(paso));
        }
        // A cashier sees only the notice.
        e.salir();
        // Lets the window react to the sign-out before the cashier enters, so the two changes of
        // user aren't handled as one.
        asentar();
        for (const Usuario& u : e.pos().usuarios().activos())
            if (!u.esAdmin())
                e.entrar(u);
        // Navigates again after the change of user instead of counting on the section the admin
        // had open.
        e.irA(Seccion::configuracion);
        asentar();
        if (tamano.width() == 1366)
            guardar(v.w.get(), "configuracion_cajero" + sufijo);
    }
}

TEST(CapturasPantallas, VentasEnLosDosTamanos) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        Carpeta c;
        Ventana v(tamano);
        ASSERT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, false, "Ferretería Don Tito");
        Usuario admin, cajero;
        // Both branches are variables of the same type, so the conditional can be assigned to and
        // each user lands in admin or cajero. If there are several of a kind, the last one stays.
        for (const Usuario& u : e.pos().usuarios().activos())
            (u.esAdmin() ? admin : cajero) = u;
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = "T1";
        p.nombre = "Tornillo para madera 6 x 1 1/2\" caja de 100 unidades";
        p.precio = 4990;
        p.stockMilesimas = 50000;
        // Keeps the product that guardar returns, and the carts below are filled from it and not
        // from the draft.
        p = e.pos().productos().guardar(p, admin);
        // The shift is opened before the first sale, and by the same cashier who confirms them
        // all.
        e.pos().turnos().abrir(20000, cajero);
        const QStringList clientes = {"", "María José Fernández Olivares", "", "Constructora Los Álamos Limitada", ""};
        // Quantities cycle through 1000, 2000 and 3000 and add up to 27000 over the 14 sales,
        // within the stock of 50000. Names cycle every five and payments every three, so the
        // combinations vary from row to row. Sales 1, 3, 6, 8, 11 and 13 carry a customer and the
        // other eight have none.
        for (int i = 0; i < 14; ++i) {
            Carrito carro;
            carro.agregar(p, 1000 + (i % 3) * 1000);
            const QString cliente = clientes[i % clientes.size()];
            if (!cliente.isEmpty())
                carro.cliente = Cliente{carrito::nuevoId(), cliente, std::nullopt, std::nullopt, true};
            // Relies on the enum having valid values 0, 1 and 2. Adding or reordering means of
            // payment changes which sales are cash.
            const MedioPago medio = static_cast<MedioPago::Valor>(i % 3);
            // Stock is counted in thousandths, so the largest sale is 3 x 4990 = 14970 and the
            // 20000 received covers it. Raising the price or the quantities means checking this
            // amount again.
            e.pos().ventas().confirmar(carro, medio, medio == MedioPago::efectivo ? std::optional<qint64>(20000)
                                                                                  : std::nullopt,
                                       true, cajero);
        }
        // The admin enters only once the sales are stored, so the screen finds them on its first
        // load and no huboCambios is needed.
        e.entrar(admin);
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        e.irA(Seccion::ventas);
        auto* pv = v.esperar<PantallaVentas>();
        ASSERT_NE(pv, nullptr);
        asentar();
        guardar(v.w.get(), "ventas" + sufijo);
        // Picks by id the second sale on screen, which needs at least two listed; the loop above
        // made 14.
        pv->seleccionar(pv->ventas()[1].id);
        asentar();
        guardar(v.w.get(), "ventas_detalle" + sufijo);
        pv->campoFolio()->setText("999");
        asentar();
        if (tamano.width() == 1366)
            guardar(v.w.get(), "ventas_vacio" + sufijo);
    }
}

}  // namespace test_capturas_pantallas

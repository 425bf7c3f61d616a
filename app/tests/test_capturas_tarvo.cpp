// Renders the register in its modes at the two usual window sizes to build/<preset>/capturas_tarvo, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_tarvo.h"

#include <QDir>
#include <QPixmap>
#include <QPushButton>

namespace test_capturas_tarvo {

using namespace prueba_tarvo;

namespace {
void guardar(QWidget* w, const QString& nombre, bool conZooms = true) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_tarvo"), nombre, conZooms);
}
}  // namespace

TEST(CapturasTarvo, ModosEnLosDosTamanos) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        {
            // The last argument leaves the register without an open shift. It lives in its own
            // block so that it is gone before the register with a shift is created.
            ConTarvo s(tamano, true, false);
            ASSERT_NE(s.t, nullptr);
            guardar(s.v.w.get(), "sin_turno" + sufijo);
        }
        ConTarvo s(tamano);
        ASSERT_NE(s.t, nullptr);
        guardar(s.v.w.get(), "vacia" + sufijo);
        s.t->agregar(s.producto("EJ0201"));
        s.t->agregar(s.producto("EJ0206"));
        s.t->agregar(s.producto("EJ0206"));
        s.t->agregar(s.producto("EJ0207"));
        // Index 2 is EJ0207 because the repeated EJ0206 shares one line: 0 is EJ0201, 1 is EJ0206.
        // Changing the order of the adds above would put the zero stock on another product.
        s.carrito().lineas[2].stockRegistrado = 0;
        s.t->agregar(s.producto("EJ0204"));
        s.t->agregar(s.producto("EJ0204"));
        s.t->agregar(s.producto("EJ0204"));
        guardar(s.v.w.get(), "venta" + sufijo);
        s.f(4);
        ASSERT_TRUE(prueba_widgets::esperarQue([&] { return s.dialogo() != nullptr; }));
        guardar(s.v.w.get(), "sin_cliente" + sufijo);
        s.enter();
        // Enter accepts going on without a customer. Each change of mode is waited for, because
        // the next keys would otherwise reach the previous one.
        ASSERT_TRUE(prueba_widgets::esperarQue([&] { return s.t->modo() == Modo::cobro; }));
        s.escribir("40000");
        guardar(s.v.w.get(), "cobro" + sufijo);
        // Checks that the typed amount was understood before the next Enter confirms the sale with
        // it.
        ASSERT_EQ(s.t->montoRecibido(), 40000);
        s.enter();
        ASSERT_TRUE(prueba_widgets::esperarQue([&] { return s.t->modo() == Modo::lista; }));
        guardar(s.v.w.get(), "lista" + sufijo);
        // Leaves the finished sale first, so the search without results is captured on a new,
        // empty one.
        s.hijo<QPushButton>("botonNuevaVenta")->click();
        s.t->buscar()->setText("zzz");
        guardar(s.v.w.get(), "sin_resultados" + sufijo);
    }
    // A large zoom on a small window: the sale panel at its narrowest, cart rows on two lines.
    ConTarvo s({1280, 800});
    ASSERT_NE(s.t, nullptr);
    // Four steps up from the starting zoom give the 160 in the picture's name; changing the count
    // means changing the name too.
    for (int i = 0; i < 4; ++i)
        s.estado().cambiarZoom(+1);
    s.t->agregar(s.producto("EJ0201"));
    s.t->agregar(s.producto("EJ0207"));
    // Lets the rows be laid out again at the new scale before the picture is taken.
    s.asentar();
    guardar(s.v.w.get(), "venta_angosta_1280x800_zoom160");
}

}  // namespace test_capturas_tarvo

/*
 * Takes one zoom control through seven levels from 80 % to 160 % and checks its text and which of
 * its three buttons are enabled, then clicks them and checks what it signals. The level goes in
 * through ponerZoom and requests come out through cambiarZoom: -1 for smaller, +1 for larger and 0
 * for normal size.
 */
#include "apoyo_widgets.h"
#include "widgets/control_zoom.h"

#include <QTest>
#include <QToolButton>

namespace test_control_zoom {

TEST(ControlZoom, ExtremosYPorcentaje) {
    prueba_widgets::prepararTema();
    ControlZoom c(false);
    QList<int> pasos;
    QObject::connect(&c, &ControlZoom::cambiarZoom, [&](int p) { pasos.append(p); });
    c.show();
    struct Caso {
        double zoom;
        const char* texto;
        bool achicar, normal, agrandar;
    };
    const Caso casos[] = {
        {0.8, "80 %", false, true, true},  {0.9, "90 %", true, true, true},   {1.0, "100 %", true, false, true},
        {1.1, "110 %", true, true, true},  {1.25, "125 %", true, true, true}, {1.4, "140 %", true, true, true},
        {1.6, "160 %", true, true, false},
    };
    // Each end disables the button that would go past it, and 100 % disables the percentage
    // because there is nothing to return to.
    for (const auto& c0 : casos) {
        c.ponerZoom(c0.zoom);
        EXPECT_EQ(c.textoPorcentaje(), c0.texto);
        EXPECT_EQ(c.achicar()->isEnabled(), c0.achicar) << c0.zoom;
        EXPECT_EQ(c.porcentaje()->isEnabled(), c0.normal) << c0.zoom;
        EXPECT_EQ(c.agrandar()->isEnabled(), c0.agrandar) << c0.zoom;
    }
    c.ponerZoom(1.0);
    QTest::mouseClick(c.porcentaje(), Qt::LeftButton);  // at 1.0 it does nothing
    c.ponerZoom(1.25);
    QTest::mouseClick(c.porcentaje(), Qt::LeftButton);
    c.achicar()->click();
    c.agrandar()->click();
    // The click at 1.0 adds nothing; the three made at 1.25 add 0, -1 and +1 in that order.
    EXPECT_EQ(pasos, QList<int>({0, -1, +1}));
    EXPECT_EQ(c.achicar()->toolTip(), QStringLiteral("Achicar todo (Ctrl \u2212)"));
    EXPECT_EQ(c.agrandar()->toolTip(), "Agrandar todo (Ctrl +)");
    EXPECT_EQ(c.porcentaje()->toolTip(), QStringLiteral("Tamaño normal (Ctrl 0)"));
}

}  // namespace test_control_zoom

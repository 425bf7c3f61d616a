/*
 * Checks the 3D logo at two levels: the static functions for its layer count and projection, with
 * no widget, and then live widgets fed mouse events and palette changes. The widget cases prepare
 * the theme and force the motion setting before building a logo, and lift the forcing at the end.
 * That setting and the palette are global, so these cases use only EXPECT checks: a failed one
 * still reaches the lines that restore them.
 */
#include "apoyo_widgets.h"
#include "widgets/comunes.h"
#include "widgets/logo_3d.h"

#include <QTest>

namespace test_logo_3d {

TEST(Logo3D, CapasDeProfundidad) {
    EXPECT_EQ(Logo3D::capas(44), 9);
    EXPECT_EQ(Logo3D::capas(88), 18);
    // In proportion to the sizes above, 10 would give about 2 layers and 400 about 80; the count
    // is held at 6 and 20.
    EXPECT_EQ(Logo3D::capas(10), 6);
    EXPECT_EQ(Logo3D::capas(400), 20);
}

TEST(Logo3D, TransformacionDeFrenteYEnEntrada) {
    // Facing (E = 1, still): the centre stays, a corner keeps its side; pitch 0.1 tips it only slightly.
    const QTransform t = Logo3D::transformacion(88, 0, false, 1.0, {});
    EXPECT_NEAR(t.map(QPointF(0, 0)).x(), 0, 1e-6);
    // Coordinates run from the tile's centre, so 44 is the right edge of an 88 tile.
    EXPECT_NEAR(t.map(QPointF(44, 0)).x(), 44, 0.5);
    // At the start of the entry the tile is turned about 92 degrees: almost edge-on.
    const QTransform inicio = Logo3D::transformacion(88, 0, false, 0.0, {});
    // Past 90 degrees the edge crosses to the other side, at about 44 × cos 92° = -1.5, hence the
    // absolute value.
    EXPECT_LT(std::abs(inicio.map(QPointF(44, 0)).x()), 3.0);
    // Farther layers look smaller.
    const QTransform atras = Logo3D::transformacion(88, 0, false, 1.0, {}, 0.22 * 88);
    EXPECT_LT(std::abs(atras.map(QPointF(44, 0)).x()), 44);
}

TEST(Logo3D, SinMovimientoQuedaCompletoYQuieto) {
    prueba_widgets::prepararTema();
    Movimiento::forzarReducido(true);
    Logo3D l(iconos::tienda, 88, MovimientoLogo::flotando, true);
    l.show();
    EXPECT_TRUE(l.quieto());
    EXPECT_FALSE(l.flotaActiva());
    EXPECT_DOUBLE_EQ(l.progresoEntrada(), 1.0);
    QTest::mouseMove(&l, QPoint(5, 5));
    EXPECT_EQ(l.inclinacionActual(), QPointF());
    l.ponerIcono(iconos::tazaCafe);
    EXPECT_EQ(l.icono(), iconos::tazaCafe);
    EXPECT_FALSE(l.brilloActivo());
    Movimiento::forzarReducido(std::nullopt);
}

TEST(Logo3D, InclinacionDelRatonYDeAfuera) {
    prueba_widgets::prepararTema();
    Movimiento::forzarReducido(false);
    InclinacionLogo externa;
    // The logo is given the address of externa, which is declared first and so outlives it.
    Logo3D l(iconos::tienda, 88, MovimientoLogo::alPasar, false, &externa);
    Logo3D quieto(iconos::tienda, 88, MovimientoLogo::quieto, false);
    l.show();
    quieto.show();
    EXPECT_FALSE(l.flotaActiva());
    QMouseEvent mover(QEvent::MouseMove, QPointF(l.width(), 0), l.mapToGlobal(QPointF(l.width(), 0)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&l, &mover);
    // Each axis runs from -1 to 1 about the centre: the top right corner is (1, -1).
    EXPECT_EQ(l.inclinacionObjetivo(), QPointF(1, -1));
    externa.poner(QPointF(-0.5, 0.25));
    EXPECT_EQ(l.inclinacionObjetivo(), QPointF(-0.5, 0.25));
    externa.poner(std::nullopt);
    // The outside tilt only overrides the mouse's, which is kept and returns once the outside one
    // is withdrawn.
    EXPECT_EQ(l.inclinacionObjetivo(), QPointF(1, -1));
    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(&l, &salir);
    EXPECT_EQ(l.inclinacionObjetivo(), QPointF());
    QEnterEvent entrar(QPointF(1, 1), QPointF(1, 1), l.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&l, &entrar);
    EXPECT_TRUE(l.brilloActivo());  // an alPasar logo sweeps its light on entering

    QApplication::sendEvent(&quieto, &mover);
    EXPECT_EQ(quieto.inclinacionObjetivo(), QPointF());
    Movimiento::forzarReducido(std::nullopt);
}

TEST(Logo3D, CambiaDeColorConLaPaleta) {
    prueba_widgets::prepararTema();
    Movimiento::forzarReducido(true);
    Logo3D l(iconos::tienda, 88, MovimientoLogo::quieto, false);
    Colores::poner(PaletaMarca::porId(QStringLiteral("azul")));
    // The same widget is grabbed twice without being rebuilt, and with motion reduced, so the
    // palette is what should make the images differ.
    const QImage azul = l.grab().toImage();
    Colores::poner(PaletaMarca::porId(QStringLiteral("grafito")));
    const QImage grafito = l.grab().toImage();
    Colores::poner(PaletaMarca::porId(std::nullopt));
    EXPECT_NE(azul, grafito);
    Movimiento::forzarReducido(std::nullopt);
}

}  // namespace test_logo_3d

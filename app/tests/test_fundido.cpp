// The fade drawn from still images: with the new view live underneath, a frame shows exactly what the two
// images drawn one over the other would show.
#include "apoyo_widgets.h"
#include "widgets/fundido.h"

#include <QPainter>
#include <memory>

namespace test_fundido {

namespace {
// A view that fills itself with one colour.
class Lisa : public QWidget {
public:
    Lisa(QColor c, QWidget* padre) : QWidget(padre), _c(c) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _c); }

private:
    QColor _c;
};

QPixmap lisa(QColor c) {
    QPixmap p(200, 100);
    p.fill(c);
    return p;
}

// The colour at the middle of the area with a fade over it at `ms`.
QColor cuadro(bool nuevaViva, int ms) {
    const QColor vieja(200, 30, 40), nueva(20, 90, 220);
    auto area = std::make_unique<QWidget>();
    area->resize(200, 100);
    if (nuevaViva)
        (new Lisa(nueva, area.get()))->setGeometry(area->rect());
    Fundido::Forma forma;
    forma.msEntrada = 320;
    forma.msSalida = 150;
    forma.curvaEntrada = QEasingCurve::OutCubic;
    forma.curvaSalida = QEasingCurve::InCubic;
    forma.fondo = QColor(240, 240, 240);
    auto* f = new Fundido(area.get(), lisa(vieja), nuevaViva ? QPixmap() : lisa(nueva), forma);
    area->show();
    f->ponerMs(ms);
    return area->grab().toImage().pixelColor(100, 50);
}
}  // namespace

TEST(Fundido, LaVistaNuevaVivaSeMezclaComoLasDosImagenes) {
    for (const int ms : {0, 20, 60, 100, 149, 200, 319, 320}) {
        const QColor conImagen = cuadro(false, ms), viva = cuadro(true, ms);
        EXPECT_LE(std::abs(conImagen.red() - viva.red()), 2) << ms;
        EXPECT_LE(std::abs(conImagen.green() - viva.green()), 2) << ms;
        EXPECT_LE(std::abs(conImagen.blue() - viva.blue()), 2) << ms;
    }
    // The ends: the old view alone at the start, the new one alone at the end.
    EXPECT_EQ(cuadro(true, 0), QColor(200, 30, 40));
    EXPECT_EQ(cuadro(true, 320), QColor(20, 90, 220));
}

}  // namespace test_fundido

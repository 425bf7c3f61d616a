// The long list and the sliding row, driven with real key, wheel and mouse events.
#include "apoyo_widgets.h"
#include "widgets/comunes.h"
#include "widgets/fila_deslizable.h"
#include "widgets/lista_larga.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <QToolButton>
#include <QVBoxLayout>

namespace test_lista_larga {

using prueba_widgets::esperarQue;

namespace {
QWheelEvent rueda(QWidget* w, QPoint angulo) {
    const QPointF pos = QPointF(w->width() / 2.0, w->height() / 2.0);
    return QWheelEvent(pos, w->mapToGlobal(pos), QPoint(), angulo, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

// Says whether w took the wheel (an ignored one goes on to the parents).
bool enviarRueda(QWidget* w, QPoint angulo) {
    QWheelEvent e = rueda(w, angulo);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

struct Lista {
    int construidas = 0;
    std::unique_ptr<ListaLarga> lista;
    explicit Lista(int cantidad, double alto = 76, int altoVentana = 760) {
        lista = std::make_unique<ListaLarga>(cantidad, alto, [this](int i) {
            ++construidas;
            auto* l = new QLabel(QStringLiteral("Fila %1").arg(i));
            l->setObjectName(QStringLiteral("fila%1").arg(i));
            return l;
        });
        lista->resize(400, altoVentana);
        lista->show();
        QCoreApplication::processEvents();
    }
    // Index of the row whose span holds y (in the list's viewport).
    int filaEn(int y) const {
        for (int i : lista->filasConstruidas()) {
            const QRect g = lista->fila(i)->geometry();
            if (y >= g.top() && y <= g.bottom())
                return i;
        }
        return -1;
    }
};

struct Entorno {
    Entorno() {
        prueba_widgets::prepararTema();
        Movimiento::forzarReducido(false);
    }
    ~Entorno() {
        Movimiento::forzarReducido(std::nullopt);
        Escala::instancia().poner(1.0);
        Escala::instancia().ponerTexto(1.0);
    }
};
}  // namespace

TEST(ListaLarga, AltoDeFilaSigueElTextoDelSistemaSinAchicarse) {
    Entorno entorno;
    struct Caso {
        double texto, escala, esperado;
    };
    for (const Caso c : {Caso{0.8, 1.0, 76}, Caso{1.0, 1.0, 76}, Caso{1.25, 1.0, 95}, Caso{1.25, 2.0, 190}}) {
        Escala::instancia().ponerTexto(c.texto);
        Escala::instancia().poner(c.escala);
        Lista l(50);
        EXPECT_DOUBLE_EQ(l.lista->extension(), c.esperado) << c.texto << " " << c.escala;
        EXPECT_EQ(l.lista->fila(0)->height(), qRound(c.esperado));
        EXPECT_DOUBLE_EQ(l.lista->control().paso, 3 * c.esperado);
    }
}

TEST(ListaLarga, SoloConstruyeLasFilasVisibles) {
    Entorno entorno;
    Lista l(100000);
    EXPECT_EQ(l.lista->filasConstruidas(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(l.construidas, 10);
    l.lista->setFocus();
    QTest::keyClick(l.lista.get(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 100000.0 * 76 - 760);
    EXPECT_EQ(l.lista->filasConstruidas().last(), 99999);
    EXPECT_EQ(l.filaEn(759), 99999);
    EXPECT_LE(l.construidas, 20);
    // Dragging the thumb jumps without building what lies between.
    l.lista->barra()->setValue(50000 * 76);
    EXPECT_EQ(l.lista->filasConstruidas().first(), 50000);
    EXPECT_LE(l.construidas, 30);
    // Fewer rows: the offset comes back into range and only existing rows are built.
    l.lista->ponerCantidad(5);
    EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 0);
    EXPECT_EQ(l.lista->filasConstruidas(), QList<int>({0, 1, 2, 3, 4}));
}

TEST(ListaLarga, TeclasDePaginaDejanVisibleLaFilaDelBorde) {
    Entorno entorno;
    Lista l(100);  // 7600 px in a 760 px view: the end is at 6840
    l.lista->setFocus();
    struct Paso {
        Qt::Key tecla;
        double esperado;
    };
    const Paso pasos[] = {
        {Qt::Key_PageUp, 0},          // at the start stays put
        {Qt::Key_PageDown, 760 - 76}, // a screenful less one row
        {Qt::Key_PageDown, 2 * 684},  {Qt::Key_PageUp, 684},   {Qt::Key_End, 6840},
        {Qt::Key_PageDown, 6840},     // at the end stays put
        {Qt::Key_PageUp, 6840 - 684}, {Qt::Key_Home, 0},
    };
    for (const Paso& p : pasos) {
        QTest::keyClick(l.lista.get(), p.tecla);
        EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), p.esperado) << p.tecla;
    }
    // With a modifier the keys are not the list's.
    QTest::keyClick(l.lista.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 0);

    Lista corta(3);
    corta.lista->setFocus();
    QTest::keyClick(corta.lista.get(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(corta.lista->desplazamiento(), 0);
    EXPECT_EQ(corta.lista->barra()->maximum(), 0);
}

TEST(ListaLarga, UnClicEnUnaFilaDaElFocoALaListaSinQuitarloAUnCampo) {
    Entorno entorno;
    QWidget ventana;
    auto* capa = new QVBoxLayout(&ventana);
    auto* antes = new QLineEdit;
    capa->addWidget(antes);
    QPointer<QLineEdit> campoFila;
    auto* lista = new ListaLarga(30, 76, [&](int i) {
        auto* fila = new QWidget;
        auto* f = new QHBoxLayout(fila);
        f->addWidget(new QLabel(QStringLiteral("Fila %1").arg(i)));
        if (i == 1)
            f->addWidget(campoFila = new QLineEdit);
        return fila;
    });
    capa->addWidget(lista);
    ventana.resize(400, 500);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, pruebas::limiteEsperaMs));
    antes->setFocus();
    EXPECT_EQ(lista->focusPolicy(), Qt::ClickFocus);  // Tab never lands on it
    QWidget* fila0 = lista->fila(0);
    QTest::mouseClick(fila0, Qt::LeftButton, {}, QPoint(5, 30));
    EXPECT_TRUE(lista->hasFocus());
    QTest::keyClick(lista, Qt::Key_End);
    EXPECT_GT(lista->desplazamiento(), 0);
    QTest::keyClick(lista, Qt::Key_Home);
    ASSERT_TRUE(campoFila);
    QTest::mouseClick(campoFila, Qt::LeftButton);
    EXPECT_TRUE(campoFila->hasFocus());
}

TEST(ListaLarga, NotchesSeguidosSeSumanYSinAnimacionSaltaElDeltaCrudo) {
    Entorno entorno;
    {
        Lista l(1000);
        for (int i = 0; i < 3; ++i)
            enviarRueda(l.lista.get(), QPoint(0, -120));  // three quick notches toward the end
        ASSERT_TRUE(l.lista->posicion().objetivo());
        EXPECT_DOUBLE_EQ(*l.lista->posicion().objetivo(), 9 * 76);
        ASSERT_TRUE(esperarQue([&] { return !l.lista->posicion().animando(); }));
        EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 9 * 76);
        EXPECT_FALSE(l.lista->posicion().objetivo());
        EXPECT_EQ(l.filaEn(0), 9);
        // Back toward the start: a target in the other direction is not built upon.
        enviarRueda(l.lista.get(), QPoint(0, 120));
        ASSERT_TRUE(esperarQue([&] { return !l.lista->posicion().animando(); }));
        EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 6 * 76);
        // A fine trackpad movement scrolls at once and drops the pending target.
        l.lista->posicion().pointerScroll(10);
        EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 6 * 76 + 10);
        // At the start a notch up changes nothing.
        l.lista->saltarA(0);
        enviarRueda(l.lista.get(), QPoint(0, 120));
        EXPECT_FALSE(l.lista->posicion().animando());
        EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 0);
    }
    Movimiento::forzarReducido(true);
    Lista l(1000);
    EXPECT_FALSE(l.lista->control().animar);
    for (int i = 0; i < 3; ++i)
        enviarRueda(l.lista.get(), QPoint(0, -120));
    EXPECT_FALSE(l.lista->posicion().animando());
    EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 300);
    // Over the scrollbar the wheel does the same.
    enviarRueda(l.lista->barra(), QPoint(0, -120));
    EXPECT_DOUBLE_EQ(l.lista->desplazamiento(), 400);
}

// The bar shows while the rows do not fit, and leaves no grey strip beside a list that fits.
TEST(ListaLarga, LaBarraApareceSoloConAlgoQueDesplazar) {
    Entorno entorno;
    Lista l(1);
    EXPECT_FALSE(l.lista->barra()->isVisible());
    l.lista->ponerCantidad(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(l.lista->barra()->isVisible());
    l.lista->ponerCantidad(2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(l.lista->barra()->isVisible());
}

TEST(ListaLarga, ElZoomDejaLaFilaTocadaBajoElPuntero) {
    Entorno entorno;
    Lista l(1000);
    l.lista->saltarA(200 * 76 - 300);  // row 200 starts 300 px down the view
    const int y = 330;
    ASSERT_EQ(l.filaEn(y), 200);
    QTest::mousePress(l.lista->fila(200), Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseRelease(l.lista->fila(200), Qt::LeftButton, {}, QPoint(10, 30));
    for (double escala : {1.25, 1.6, 0.8}) {
        Escala::instancia().poner(escala);
        QCoreApplication::processEvents();
        EXPECT_EQ(l.filaEn(y), 200) << escala;
    }
}

namespace {
struct Fila {
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    FilaDeslizable* fila;
    QList<QPushButton*> botones;
    int clics = 0;
    // n chips of exactly 100 px (a button inside a bare widget the style sheet does not size) in a window of
    // ancho px.
    Fila(int n, int ancho, bool ruedaHorizontal = true) {
        QList<QWidget*> hijos;
        for (int i = 0; i < n; ++i) {
            auto* chip = new QWidget;
            chip->setFixedSize(100, 40);
            auto* b = new QPushButton(QStringLiteral("C%1").arg(i), chip);
            b->setGeometry(0, 0, 100, 40);
            QObject::connect(b, &QPushButton::clicked, [this] { ++clics; });
            botones << b;
            hijos << chip;
        }
        auto* capa = new QVBoxLayout(ventana.get());
        capa->setContentsMargins(0, 0, 0, 0);
        fila = new FilaDeslizable(hijos, ruedaHorizontal);
        capa->addWidget(fila);
        ventana->resize(ancho, 60);
        ventana->show();
        QCoreApplication::processEvents();
    }
};
}  // namespace

TEST(FilaDeslizable, FlechasSoloCuandoElContenidoNoCabe) {
    Entorno entorno;
    struct Caso {
        int ancho;
        bool desborda;
    };
    // Five chips are 500 px wide.
    for (const Caso c : {Caso{600, false}, Caso{500, false}, Caso{499, false}, Caso{498, true}, Caso{300, true}}) {
        Fila f(5, c.ancho);
        EXPECT_EQ(f.fila->desborda(), c.desborda) << c.ancho;
        EXPECT_EQ(f.fila->atras()->isVisible(), c.desborda) << c.ancho;
        EXPECT_EQ(f.fila->adelante()->isVisible(), c.desborda) << c.ancho;
    }
    Fila f(10, 400);
    EXPECT_FALSE(f.fila->atras()->isEnabled());
    EXPECT_TRUE(f.fila->adelante()->isEnabled());
    EXPECT_EQ(f.fila->atras()->toolTip(), "Ver anteriores");
    EXPECT_EQ(f.fila->adelante()->toolTip(), QStringLiteral("Ver más"));
    EXPECT_EQ(f.fila->adelante()->focusPolicy(), Qt::NoFocus);
    // The right arrow moves 0.8 of the visible width.
    const int vista = f.fila->area()->viewport()->width();
    QTest::mouseClick(f.fila->adelante(), Qt::LeftButton);
    ASSERT_TRUE(esperarQue([&] { return f.fila->desplazamiento() == qRound(0.8 * vista); }));
    EXPECT_TRUE(f.fila->atras()->isEnabled());
    // Scrolled to the end: right disabled, left enabled.
    for (int i = 0; i < 10 && f.fila->adelante()->isEnabled(); ++i) {
        const int objetivo = std::min(f.fila->desplazamiento() + qRound(0.8 * vista), f.fila->desplazamientoMaximo());
        QTest::mouseClick(f.fila->adelante(), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return std::abs(f.fila->desplazamiento() - objetivo) <= 1; }));
    }
    // The arrow turns off within a pixel of the end, while the slide may still have its last step to go.
    ASSERT_TRUE(esperarQue([&] { return f.fila->desplazamiento() == f.fila->desplazamientoMaximo(); }));
    EXPECT_FALSE(f.fila->adelante()->isEnabled());
    EXPECT_TRUE(f.fila->atras()->isEnabled());
    QTest::mouseClick(f.fila->atras(), Qt::LeftButton);
    ASSERT_TRUE(esperarQue([&] { return f.fila->desplazamiento() < f.fila->desplazamientoMaximo(); }));
    ASSERT_TRUE(esperarQue([&] { return f.fila->adelante()->isEnabled(); }));
}

TEST(FilaDeslizable, RuedaVerticalDeLadoSoloSiDesbordaYSeLePide) {
    Entorno entorno;
    struct Caso {
        int chips;
        bool ruedaHorizontal;
        int desplazamiento;
        bool tomada;  // not taken: it goes on to the page around the row
    };
    for (const Caso c : {Caso{2, true, 0, false}, Caso{10, true, 100, true}, Caso{10, false, 0, false}}) {
        Fila f(c.chips, 400, c.ruedaHorizontal);
        EXPECT_EQ(enviarRueda(f.fila->area()->viewport(), QPoint(0, -120)), c.tomada) << c.chips;
        EXPECT_EQ(f.fila->desplazamiento(), c.desplazamiento) << c.chips;
    }
    // A sideways wheel (trackpad) always scrolls an overflowing row.
    Fila f(10, 400, false);
    enviarRueda(f.fila->area()->viewport(), QPoint(-120, 0));
    EXPECT_GT(f.fila->desplazamiento(), 0);
}

TEST(FilaDeslizable, ArrastrarConElMouseDesplazaSinPresionarElChip) {
    Entorno entorno;
    Fila f(10, 400);
    QPushButton* chip = f.botones[1];
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(f.clics, 1);
    // The pointer moves on the screen while the chip under it slides away.
    const QPoint inicio = chip->mapToGlobal(QPoint(50, 20));
    auto en = [&](int dx) { return chip->mapFromGlobal(inicio + QPoint(dx, 0)); };
    QTest::mousePress(chip, Qt::LeftButton, {}, en(0));
    QTest::mouseMove(chip, en(-20));
    QTest::mouseMove(chip, en(-80));
    QTest::mouseRelease(chip, Qt::LeftButton, {}, en(-80));
    EXPECT_EQ(f.fila->desplazamiento(), 80);
    EXPECT_EQ(f.clics, 1);
    EXPECT_FALSE(chip->isDown());
}

}  // namespace test_lista_larga

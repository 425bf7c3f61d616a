/*
 * Checks how the window's size, the text scale and the zoom give one scale for the interface, and
 * how that scale reaches widgets that already exist. The first test calls the calculation alone;
 * the others build a window around AjustePantalla, and those that change the zoom or the size run
 * the pending events before looking. The scale is shared by the whole process and goes back to 1.0
 * when the window is destroyed.
 */
#include "apoyo_widgets.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "widgets/comunes.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace test_ajuste_pantalla {

using prueba_widgets::prepararTema;

TEST(AjustePantalla, EscalaParaTamanoTextoYZoom) {
    struct Caso {
        double w, h, a, zoom, escala;
    };
    // At 1366x768 zoom 1.6 stops at 768/680 = 1.129, where the virtual height is down to 680; the
    // width alone would allow 1366/820 = 1.666. At 800 wide, 800/960 = 0.833 leaves 0.8 standing,
    // while at 700 the quotient 0.729 is lower and becomes the scale. A size with a zero or
    // negative side gives 1.0, even with zoom 1.6.
    const Caso casos[] = {
        {1920, 1080, 1.0, 1.0, 1.0},
        {1366, 768, 1.0, 1.0, 0.8},
        {1366, 768, 1.0, 1.6, 1366.0 / 768 > 820.0 / 680 ? 768.0 / 680 : 1366.0 / 820},
        {1920, 1080, 1.5, 1.0, 0.8},     // text scale capped at 1.25
        {1920, 1080, 1.0, 0.8, 0.8},
        {800, 600, 1.0, 1.0, 0.8},
        {700, 600, 1.0, 1.0, 700.0 / 960},  // below 0.8 only where the layout must adapt
        {0, 900, 1.0, 1.6, 1.0},
        {1920, -1, 1.0, 1.0, 1.0},
    };
    for (const auto& c : casos)
        EXPECT_NEAR(AjustePantalla::escalaPara(QSizeF(c.w, c.h), c.a, c.zoom), c.escala, 1e-9)
            << c.w << "x" << c.h << " a=" << c.a << " zoom=" << c.zoom;

    // The virtual screen the layouts see.
    const double s = AjustePantalla::escalaPara({1366, 768}, 1.0, 1.0);
    EXPECT_NEAR(1366 / s, 1707.5, 1e-9);
    EXPECT_NEAR(768 / s, 960, 1e-9);
    const double z = AjustePantalla::escalaPara({1366, 768}, 1.0, 1.6);
    EXPECT_NEAR(z, 1.1294, 1e-4);
    EXPECT_NEAR(1366 / z, 1209.5, 0.1);
    EXPECT_NEAR(768 / z, 680, 1e-9);
    const double t = AjustePantalla::escalaPara({1920, 1080}, 1.5, 1.0);
    EXPECT_NEAR(1920 / t, 2400, 1e-9);
    EXPECT_NEAR(1080 / t, 1350, 1e-9);
}

struct Ventana {
    QWidget ventana;
    QList<int> pasos;
    AjustePantalla* ajuste;
    CampoPesos* campo;
    BotonPrincipal* boton;
    explicit Ventana(QSize tam = {1366, 768}) {
        // prepararTema puts the scale at 1.0, so the 0.8 the tests start from comes from the
        // window's size.
        prepararTema();
        auto* contenido = new QWidget;
        auto* l = new QVBoxLayout(contenido);
        campo = new CampoPesos("Precio");
        boton = new BotonPrincipal("Guardar", [] {});
        l->addWidget(campo);
        l->addWidget(boton);
        l->addStretch();
        // Zoom steps are only recorded here and change no scale; a test that wants another zoom
        // calls ponerZoom itself.
        ajuste = new AjustePantalla(contenido, 1.0, [this](int p) { pasos.append(p); }, &ventana);
        auto* raiz = new QVBoxLayout(&ventana);
        // Without margins AjustePantalla is as large as the window, which the exact scales below
        // depend on.
        raiz->setContentsMargins(0, 0, 0, 0);
        raiz->addWidget(ajuste);
        ventana.resize(tam);
        ventana.show();
        QCoreApplication::processEvents();
    }
    ~Ventana() { Escala::instancia().poner(1.0); }
};

TEST(AjustePantalla, ElZoomCambiaLaEscalaSinRecrearNiPerderTexto) {
    Ventana v;
    EXPECT_NEAR(Escala::instancia().valor(), 0.8, 1e-9);
    EXPECT_NEAR(v.ajuste->tamanoLogico().width(), 1707.5, 0.01);

    v.campo->entrada()->setFocus();
    QTest::keyClicks(v.campo->entrada(), "12345");
    ASSERT_EQ(v.campo->texto(), "12.345");
    // A QPointer turns null when its widget is deleted, so it shows that the field was kept and
    // not rebuilt.
    QPointer<QLineEdit> entrada = v.campo->entrada();
    const int altoBoton = v.boton->minimumHeight();
    const int letra = v.campo->entrada()->font().pixelSize();

    v.ajuste->ponerZoom(1.6);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Escala::instancia().valor(), 768.0 / 680, 1e-9);
    ASSERT_TRUE(entrada);
    EXPECT_EQ(entrada.data(), v.campo->entrada());
    EXPECT_EQ(v.campo->texto(), "12.345");
    EXPECT_TRUE(entrada->hasFocus());
    EXPECT_GT(v.boton->minimumHeight(), altoBoton);
    // 48 at scale 1.0 becomes 48 * 1.1294 = 54.2, rounded to 54.
    EXPECT_EQ(v.boton->minimumHeight(), qRound(48 * 768.0 / 680));
    EXPECT_GT(v.campo->entrada()->font().pixelSize(), letra);
    // The application style sheet follows the scale as well.
    EXPECT_TRUE(qApp->styleSheet().contains(QString("font-size: %1px").arg(qRound(16 * 768.0 / 680))));

    // A window resize re-scales too.
    v.ajuste->ponerZoom(1.0);
    v.ventana.resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Escala::instancia().valor(), 1.0, 1e-9);
    EXPECT_EQ(v.boton->minimumHeight(), 48);
}

TEST(AjustePantalla, UnDialogoAbiertoSeReescalaEnSuLugar) {
    Ventana v;
    auto* d = new Dialogo(&v.ventana, "Título", true, 460);
    d->open();
    QCoreApplication::processEvents();
    const int antes = d->tarjeta()->width();
    // Goes null if the dialog is deleted and built anew, and so guards the uses of d below.
    QPointer<Dialogo> vivo = d;
    v.ajuste->ponerZoom(1.25);
    QCoreApplication::processEvents();
    ASSERT_TRUE(vivo);
    EXPECT_TRUE(d->isVisible());
    EXPECT_GT(d->tarjeta()->width(), antes);
    d->cerrar(0);
}

TEST(AjustePantalla, TeclasDeZoomAntesDelFoco) {
    Ventana v;
    v.campo->entrada()->setFocus();
    QWidget* foco = v.campo->entrada();
    struct Caso {
        int tecla;
        Qt::KeyboardModifiers mods;
        std::optional<int> paso;
    };
    // A step of 0 is a report of its own, so nullopt and not 0 stands for a key that reports
    // nothing. Ctrl with = counts like Ctrl with +, and the keypad modifier makes no difference.
    const Caso casos[] = {
        {Qt::Key_Plus, Qt::ControlModifier, +1},
        {Qt::Key_Equal, Qt::ControlModifier, +1},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, +1},
        {Qt::Key_Minus, Qt::ControlModifier, -1},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, -1},
        {Qt::Key_0, Qt::ControlModifier, 0},
        {Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, 0},
        {Qt::Key_Plus, Qt::NoModifier, std::nullopt},
        {Qt::Key_1, Qt::ControlModifier, std::nullopt},
    };
    for (const auto& c : casos) {
        v.pasos.clear();
        QKeyEvent e(QEvent::KeyPress, c.tecla, c.mods, QString());
        QApplication::sendEvent(foco, &e);
        if (c.paso) {
            EXPECT_EQ(v.pasos, QList<int>{*c.paso}) << c.tecla;
        } else {
            EXPECT_TRUE(v.pasos.isEmpty()) << c.tecla;
        }
    }
    // The consumed keys never reached the field.
    EXPECT_EQ(v.campo->texto(), QString());

    // Repeats and releases do not count.
    v.pasos.clear();
    // The last argument marks the event as an auto-repeat, so holding the keys down gives a single
    // step.
    QKeyEvent repetida(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(foco, &repetida);
    QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_Plus, Qt::ControlModifier, QString());
    QApplication::sendEvent(foco, &suelta);
    EXPECT_TRUE(v.pasos.isEmpty());
}

}  // namespace test_ajuste_pantalla

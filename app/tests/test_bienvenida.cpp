// First-run welcome: the grid of kinds, the name that follows the kind until typed, the sample switch, the
// guard that keeps a till with history from being set up without a login, the start that leaves the interface
// running, and the fades drawn from still images.
#include "apoyo_shell.h"
#include "pantallas/arranque/bienvenida.h"
#include "pantallas/arranque/login.h"
#include "pantallas/arranque/tarvo_app.h"
#include "pantallas/caja/tarvo.h"
#include "pantallas/marco/marco.h"
#include "pos.h"
#include "widgets/control_zoom.h"
#include "widgets/fundido.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <sqlite3.h>

namespace test_bienvenida {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

// The administrator with a PIN of their own: no longer a fresh till, so the login leads to the welcome.
Usuario adminConPinPropio(EstadoApp& e) {
    const QList<Usuario> activos = e.pos().usuarios().activos();
    const Usuario admin = activos[0].esAdmin() ? activos[0] : activos[1];
    e.pos().usuarios().cambiarPin(admin.id, "2468", admin);
    return admin;
}

// A till with history, its administrator in the welcome at full HD with a kind chosen, about to click
// "Empezar a vender".
struct AnteEmpezar {
    Carpeta c;
    Ventana v{QSize(1920, 1080)};
    PantallaBienvenida* b = nullptr;
    Raiz* raiz = nullptr;
    bool preparar() {
        if (!v.esperarEstado())
            return false;
        EstadoApp& e = v.estado();
        e.entrar(adminConPinPropio(e));
        b = v.esperar<PantallaBienvenida>();
        if (!b)
            return false;
        b->elegir("ferreteria");
        prueba_widgets::asentar();
        raiz = v.w->findChild<Raiz*>();
        return raiz != nullptr;
    }
};

TEST(Bienvenida, ColumnasYAltoDeLasTarjetas) {
    const std::pair<double, int> columnas[] = {{1200, 3}, {760, 3}, {759, 2}, {460, 2}, {459, 1}, {0, 1}};
    for (const auto& [ancho, n] : columnas)
        EXPECT_EQ(bienvenida::columnas(ancho), n) << ancho;
    EXPECT_DOUBLE_EQ(bienvenida::altoTarjeta(2000, 4), 124);
    EXPECT_DOUBLE_EQ(bienvenida::altoTarjeta(300, 6), 92);
    EXPECT_DOUBLE_EQ(bienvenida::altoTarjeta(4 * 100 + 3 * 12, 4), 100);
}

TEST(Bienvenida, ElNombreSigueAlRubroHastaQueSeEscribe) {
    Carpeta c;
    Ventana v({1920, 1080});
    ASSERT_TRUE(v.esperarEstado());
    auto* b = v.esperar<PantallaBienvenida>();
    ASSERT_NE(b, nullptr);
    // The till opens in the background: the screen settles at the window's size after it arrives.
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return b->columnasActuales() == 3; })) << b->columnasActuales();
    b->elegir("ferreteria");
    EXPECT_EQ(b->campoNombre()->text(), "Ferretería");
    EXPECT_EQ(Colores::paleta().id, b->paletaId());
    const std::optional<Rubro> otro = Rubro::todos()[1];
    b->elegir(otro->id);
    EXPECT_EQ(b->campoNombre()->text(), otro->nombreTienda);
    // More than 6 samples: the line with the rest.
    if (otro->ejemplos.size() > 6) {
        auto* mas = b->findChild<QLabel*>("masEjemplos");
        ASSERT_NE(mas, nullptr);
        EXPECT_EQ(mas->text(), "y " + QString::number(otro->ejemplos.size() - 6) + " más…");
    }
    b->campoNombre()->setFocus();
    b->campoNombre()->selectAll();
    QTest::keyClicks(b->campoNombre(), "Mi Negocio");
    b->elegir("ferreteria");
    EXPECT_EQ(b->campoNombre()->text(), "Mi Negocio");
    // Cleared: the kind's own name is stored.
    b->campoNombre()->clear();
    b->interruptorEjemplos()->setChecked(false);
    b->botonEmpezar()->click();
    ASSERT_NE(v.esperar<PantallaLogin>(), nullptr);
    EXPECT_EQ(v.estado().pos().base().leerConfig("nombre_tienda"), "Ferretería");
    EXPECT_EQ(RubroDeLaTienda::contarEjemplos(v.estado().pos()), 0);
}

TEST(Bienvenida, TarvoConHistoriaPideEntrarPrimero) {
    Carpeta c;
    Ventana v({1366, 768});
    ASSERT_TRUE(v.esperarEstado());
    EstadoApp& e = v.estado();
    EXPECT_EQ(Raiz::clavePara(e), "bienvenida");
    // A person chose a PIN of their own: no longer a fresh till.
    const QList<Usuario> activos = e.pos().usuarios().activos();
    const Usuario admin = activos[0].esAdmin() ? activos[0] : activos[1];
    e.pos().usuarios().cambiarPin(admin.id, "2468", admin);
    EXPECT_FALSE(e.tarvoNueva());
    EXPECT_EQ(Raiz::clavePara(e), "login");
    e.entrar(admin);
    EXPECT_EQ(Raiz::clavePara(e), "bienvenida");
    const Usuario cajero = activos[0].esAdmin() ? activos[1] : activos[0];
    e.entrar(cajero);
    EXPECT_EQ(Raiz::clavePara(e), "marco");
}

TEST(Bienvenida, LaCabeceraNoSeMueveAlElegirRubro) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        Carpeta c;
        Ventana v(tamano);
        ASSERT_TRUE(v.esperarEstado());
        auto* b = v.esperar<PantallaBienvenida>();
        ASSERT_NE(b, nullptr);
        QList<QWidget*> cabecera{b->findChild<QLabel*>("saludoBienvenida"), b->findChild<ControlZoom*>(),
                                 b->findChild<QLabel*>("tituloBienvenida")};
        ASSERT_FALSE(cabecera.contains(nullptr));
        auto lugares = [&] {
            QList<QRect> r;
            for (QWidget* w : cabecera)
                r << QRect(w->mapTo(b, QPoint(0, 0)), w->size());
            return r;
        };
        // At 100 % and at 160 %, the first choice and a later one.
        for (const auto& [pasos, rubros] : {std::pair{0, QStringList{"ferreteria", Rubro::todos()[1].id}},
                                            std::pair{4, QStringList{Rubro::todos()[2].id}}}) {
            for (int i = 0; i < pasos; ++i)
                v.estado().cambiarZoom(+1);
            prueba_widgets::asentar();
            const QList<QRect> antes = lugares();
            for (const QString& r : rubros) {
                b->elegir(r);
                prueba_widgets::asentar();
                EXPECT_EQ(lugares(), antes) << tamano.width() << " " << r.toStdString();
            }
        }
    }
}

// "Empezar a vender" stores the choice away from the interface: while the till's file is held by another writer
// (as a large till's long transaction would hold the work up), the progress screen is up, the interface's timer
// keeps firing, and the choice is stored once the file is free.
TEST(Bienvenida, LaInterfazSigueVivaMientrasSeGuardaElRubro) {
    Carpeta c;
    Ventana v({1920, 1080});
    ASSERT_TRUE(v.esperarEstado());
    auto* b = v.esperar<PantallaBienvenida>();
    ASSERT_NE(b, nullptr);
    QPointer<PantallaBienvenida> yo(b);
    b->findChild<TarjetaRubro*>("tarjeta_ferreteria")->click();
    prueba_widgets::asentar();
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(c.base().toUtf8().constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    bool bloqueada = true;
    int latidosTrabajando = 0;
    bool preparandoVisto = false;
    QTimer reloj;
    reloj.setInterval(1);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        if (!yo || !yo->preparando() || !yo->preparando()->isVisible())
            return;
        preparandoVisto = true;
        // The file is let go once the interface has gone on for a few turns with the work under way.
        if (++latidosTrabajando >= 5 && bloqueada) {
            sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);
            bloqueada = false;
        }
    });
    reloj.start();
    prueba_widgets::clicVentana(b->botonEmpezar());
    EXPECT_TRUE(esperarQue([&] { return !bloqueada; })) << "la interfaz no siguió funcionando mientras se guardaba";
    if (bloqueada)
        sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_TRUE(preparandoVisto) << "no apareció la pantalla de espera";
    EXPECT_GE(latidosTrabajando, 5);
    ASSERT_NE(v.esperar<PantallaLogin>(), nullptr);
    reloj.stop();
    EXPECT_EQ(RubroDeLaTienda::rubro(v.estado().pos())->id, "ferreteria");
    EXPECT_EQ(v.estado().nombreTienda(), "Ferretería");
}

// On a till with history the administrator's "Empezar a vender" leads to the frame, which is built behind the
// progress screen a few pieces between its frames: no turn shows the frame half-built, the progress screen is up
// until it is whole, and once it is shown the register's search field has the focus and the welcome is deleted;
// a logout then leaves the frame for the login the same way.
TEST(Bienvenida, ElMarcoSeArmaDetrasDeLaEsperaYApareceEntero) {
    AnteEmpezar a;
    ASSERT_TRUE(a.preparar());
    Ventana& v = a.v;
    PantallaBienvenida* b = a.b;
    QPointer<PantallaBienvenida> yo(b);
    Raiz* raiz = a.raiz;
    Movimiento::forzarReducido(false);
    bool enCaminoTrasLaEspera = false, medioArmado = false, sinEspera = false;
    const auto mirar = [&] {
        for (Marco* m : v.w->findChildren<Marco*>())
            if (m->isVisible() && !m->entero())
                medioArmado = true;
        if (raiz->enCamino()) {
            const bool espera = yo && yo->preparando() && yo->preparando()->isVisible();
            enCaminoTrasLaEspera = enCaminoTrasLaEspera || espera;
            sinEspera = sinEspera || !espera;
        }
    };
    QTimer reloj;
    reloj.setInterval(0);
    QObject::connect(&reloj, &QTimer::timeout, mirar);
    reloj.start();
    prueba_widgets::clicVentana(b->botonEmpezar());
    const bool llego = esperarQue([&] {
        mirar();
        return raiz->clave() == "marco" && !raiz->enCamino() && !raiz->fundido();
    });
    reloj.stop();
    Movimiento::forzarReducido(true);
    ASSERT_TRUE(llego);
    EXPECT_TRUE(enCaminoTrasLaEspera) << "el marco no se armó detrás de la pantalla de espera";
    EXPECT_FALSE(sinEspera) << "el marco se armaba sin la pantalla de espera delante";
    EXPECT_FALSE(medioArmado) << "se vio el marco a medio armar";
    auto* t = raiz->findChild<PantallaTarvo*>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    EXPECT_TRUE(esperarQue([&] { return t->buscar()->hasFocus(); }));
    EXPECT_TRUE(esperarQue([&] { return yo.isNull(); })) << "la bienvenida no se borró tras el cambio";
    // Leaving the frame the same way (a logout with the switch drawn): the login comes and the frame goes.
    QPointer<Marco> marco = raiz->findChild<Marco*>();
    ASSERT_FALSE(marco.isNull());
    Movimiento::forzarReducido(false);
    v.estado().salir();
    const bool alLogin = esperarQue([&] { return raiz->clave() == "login" && !raiz->fundido() && marco.isNull(); });
    Movimiento::forzarReducido(true);
    EXPECT_TRUE(alLogin) << "el marco no se fue tras salir";
}

// The frame built behind the progress screen fades in from the image of its rehearsed first paint and is
// uncovered at the end: the last frame of the fade, the register's search field with the focus, is exactly the
// live frame that is uncovered.
TEST(Bienvenida, ElFundidoAlMarcoTerminaEnElMarcoVivo) {
    AnteEmpezar a;
    ASSERT_TRUE(a.preparar());
    PantallaBienvenida* b = a.b;
    Raiz* raiz = a.raiz;
    const int parpadeo = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a caret that does not blink: the same in both pictures
    Movimiento::forzarReducido(false);
    prueba_widgets::clicVentana(b->botonEmpezar());
    PantallaTarvo* t = nullptr;
    const bool enFundido = esperarQue([&] {
        t = raiz->findChild<PantallaTarvo*>();
        return raiz->clave() == "marco" && raiz->fundido() && t && t->buscar()->hasFocus();
    });
    QPointer<Fundido> f = raiz->fundido();
    Movimiento::forzarReducido(true);
    QImage tapado, vivo;
    if (enFundido && f) {
        f->ponerMs(f->duracion());
        tapado = raiz->grab().toImage();
        f->hide();
        vivo = raiz->grab().toImage();
        f->show();
    }
    QApplication::setCursorFlashTime(parpadeo);
    ASSERT_TRUE(enFundido);
    ASSERT_EQ(tapado.size(), vivo.size());
    int distintos = 0;
    for (int y = 0; y < vivo.height(); ++y)
        for (int x = 0; x < vivo.width(); ++x)
            distintos += tapado.pixel(x, y) != vivo.pixel(x, y);
    EXPECT_EQ(distintos, 0) << "el fundido terminó en una imagen distinta del marco";
}

namespace {
// A view that fills itself with one colour.
class LisaFundido : public QWidget {
public:
    LisaFundido(QColor c, QWidget* padre) : QWidget(padre), _c(c) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _c); }

private:
    QColor _c;
};

QPixmap lisaFundido(QColor c) {
    QPixmap p(200, 100);
    p.fill(c);
    return p;
}

// The colour at the middle of the area with a fade over it at `ms`.
QColor cuadroFundido(bool nuevaViva, int ms) {
    const QColor vieja(200, 30, 40), nueva(20, 90, 220);
    auto area = std::make_unique<QWidget>();
    area->resize(200, 100);
    if (nuevaViva)
        (new LisaFundido(nueva, area.get()))->setGeometry(area->rect());
    Fundido::Forma forma;
    forma.msEntrada = 320;
    forma.msSalida = 150;
    forma.curvaEntrada = QEasingCurve::OutCubic;
    forma.curvaSalida = QEasingCurve::InCubic;
    forma.fondo = QColor(240, 240, 240);
    auto* f = new Fundido(area.get(), lisaFundido(vieja), nuevaViva ? QPixmap() : lisaFundido(nueva), forma);
    area->show();
    f->ponerMs(ms);
    return area->grab().toImage().pixelColor(100, 50);
}
}  // namespace

// The fades of the root switcher and the panel, drawn from still images: with the new view live underneath, a
// frame shows exactly what the two images drawn one over the other would show.
TEST(Bienvenida, FundidoConLaVistaNuevaVivaComoConLasDosImagenes) {
    for (const int ms : {0, 20, 60, 100, 149, 200, 319, 320}) {
        const QColor conImagen = cuadroFundido(false, ms), viva = cuadroFundido(true, ms);
        EXPECT_LE(std::abs(conImagen.red() - viva.red()), 2) << ms;
        EXPECT_LE(std::abs(conImagen.green() - viva.green()), 2) << ms;
        EXPECT_LE(std::abs(conImagen.blue() - viva.blue()), 2) << ms;
    }
    // The ends: the old view alone at the start, the new one alone at the end.
    EXPECT_EQ(cuadroFundido(true, 0), QColor(200, 30, 40));
    EXPECT_EQ(cuadroFundido(true, 320), QColor(20, 90, 220));
}

// A fade whose new view's image comes later (a screen built between its frames) keeps painting its first frame,
// the old view whole, however long that takes, and runs from its start once the image comes: it does not end
// early, neither while it waits nor when the image is handed over.
TEST(Bienvenida, FundidoQueEsperaLaVistaNueva) {
    const QColor vieja(200, 30, 40), nueva(20, 90, 220);
    auto area = std::make_unique<QWidget>();
    area->resize(200, 100);
    Fundido::Forma forma;
    forma.msEntrada = 320;
    forma.msSalida = 150;
    forma.fondo = QColor(240, 240, 240);
    QPointer<Fundido> f = new Fundido(area.get(), lisaFundido(vieja), Fundido::NuevaLuego{}, forma);
    int cuadros = 0;
    bool termino = false;
    QObject::connect(f, &Fundido::cuadroPintado, [&] { ++cuadros; });
    QObject::connect(f, &Fundido::termino, [&] { termino = true; });
    area->show();
    // Twice its length in frames of the animation clock.
    ASSERT_TRUE(esperarQue([&] { return cuadros >= 2 * f->duracion() / 16 || !f; }));
    ASSERT_TRUE(f);
    EXPECT_FALSE(termino);
    EXPECT_TRUE(f->esperaNueva());
    EXPECT_EQ(area->grab().toImage().pixelColor(100, 50), vieja);
    f->ponerNueva(lisaFundido(nueva));
    EXPECT_FALSE(f->esperaNueva());
    const int antes = cuadros;
    ASSERT_TRUE(esperarQue([&] { return termino; }));
    EXPECT_GT(cuadros - antes, 3);  // the fade was drawn, not cut short at the hand-over
    // A fade stopped at a moment while it waits still shows its first frame.
    QPointer<Fundido> g = new Fundido(area.get(), lisaFundido(vieja), Fundido::NuevaLuego{}, forma);
    g->ponerMs(200);
    EXPECT_EQ(area->grab().toImage().pixelColor(100, 50), vieja);
    g->ponerNueva(lisaFundido(nueva));
    ASSERT_TRUE(g);
    g->ponerMs(g->duracion());
    EXPECT_EQ(area->grab().toImage().pixelColor(100, 50), nueva);
}

}  // namespace test_bienvenida

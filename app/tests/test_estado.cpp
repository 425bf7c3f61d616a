/*
 * Drives a whole application state over a demo database in a temporary folder and checks what it
 * stores, what it refuses and when it signals. Each test builds its own state, acts on it, then
 * reads the result back through the getters, the stored settings or a count of emitted signals.
 * Logging in matters to some steps: appearance and a second choice of trade are refused without an
 * administrator. The sync test waits for the engine's first pass before it starts counting, since
 * signals from start-up would spoil the count.
 */
#include "esperar.h"
#include "estado.h"
#include "pos.h"
#include "rubros.h"
#include "sync_supabase.h"
#include "tema.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_estado {

namespace {
// The folder belongs to the caller and must outlive the state, whose database file lies in it. The
// tests declare the folder first, so it is destroyed last.
std::unique_ptr<EstadoApp> nuevoEstado(QTemporaryDir& dir) {
    auto pos = Pos::abrir(dir.filePath("tarvo.db"));
    pos->cargarDemoSiVacia();
    return std::make_unique<EstadoApp>(std::move(pos), dir.path(), "12345678", nullptr,
                                       std::make_shared<AlmacenMemoria>());
}
// Returns a copy of the first active administrator, and throws when there is none, so the test
// stops here instead of going on with an empty user.
Usuario admin(EstadoApp& e) {
    for (const Usuario& u : e.pos().usuarios().activos())
        if (u.esAdmin())
            return u;
    throw std::runtime_error("sin administrador");
}
}  // namespace

TEST(Estado, PasosDeZoomSeGuardanEnSuFormaExacta) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    EXPECT_DOUBLE_EQ(e->zoom(), 1.0);
    QSignalSpy cambios(e.get(), &EstadoApp::zoomCambio);
    e->cambiarZoom(0);  // already 1.0: nothing stored
    EXPECT_FALSE(e->pos().base().leerConfig("zoom_pantalla").has_value());
    e->cambiarZoom(+1);
    // The setting is compared as text: a double written with all its digits, such as
    // 1.1000000000000001, would fail here.
    EXPECT_EQ(e->pos().base().leerConfig("zoom_pantalla"), QString("1.1"));
    e->cambiarZoom(0);
    EXPECT_EQ(e->pos().base().leerConfig("zoom_pantalla"), QString("1.0"));
    // More steps than the range holds, so the value has to stop at the limit: 1.6 going up, 0.8
    // coming down.
    for (int i = 0; i < 10; ++i)
        e->cambiarZoom(+1);
    EXPECT_EQ(e->pos().base().leerConfig("zoom_pantalla"), QString("1.6"));
    const int antes = cambios.count();
    e->cambiarZoom(+1);  // at the top: nothing
    EXPECT_EQ(cambios.count(), antes);
    for (int i = 0; i < 10; ++i)
        e->cambiarZoom(-1);
    EXPECT_EQ(e->pos().base().leerConfig("zoom_pantalla"), QString("0.8"));
}

TEST(Estado, SalirConservaElCarritoYEntrarVuelveALaCaja) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    const QString id = e->carrito().id;
    // Leaving the till's section first gives the login something to undo: it must bring the till
    // back.
    e->irA(Seccion::ventas);
    e->entrar(admin(*e));
    EXPECT_EQ(e->seccion(), Seccion::tarvo);
    e->salir();
    EXPECT_FALSE(e->usuario());
    EXPECT_EQ(e->carrito().id, id);

    const int rev = e->revision();
    e->huboCambios();
    EXPECT_EQ(e->revision(), rev + 1);
}

TEST(Estado, AvisoDeActualizacionPorVersion) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    Actualizacion a;
    a.version = "1.2.0";
    e->hayActualizacion(std::nullopt);
    EXPECT_FALSE(e->actualizacion());
    e->hayActualizacion(a);
    e->postergarActualizacion();
    e->hayActualizacion(a);  // the same version after "Más tarde" stays hidden
    EXPECT_TRUE(e->actualizacionPostergada());
    a.version = "1.3.0";
    e->hayActualizacion(a);
    EXPECT_FALSE(e->actualizacionPostergada());
    EXPECT_EQ(e->actualizacion()->version, "1.3.0");
}

TEST(Estado, PaletaPrevisualizadaNoSeGuardaYLaDeUnCajeroSeRechaza) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    // An unknown palette falls back to the default brand colour, and a preview leaves the stored
    // setting empty.
    e->previsualizarPaleta(QString("no-existe"));
    EXPECT_EQ(Colores::marca(), QColor(0xC2, 0x4A, 0x12));
    EXPECT_FALSE(e->pos().base().leerConfig("color_marca").has_value());
    Usuario cajero;
    for (const Usuario& u : e->pos().usuarios().activos())
        if (!u.esAdmin())
            cajero = u;
    e->entrar(cajero);
    EXPECT_THROW(e->cambiarApariencia(QString("no-existe")), ErrorPos);
}

TEST(Estado, RubroSinIngresoSoloEnUnaTarvoNueva) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    EXPECT_TRUE(e->faltaRubro());
    EXPECT_TRUE(e->tarvoNueva());
    const QString id = Rubro::todos().at(1).id;
    e->elegirRubro(id, std::nullopt, true, "Mi ferretería");
    EXPECT_FALSE(e->faltaRubro());
    EXPECT_EQ(e->nombreTienda(), "Mi ferretería");

    // A till that already has products (an upgraded or restored one) needs an administrator logged in.
    e->pos().base().guardarConfig("rubro", std::nullopt);
    EXPECT_TRUE(e->faltaRubro());
    EXPECT_FALSE(e->tarvoNueva());
    EXPECT_THROW(e->elegirRubro(id, std::nullopt, false, "Otra"), ErrorPos);
    e->entrar(admin(*e));
    EXPECT_NO_THROW(e->elegirRubro(id, std::nullopt, false, "Otra"));
}

TEST(Estado, DesecharCierraLaBaseYRespaldarYaNoHaceNada) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    // The second call must do no harm, since the state can be disposed of from more than one
    // place.
    e->dispose();
    e->dispose();
    EXPECT_TRUE(e->desechado());
    EXPECT_TRUE(e->pos().base().cerrada());
    QSignalSpy cambios(e.get(), &EstadoApp::cambio);
    pruebas::esperar(e->respaldar());
    e->huboCambios();
    EXPECT_EQ(cambios.count(), 0);
}

// The sync engine tells its state after every pass, every 15 seconds among them: the same state again is not a
// change (each change has every screen shown read itself again), a different one is.
TEST(Estado, LaSyncAvisaSoloCuandoSuEstadoCambia) {
    QTemporaryDir dir;
    auto e = nuevoEstado(dir);
    pruebas::asentar();  // the engine's first pass
    QSignalSpy cambios(e.get(), &EstadoApp::cambio);
    const int pendientes = e->infoSync().pendientes;
    pruebas::esperar(e->motor().sincronizar());
    EXPECT_EQ(cambios.count(), 0);

    // A change queued for the cloud and not told: the next pass finds the state changed.
    e->pos().base().encolar(QStringLiteral("cliente"), QStringLiteral("c1"), Json::object());
    pruebas::esperar(e->motor().sincronizar());
    EXPECT_EQ(cambios.count(), 1);
    EXPECT_EQ(e->infoSync().pendientes, pendientes + 1);
    // The queued row is still waiting, so the state equals the one already told and the count
    // stays at 1.
    pruebas::esperar(e->motor().sincronizar());
    EXPECT_EQ(cambios.count(), 1);
}

}  // namespace test_estado

// PIN login: wrong PINs, the lock after the fifth, several people with one PIN, the demonstration notice, and the
// end of the lock leaving an open dialog's keyboard alone.
#include "apoyo_shell.h"
#include "esperar.h"
#include "pantallas/arranque/login.h"
#include "pantallas/marco/marco.h"
#include "pantallas/arranque/pin_olvidado.h"
#include "pos.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace test_login {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
struct ConLogin {
    Carpeta c;
    Ventana v;
    PantallaLogin* login = nullptr;
    ConLogin() {
        EXPECT_TRUE(v.esperarEstado());
        v.estado().elegirRubro("ferreteria", std::nullopt, false, "Ferretería Don Pepe");
        login = v.esperar<PantallaLogin>();
    }
    void escribir(const QString& pin) {
        QLineEdit* e = login->campo()->entrada();
        e->clear();
        QTest::keyClicks(e, pin);
        QTest::keyClick(e, Qt::Key_Return);
    }
};
}  // namespace

TEST(Login, CuatroErroresAvisanYElQuintoBloqueaTreintaSegundos) {
    PantallaLogin::msBloqueo = 300;
    ConLogin t;
    ASSERT_NE(t.login, nullptr);
    const QStringList intentos{"", "123", "0000", "1111"};
    for (const QString& pin : intentos) {
        t.escribir(pin);
        EXPECT_EQ(t.login->error(), "PIN incorrecto. Inténtalo de nuevo.") << pin.toStdString();
        EXPECT_TRUE(t.login->campo()->texto().isEmpty());
    }
    EXPECT_EQ(t.login->fallidos(), 4);
    t.escribir("2222");
    EXPECT_EQ(t.login->error(), "Demasiados intentos. Espera 30 segundos y vuelve a intentarlo.");
    EXPECT_TRUE(t.login->bloqueado());
    EXPECT_FALSE(t.login->campo()->entrada()->isEnabled());
    EXPECT_FALSE(t.login->botonEntrar()->isEnabled());
    EXPECT_TRUE(t.login->botonOlvide()->isEnabled());

    ASSERT_TRUE(esperarQue([&] { return !t.login->bloqueado(); }));
    EXPECT_TRUE(t.login->campo()->entrada()->isEnabled());
    EXPECT_EQ(t.login->error(), "");
    // The count starts again: four more wrong PINs do not lock, and a right one logs in.
    for (int i = 0; i < 4; ++i)
        t.escribir("3333");
    EXPECT_FALSE(t.login->bloqueado());
    t.escribir("9164");
    ASSERT_TRUE(t.v.estado().usuario().has_value());
    EXPECT_FALSE(t.v.estado().usuario()->esAdmin());
    PantallaLogin::msBloqueo = 30'000;
}

// While locked, even the right PIN does nothing: neither "Entrar" nor an Enter reaches a login. The lock keeps
// its full length here, so a slow machine cannot see it end between the PIN and the keys.
TEST(Login, BloqueadaNiElPinCorrectoEntra) {
    PantallaLogin::msBloqueo = 30'000;
    ConLogin t;
    ASSERT_NE(t.login, nullptr);
    for (const char* pin : {"1111", "2222", "3333", "4444", "5555"})
        t.escribir(pin);
    ASSERT_TRUE(t.login->bloqueado());
    t.login->campo()->ponerTexto("5827");
    prueba_widgets::clicVentana(t.login->botonEntrar());
    prueba_widgets::teclaVentana(t.login, Qt::Key_Return, QStringLiteral("\r"), 1);
    prueba_widgets::asentar();
    EXPECT_FALSE(t.v.estado().usuario().has_value());
    EXPECT_TRUE(t.login->bloqueado());
}

TEST(Login, AvisoDeDemostracionHastaQueTodosTenganPinPropio) {
    ConLogin t;
    ASSERT_NE(t.login, nullptr);
    ASSERT_NE(t.login->avisoDemo(), nullptr);
    EstadoApp& e = t.v.estado();
    // The PINs shown are the ones that let the demonstration administrator and cashier in, whatever this build
    // chose for them.
    static const QRegularExpression forma(QRegularExpression::anchoredPattern(QStringLiteral(
        "Datos de demostración\\. PIN Administrador: ([0-9]{4,6}) · PIN Cajero: ([0-9]{4,6})\\. Cámbialos en "
        "Configuración\\.")));
    const QRegularExpressionMatch m = forma.match(t.login->avisoDemo()->texto());
    ASSERT_TRUE(m.hasMatch()) << t.login->avisoDemo()->texto().toStdString();
    for (const auto& [grupo, admin] : {std::pair{1, true}, std::pair{2, false}}) {
        const QList<Usuario> quienes = e.pos().usuarios().autenticarPorPin(m.captured(grupo));
        ASSERT_EQ(quienes.size(), 1) << grupo;
        EXPECT_EQ(quienes[0].esAdmin(), admin) << grupo;
    }
    const QList<Usuario> activos = e.pos().usuarios().activos();
    ASSERT_EQ(activos.size(), 2);
    pin_olvidado::registrarPinCambiado(e, activos[0].id);
    e.huboCambios();
    QCoreApplication::processEvents();
    EXPECT_NE(t.login->avisoDemo(), nullptr);
    EXPECT_FALSE(e.pos().base().leerConfig("pin_demo_cambiado").has_value());
    pin_olvidado::registrarPinCambiado(e, activos[1].id);
    EXPECT_EQ(e.pos().base().leerConfig("pin_demo_cambiado"), "si");
    e.huboCambios();
    ASSERT_TRUE(esperarQue([&] { return t.login->avisoDemo() == nullptr; }));
    // A person added later does not bring the notice back.
    e.pos().usuarios().crear("Nueva", Rol::cajero, "7788", activos[1]);
    pin_olvidado::registrarPinCambiado(e, std::nullopt);
    EXPECT_EQ(e.pos().base().leerConfig("pin_demo_cambiado"), "si");
}

TEST(Login, ElFinDelBloqueoNoLeQuitaElTecladoAUnDialogoAbierto) {
    PantallaLogin::msBloqueo = 1000;
    ConLogin t;
    ASSERT_NE(t.login, nullptr);
    for (const char* pin : {"1111", "2222", "3333", "4444", "5555"})
        t.escribir(pin);
    ASSERT_TRUE(t.login->bloqueado());
    QTest::mouseClick(t.login->botonOlvide(), Qt::LeftButton);
    QList<Dialogo*> abiertos = Dialogo::abiertos(t.v.w.get());
    ASSERT_EQ(abiertos.size(), 1);
    QPointer<Dialogo> d = abiertos.first();
    ASSERT_TRUE(d->isAncestorOf(QApplication::focusWidget()));

    ASSERT_TRUE(esperarQue([&] { return !t.login->bloqueado(); }));
    prueba_widgets::asentar();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isAncestorOf(QApplication::focusWidget()));
    // What is typed now stays in the dialog: nobody logs in behind it.
    QTest::keyClicks(QApplication::focusWidget(), "9164");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    prueba_widgets::asentar();
    EXPECT_FALSE(t.v.estado().usuario().has_value());
    ASSERT_TRUE(d);
    // Escape still reaches it, and then the PIN field has the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(esperarQue([&] { return Dialogo::abiertos(t.v.w.get()).isEmpty(); }));
    ASSERT_TRUE(esperarQue([&] { return QApplication::focusWidget() == t.login->campo()->entrada(); }));
    QTest::keyClicks(QApplication::focusWidget(), "9164");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(esperarQue([&] { return t.v.estado().usuario().has_value(); }));
    EXPECT_FALSE(t.v.estado().usuario()->esAdmin());
    PantallaLogin::msBloqueo = 30'000;
}

}  // namespace test_login

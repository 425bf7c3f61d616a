// Renders the shell's screens at the two usual window sizes to build/<preset>/capturas_shell, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_shell.h"
#include "pantallas/bienvenida.h"
#include "pantallas/login.h"
#include "pantallas/marco.h"
#include "pos.h"

#include <QDir>
#include <QPixmap>

namespace test_capturas_shell {

using namespace prueba_shell;

namespace {
void guardar(QWidget* w, const QString& nombre) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_shell"), nombre);
}
}  // namespace

TEST(CapturasShell, PantallasEnLosDosTamanos) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        Carpeta c;
        Ventana v(tamano);
        ASSERT_TRUE(v.esperarEstado());
        auto* b = v.esperar<PantallaBienvenida>();
        ASSERT_NE(b, nullptr);
        b->elegir("ferreteria");
        guardar(v.w.get(), "bienvenida" + sufijo);
        pruebas::esperar(b->_empezar());
        ASSERT_NE(v.esperar<PantallaLogin>(), nullptr);
        guardar(v.w.get(), "login" + sufijo);
        for (const Usuario& u : v.estado().pos().usuarios().activos())
            if (u.esAdmin())
                v.estado().entrar(u);
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        guardar(v.w.get(), "marco" + sufijo);
    }
    Carpeta c;
    QDir().mkpath(QFileInfo(c.base()).path());
    QFile f(c.base());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'x'));
    f.close();
    Ventana v({1366, 768});
    auto* no = v.esperar<NoAbrio>();
    ASSERT_NE(no, nullptr);
    ASSERT_TRUE(prueba_widgets::esperarQue([no] { return no->copiasCargadas(); }));
    guardar(v.w.get(), "no_abrio_1366x768");
}

}  // namespace test_capturas_shell

// Renders the shell's screens at the two usual window sizes to build/<preset>/capturas_shell, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_shell.h"
#include "pantallas/arranque/bienvenida.h"
#include "pantallas/arranque/login.h"
#include "pantallas/marco/marco.h"
#include "pantallas/configuracion/dialogo_elegir_copia.h"
#include "pantallas/configuracion/respaldo.h"
#include "pos.h"
#include "tema.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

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
        // A line of business is chosen before the start button is pressed, and the picture shows
        // it selected.
        b->elegir("ferreteria");
        guardar(v.w.get(), "bienvenida" + sufijo);
        // Pressed without the pointer, so no hover shows in the next screen's picture.
        b->botonEmpezar()->click();
        ASSERT_NE(v.esperar<PantallaLogin>(), nullptr);
        guardar(v.w.get(), "login" + sufijo);
        for (const Usuario& u : v.estado().pos().usuarios().activos())
            if (u.esAdmin())
                v.estado().entrar(u);
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        guardar(v.w.get(), "marco" + sufijo);
    }
    Carpeta c;
    // QFile creates the file but not its folders, so the path is made first.
    QDir().mkpath(QFileInfo(c.base()).path());
    QFile f(c.base());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A thousand letters x are no database, so the register fails to open. The file is closed
    // before the window is built, so the bytes are already on disk when the window looks for them.
    f.write(QByteArray(1000, 'x'));
    f.close();
    Ventana v({1366, 768});
    // Waits for the cannot-open screen and not for esperarEstado, since no state comes out of a
    // file that can't be opened.
    auto* no = v.esperar<NoAbrio>();
    ASSERT_NE(no, nullptr);
    // The screen can appear before its list of copies has loaded, and a picture taken too soon
    // would miss the final layout. No backup was put in the folder here.
    ASSERT_TRUE(prueba_widgets::esperarQue([no] { return no->copiasCargadas(); }));
    guardar(v.w.get(), "no_abrio_1366x768");
}

// The states of the start-up a person meets when something went wrong: the cannot-open screen with copies to
// restore, the login locked after five wrong PINs, and the restore chooser with its first copy focused from
// the keyboard.
TEST(CapturasShell, NoAbrioBloqueoYCopias) {
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        {
            // The inner block destroys this window and its folder before the normal start-up below
            // creates its own.
            Carpeta c;
            QDir().mkpath(QFileInfo(c.base()).path());
            QDir().mkpath(c.respaldos());
            QFile f(c.base());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
            f.close();
            for (int i = 0; i < 3; ++i) {
                // The three names differ in one digit, 0 to 2. The content isn't a real database,
                // which is enough because the copies are listed here and never restored.
                QFile copia(QDir(c.respaldos()).filePath(QString("tarvo_2026-12-1%1_abcd.db").arg(i)));
                ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
                copia.write("copia");
            }
            Ventana v(tamano);
            auto* no = v.esperar<NoAbrio>();
            ASSERT_NE(no, nullptr);
            ASSERT_TRUE(prueba_widgets::esperarQue([no] { return no->copiasCargadas(); }));
            ASSERT_EQ(no->botonesCopia().size(), 3);
            guardar(v.w.get(), "no_abrio_copias" + sufijo);
            // Centred on the brand colour of the progress screen, not on the page grey.
            const QImage imagen = v.w->grab().toImage();
            // Samples two opposite corners, a couple of pixels in from the edge. The size comes
            // from the grabbed image and not from the widget, so the second point stays inside at
            // any screen scale: for a width of 1366 it is x = 1363.
            EXPECT_EQ(imagen.pixelColor(2, 2).rgb(), Colores::marca().rgb()) << sufijo.toStdString();
            EXPECT_EQ(imagen.pixelColor(imagen.width() - 3, imagen.height() - 3).rgb(), Colores::marca().rgb());
        }
        Carpeta c;
        Ventana v(tamano);
        ASSERT_TRUE(v.esperarEstado());
        // Sets the business up directly on the state, skipping the welcome screen, which leaves
        // the window at the login.
        v.estado().elegirRubro("ferreteria", std::nullopt, false, "Ferretería Don Pepe");
        auto* login = v.esperar<PantallaLogin>();
        ASSERT_NE(login, nullptr);
        // Each round types a wrong PIN and submits it. The lock is checked right after the fifth
        // without waiting, so the login has to count its failures while handling the key.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClicks(login->campo()->entrada(), "1111");
            QTest::keyClick(login->campo()->entrada(), Qt::Key_Return);
        }
        ASSERT_TRUE(login->bloqueado());
        guardar(v.w.get(), "login_bloqueado" + sufijo);

        std::vector<CopiaRespaldo> copias;
        const QDateTime ahora = QDateTime::currentDateTime();
        // Invented paths, since the dialog is only given a list to show. The current time is read
        // once, so the entries are exactly today, one day ago and two days ago, newest first.
        for (int i = 0; i < 3; ++i)
            copias.push_back({QString("/copias/tarvo_%1.db").arg(i), ahora.addDays(-i)});
        auto* d = new DialogoElegirCopia(login, copias);
        d->open();
        // Focus given to a hidden widget doesn't take effect until it is shown, so the test waits
        // for the dialog first.
        ASSERT_TRUE(prueba_widgets::esperarQue([d] { return d->isVisible(); }));
        // The Tab reason is how Qt tells focus reached from the keyboard from focus given by a
        // click.
        d->filas().front()->setFocus(Qt::TabFocusReason);
        guardar(v.w.get(), "elegir_copia" + sufijo);
        d->cerrar(0);
    }
}

}  // namespace test_capturas_shell

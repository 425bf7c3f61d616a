// Start-up: the fresh till's first run, the cannot-open screen with its copies, timers and the restart, where the
// keyboard goes when the login appears, the first failure shown and the progress screen while the file is busy.
#include "apoyo_shell.h"
#include "esperar.h"
#include "pantallas/arranque/bienvenida.h"
#include "pantallas/arranque/login.h"
#include "pantallas/marco/marco.h"
#include "pos.h"
#include "rubros.h"
#include "vfs_prueba.h"
#include "errores.h"
#include "widgets/control_zoom.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace test_inicio {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
// Gives an empty string when the label does not exist, so a comparison with an expected text fails
// instead of crashing. A missing label and an empty one cannot be told apart here.
QString textoDe(QWidget* raiz, const QString& nombre) {
    auto* l = raiz->findChild<QLabel*>(nombre);
    return l ? l->text() : QString();
}

// A good till file with one shop name, to be used as an automatic copy.
void crearCopia(const QString& ruta, const QString& tienda, const QDateTime& cuando) {
    {
        // The block destroys the till before its side files are removed and the file time is set
        // below.
        std::unique_ptr<Pos> pos = Pos::abrir(ruta);
        pos->cargarDemoSiVacia();
        // The shop kind is chosen in the name of an admin, which has to be found among the active
        // users. The shop name passed last is how a test later recognises which copy was opened.
        for (const Usuario& u : pos->usuarios().activos())
            if (u.esAdmin())
                RubroDeLaTienda::elegirRubro(*pos, "ferreteria", u, std::nullopt, false, tienda);
        // The write-ahead log has to be emptied before closing and before "-wal" is removed:
        // committed rows that were still only in the log would be lost with it, and the copy must
        // stand as a single file.
        pos->base().db()->vaciarWal();
        pos->cerrar();
    }
    QFile::remove(ruta + "-wal");
    QFile::remove(ruta + "-shm");
    QFile f(ruta);
    // Qt can change a file's time only while the file is open. This comes last, because any later
    // write would move the modification time again. A failed ASSERT leaves just this helper, and
    // the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(cuando, QFileDevice::FileModificationTime);
}
}  // namespace

// Follows the whole first run. Each screen is waited for before it is touched, because the next
// one appears only after the work started by the previous click has finished.
TEST(Inicio, TarvoNuevaPasaPorBienvenidaLoginYMarco) {
    Carpeta c;
    Ventana v;
    ASSERT_TRUE(v.esperarEstado());
    auto* bienvenida = v.esperar<PantallaBienvenida>();
    ASSERT_NE(bienvenida, nullptr);
    EXPECT_EQ(textoDe(bienvenida, "tituloBienvenida"), "¿Qué vende tu tienda?");

    bienvenida->findChild<TarjetaRubro*>("tarjeta_ferreteria")->click();
    ASSERT_NE(bienvenida->interruptorEjemplos(), nullptr);
    // The samples switch starts on and the test leaves it so, which is why the till ends with 14
    // sample products.
    EXPECT_TRUE(bienvenida->interruptorEjemplos()->isChecked());
    bienvenida->botonEmpezar()->click();

    auto* login = v.esperar<PantallaLogin>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(textoDe(login, "escribeTuPin"), "Escribe tu PIN");
    QTest::keyClicks(login->campo()->entrada(), "5827");
    QTest::keyClick(login->campo()->entrada(), Qt::Key_Return);

    auto* marco = v.esperar<Marco>();
    ASSERT_NE(marco, nullptr);
    EstadoApp& e = v.estado();
    ASSERT_TRUE(e.usuario().has_value());
    EXPECT_TRUE(e.usuario()->esAdmin());
    EXPECT_EQ(e.seccion(), Seccion::tarvo);
    EXPECT_EQ(RubroDeLaTienda::rubro(e.pos())->id, "ferreteria");
    // No name was typed in this run, so the shop is called after its kind.
    EXPECT_EQ(e.pos().base().leerConfig("nombre_tienda"), "Ferretería");
    EXPECT_EQ(RubroDeLaTienda::contarEjemplos(e.pos()), 14);
}

TEST(Inicio, ArchivoDanadoOfreceLasTresCopiasMasNuevasYRecuperaUna) {
    Carpeta c;
    QDir().mkpath(QFileInfo(c.base()).path());
    QDir().mkpath(c.respaldos());
    // A thousand "x" bytes lack the header that every non-empty SQLite file starts with, so the
    // opening must fail as damaged. The same bytes are compared at the end with the file set
    // aside.
    const QByteArray danado(1000, 'x');
    {
        QFile f(c.base());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(danado);
    }
    const QDateTime ahora = QDateTime::currentDateTime();
    // Copy i is dated 5 - i days ago: "Copia 0" is five days old and "Copia 4" one day old. With
    // five copies and three buttons, the two oldest must be left out.
    for (int i = 0; i < 5; ++i)
        crearCopia(QDir(c.respaldos()).filePath(QString("tarvo_2026-12-1%1_abcd.db").arg(i)), QString("Copia %1").arg(i),
                   ahora.addDays(-5 + i));

    Ventana v;
    // Held in a QPointer because recovering a copy replaces this screen; the failure message
    // further down still asks whether it exists.
    QPointer<NoAbrio> no = v.esperar<NoAbrio>();
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(textoDe(no, "tituloNoAbrio"), "La tarvo no pudo abrir");
    EXPECT_EQ(textoDe(no, "explicacionNoAbrio"),
              "El archivo con los datos de la tarvo está dañado. Cierra la tarvo y vuelve a abrirla.");
    EXPECT_EQ(no->botonReintentar()->texto(), "Reintentar");
    // The copies are loaded after the screen appears, so the buttons cannot be counted before
    // this.
    ASSERT_TRUE(esperarQue([no] { return no->copiasCargadas(); }));
    const QList<QWidget*> botones = no->botonesCopia();
    ASSERT_EQ(botones.size(), 3);
    // Newest first: the copy of day 4, then 3, then 2.
    auto fecha = [&](int dias) {
        const qint64 ms = ahora.addDays(dias).toMSecsSinceEpoch();
        return "Copia del " + HoraChile::fechaLarga(ms) + ", " + HoraChile::hora(ms);
    };
    EXPECT_EQ(qobject_cast<QPushButton*>(botones[0])->text(), fecha(-1));
    EXPECT_EQ(qobject_cast<QPushButton*>(botones[2])->text(), fecha(-3));
    EXPECT_NE(textoDe(no, "lineaCopias"), "");

    qobject_cast<QPushButton*>(botones[0])->click();
    Dialogo* pregunta = nullptr;
    // The dialog opens some time after the click, so the lambda keeps looking and leaves the one
    // it found in pregunta.
    ASSERT_TRUE(esperarQue([&] {
        const auto d = Dialogo::abiertos(v.w.get());
        pregunta = d.isEmpty() ? nullptr : d.first();
        return pregunta != nullptr;
    }));
    EXPECT_TRUE(pregunta->titulo().startsWith("Recuperar la copia del "));
    pregunta->findChild<QPushButton*>("botonAccion")->click();

    auto* login = v.esperar<PantallaLogin>();
    ASSERT_NE(login, nullptr) << (no ? no->mensaje().value_or("?").toStdString() : "");
    // The shop name shows which file is now open: the first button belonged to the newest copy.
    EXPECT_EQ(v.estado().nombreTienda(), "Copia 4");
    // The damaged file is kept aside, byte for byte.
    const QStringList aparte =
        QDir(QFileInfo(c.base()).path()).entryList({"tarvo_antes_de_recuperar_*.db"}, QDir::Files);
    // Exactly one file set aside means that the recovery kept the damaged till once and left no
    // second version behind.
    ASSERT_EQ(aparte.size(), 1);
    QFile f(QDir(QFileInfo(c.base()).path()).filePath(aparte.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), danado);
    // Its last folio could not be read: the person is told that folios may repeat.
    ASSERT_TRUE(esperarQue([&] {
        const auto d = Dialogo::abiertos(v.w.get());
        return !d.isEmpty() && d.first()->titulo() == "Revisa los folios";
    }));
}

TEST(Inicio, UnDiscoLlenoAlAbrirSeNombraComoTal) {
    Carpeta c;
    {
        // A till with its data, opened again on a disk that has no room left for the journal's shared memory.
        QDir().mkpath(QFileInfo(c.base()).path());
        std::unique_ptr<Pos> pos = Pos::abrir(c.base());
        pos->cargarDemoSiVacia();
    }
    // Set up after the till was written and closed, so that its creation is not affected, and
    // before the window, whose opening has to meet the full disk. Being declared first, it also
    // outlives the window.
    vfs_prueba::Vfs vfs;
    vfs.shmLleno(true);
    Ventana v;
    auto* no = v.esperar<NoAbrio>();
    ASSERT_NE(no, nullptr);
    // The text must name the disk: the same screen uses another explanation for a damaged file.
    EXPECT_EQ(textoDe(no, "explicacionNoAbrio"), "No queda espacio en el disco del computador. Borra archivos que no uses.");
}

TEST(Inicio, SinCopiasNoHayLineaNiBotonesYReintentarVuelveAAbrir) {
    Carpeta c;
    // Captured by reference, so that every copy of the factory shares one count.
    int intentos = 0;
    // With no co_await or co_return inside, this is a plain function that returns a task. The
    // first call therefore throws before any task exists, and Inicio has to catch failures of the
    // call itself as well as those of the task. Later calls hand over the task of the normal
    // opening.
    auto fabrica = [&intentos]() -> QCoro::Task<std::unique_ptr<EstadoApp>> {
        if (++intentos == 1)
            throw ErrorEstado("sin disco");
        return arranque_nativo::crearEstado();
    };
    Ventana v({1366, 768}, [fabrica]() mutable { return fabrica(); });
    auto* no = v.esperar<NoAbrio>();
    ASSERT_NE(no, nullptr);
    // Without this wait, the checks for no buttons would also pass while the copies were still
    // being looked for.
    ASSERT_TRUE(esperarQue([no] { return no->copiasCargadas(); }));
    EXPECT_TRUE(no->botonesCopia().isEmpty());
    EXPECT_EQ(no->findChild<QLabel*>("lineaCopias"), nullptr);
    EXPECT_TRUE(textoDe(no, "detalleNoAbrio").startsWith("Detalle para quien te instaló la tarvo: "));
    // "Reintentar" holds the keyboard on arrival.
    EXPECT_TRUE(esperarQue([no] { return QApplication::focusWidget() == no->botonReintentar(); }));
    // The failure went to the log.
    QFile log(QDir(arranque_nativo::carpetaDatos()).filePath("errores.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("sin disco"));

    no->botonReintentar()->click();
    ASSERT_TRUE(v.esperarEstado());
    // The failed attempt does not count as a generation: two calls to the factory, one state.
    EXPECT_EQ(v.inicio->generacion(), 1);
    EXPECT_EQ(intentos, 2);
}

TEST(Inicio, TemporizadoresYReinicio) {
    Carpeta c;
    Ventana v;
    ASSERT_TRUE(v.esperarEstado());
    // Runs before and after the restart, so the new state must get the same four timers, all
    // running. In order they are a single shot at 15 seconds, a repeat every 2 hours, a single
    // shot at 20 seconds and a repeat every 4 hours. Code that picks a timer by index depends on
    // this order. A failed ASSERT leaves the lambda, not the test.
    auto revisar = [&] {
        const auto& t = v.inicio->temporizadores();
        ASSERT_EQ(t.size(), 4u);
        const std::pair<int, bool> esperado[] = {{15'000, true}, {7'200'000, false}, {20'000, true}, {14'400'000, false}};
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(t[i]);
            EXPECT_EQ(t[i]->interval(), esperado[i].first) << i;
            EXPECT_EQ(t[i]->isSingleShot(), esperado[i].second) << i;
            EXPECT_TRUE(t[i]->isActive()) << i;
        }
    };
    revisar();
    // QPointers, because the restart may delete both objects. The checks below accept either
    // outcome, deleted or still there but discarded and stopped.
    QPointer<EstadoApp> viejo = v.inicio->estado();
    QPointer<QTimer> timerViejo = v.inicio->temporizadores()[0];
    ASSERT_TRUE(viejo->reiniciar);
    // Waits until the restart has finished; the checks that follow read the new state directly.
    pruebas::esperar(viejo->reiniciar());
    ASSERT_NE(v.inicio->estado(), nullptr);
    EXPECT_EQ(v.inicio->generacion(), 2);
    EXPECT_TRUE(!viejo || viejo->desechado());
    EXPECT_TRUE(!timerViejo || !timerViejo->isActive());
    revisar();
}

TEST(Inicio, LaBusquedaDeActualizacionSoloLlegaAlEstadoVigente) {
    Carpeta c;
    auto* w = new QWidget;
    // Deletes the window at the end of the test, and with it Inicio, which is its child.
    std::unique_ptr<QWidget> dueno(w);
    // Stands in for the search for updates and finds one at once, so nothing depends on the
    // network.
    auto* inicio = new Inicio({}, {}, []() -> QCoro::Task<std::optional<Actualizacion>> {
        Actualizacion a;
        a.version = "9.0.0";
        co_return a;
    }, w);
    w->resize(1366, 768);
    w->show();
    ASSERT_TRUE(esperarQue([inicio] { return inicio->estado() != nullptr; }));
    QPointer<EstadoApp> e = inicio->estado();
    // The first search's timer, brought forward: its tick runs the search as it would after 20 s.
    ASSERT_EQ(inicio->temporizadores().size(), 4u);
    // Index 2 is the 20 second single shot. start(0) replaces its interval and lets it fire on the
    // next turn of the event loop.
    inicio->temporizadores()[2]->start(0);
    // The state is checked first, because the QPointer becomes null if the state goes away during
    // the wait.
    ASSERT_TRUE(esperarQue([e] { return e && e->actualizacion().has_value(); }));
    EXPECT_EQ(e->actualizacion()->version, "9.0.0");
}

namespace {
// A till that already has its shop kind, so a start shows the login.
void prepararTarvo(const Carpeta& c) {
    // crearCopia does not make folders itself, so the till's folder has to exist first.
    QDir().mkpath(QFileInfo(c.base()).path());
    crearCopia(c.base(), "Mi tienda", QDateTime::currentDateTime());
}

// Types into whatever holds the keyboard, as a person at the counter does.
void teclear(const QString& texto) {
    QWidget* foco = QApplication::focusWidget();
    // Ends this helper alone when nothing holds the keyboard. The test then fails at its later
    // wait for a logged-in user.
    ASSERT_NE(foco, nullptr);
    QTest::keyClicks(foco, texto);
    // The focus is read again because typing may have moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}
}  // namespace

// Each way of reaching the login runs with its own folder and window, so no route inherits focus
// or a session from the one before.
TEST(Inicio, ElCampoDelPinTieneElTecladoCadaVezQueApareceElLogin) {
    enum class Camino { arranque, bienvenida, salir, recuperar };
    const std::pair<Camino, const char*> caminos[] = {
        {Camino::arranque, "al abrir"},
        {Camino::bienvenida, "tras la bienvenida"},
        {Camino::salir, "tras Salir"},
        {Camino::recuperar, "tras recuperar una copia"},
    };
    for (const auto& [camino, nombre] : caminos) {
        SCOPED_TRACE(nombre);
        Carpeta c;
        // The welcome appears on a till without a shop kind, so that route must start from an
        // empty folder.
        if (camino != Camino::bienvenida)
            prepararTarvo(c);
        Ventana v;
        ASSERT_TRUE(v.esperarEstado());
        // The login seen earlier on a route, if there was one. It stays null on the other routes,
        // and also becomes null if that screen is deleted.
        QPointer<PantallaLogin> antes;
        switch (camino) {
        case Camino::arranque:
            break;
        case Camino::bienvenida: {
            auto* b = v.esperar<PantallaBienvenida>();
            ASSERT_NE(b, nullptr);
            b->findChild<TarjetaRubro*>("tarjeta_ferreteria")->click();
            b->botonEmpezar()->click();
            break;
        }
        case Camino::salir: {
            antes = v.esperar<PantallaLogin>();
            ASSERT_NE(antes, nullptr);
            // The first login goes through the field's own methods, not the keyboard, so this step
            // does not depend on the focus that the test is about.
            antes->campo()->ponerTexto("5827");
            antes->campo()->alEnviar();
            Marco* m = v.esperar<Marco>();
            ASSERT_NE(m, nullptr);
            QTest::mouseClick(m->barra()->salir(), Qt::LeftButton);
            break;
        }
        case Camino::recuperar: {
            antes = v.esperar<PantallaLogin>();
            ASSERT_NE(antes, nullptr);
            // What the backup section does once a copy is back in place.
            pruebas::esperar(v.estado().reiniciar());
            break;
        }
        }
        PantallaLogin* login = nullptr;
        // The old login can still exist while the new screen comes in, so a visible login other
        // than the earlier one is required. With antes null, the comparison excludes nothing.
        ASSERT_TRUE(esperarQue([&] {
            for (PantallaLogin* l : v.w->findChildren<PantallaLogin*>())
                if (l->isVisible() && l != antes.data())
                    login = l;
            return login != nullptr;
        }));
        ASSERT_TRUE(esperarQue([&] { return QApplication::focusWidget() == login->campo()->entrada(); }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nada");
        teclear("5827");
        // The state is checked for null because a restart replaces it.
        ASSERT_TRUE(esperarQue([&] { return v.inicio->estado() && v.inicio->estado()->usuario().has_value(); }));
        EXPECT_NE(v.esperar<Marco>(), nullptr);
    }
}

TEST(Inicio, LaPrimeraFallaTrasAbrirSeMuestraEnLaBarraDeMensajes) {
    // As in a fresh process: no message has been shown yet by anything.
    errores::mostrarEnArea = nullptr;
    Carpeta c;
    prepararTarvo(c);
    Ventana v;
    auto* login = v.esperar<PantallaLogin>();
    ASSERT_NE(login, nullptr);
    // Another program holds the file's write lock: the zoom cannot be stored.
    sqlite3* otro = nullptr;
    // A second connection to the same file, opened once the login is on screen, so that the lock
    // cannot disturb the start-up itself.
    ASSERT_EQ(sqlite3_open(c.base().toUtf8().constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    QTest::mouseClick(login->findChild<ControlZoom*>()->agrandar(), Qt::LeftButton);
    const QString esperado = "Otro programa está usando los datos de la tarvo. Vuelve a intentarlo.";
    // Read from the window's own area: asking for one through the helpers would create it.
    EXPECT_TRUE(esperarQue([&] {
        // The area may not exist yet and may hold no message, so both are checked before the
        // latest one is read, at index cuenta() - 1.
        auto* a = v.w->findChild<AreaMensajes*>();
        const auto m = a && a->cuenta() > 0 ? a->mostrado(a->cuenta() - 1) : std::nullopt;
        return m && m->error && m->texto == esperado;
    }));
    // Frees the lock before the window is destroyed, so that closing the till does not run into
    // it.
    sqlite3_exec(otro, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
}

TEST(Inicio, LaPantallaDeEsperaSeDibujaMientrasElArchivoEstaOcupado) {
    Carpeta c;
    QDir().mkpath(QFileInfo(c.base()).path());
    // Another program holds the whole file: the opening waits for it.
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(c.base().toUtf8().constData(), &otro), SQLITE_OK);
    // An exclusive transaction also keeps other connections out of reading a file that is not in
    // WAL mode, so the opening cannot get past its first read. The table is never committed, and
    // the rollback below leaves no trace of it.
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE; CREATE TABLE ocupado (x);", nullptr, nullptr, nullptr), SQLITE_OK);
    Ventana v;
    QPointer<Abriendo> abriendo = v.esperar<Abriendo>();
    ASSERT_NE(abriendo, nullptr);
    // Also ends if the screen disappears, so the test does not use up the whole wait; the check
    // after it then tells that case from a painted screen.
    ASSERT_TRUE(esperarQue([&] { return !abriendo || abriendo->pintado(); }));
    ASSERT_NE(abriendo, nullptr);
    // Shows that the screen was painted during the opening and not after it.
    EXPECT_EQ(v.inicio->estado(), nullptr);
    EXPECT_EQ(textoDe(abriendo, "textoAbriendo"), "Abriendo la tarvo…");
    sqlite3_exec(otro, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    // Once the file is free the till opens (or, should the wait have run out, says why and can retry).
    ASSERT_TRUE(esperarQue([&] { return v.inicio->estado() || qobject_cast<NoAbrio*>(v.inicio->vista()); }));
    // Both outcomes are allowed, because the opening may have given up before the lock was
    // released. One retry on the free file must then succeed.
    if (auto* no = qobject_cast<NoAbrio*>(v.inicio->vista()))
        no->botonReintentar()->click();
    EXPECT_TRUE(v.esperarEstado());
}

}  // namespace test_inicio

// The real host executable, copied with a stand-in app library into temporary folders and run headless.
#include "instancia.h"
#include "esperar.h"
#include "rutas.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace test_anfitrion_proceso {

namespace {

constexpr int kLimiteMs = pruebas::limiteEsperaMs;  // bound against a hang only

// One installation: <dir>/tarvo and, unless told otherwise, <dir>/data/app.so.
struct Instalacion {
    // The folder and the copied program are deleted with this object, so it must outlive the
    // process. The tests declare it before the process for that reason, as locals are destroyed in
    // reverse order.
    QTemporaryDir dir;
    QString exe;

    // An empty library path makes an installation without the "data" folder; any other file is
    // copied in as app.so, whatever it contains.
    explicit Instalacion(const QString& biblioteca = pruebas::enBinarios(APP_PRUEBA)) {
        exe = dir.filePath(QStringLiteral("tarvo"));
        EXPECT_TRUE(QFile::copy(pruebas::enBinarios(TARVO_EXE), exe));
        if (!biblioteca.isEmpty()) {
            EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
            EXPECT_TRUE(QFile::copy(biblioteca, dir.filePath(QStringLiteral("data/app.so"))));
        }
    }
};

// Each test gets a new fixture and so new folders. With a runtime folder of its own, a test cannot
// meet the lock or socket of another test, or of a copy the user has open. The reports go to the
// working folder, apart from the installations.
class ProcesoAnfitrion : public ::testing::Test {
protected:
    QTemporaryDir _runtime;  // the user's runtime folder, shared by the copies of one test
    QTemporaryDir _trabajo;  // working directory, never where the program looks

    // Starts a copy with the system's environment plus the test's settings, and returns once the
    // process exists; the app may still be loading, so callers wait for a line of the report. The
    // process is killed when the returned QProcess is destroyed, so a test that stops early leaves
    // no copy running.
    std::unique_ptr<QProcess> iniciar(const QString& exe, const QString& informe, const QStringList& args = {},
                                      bool minimizar = false,
                                      const std::function<void(QProcessEnvironment&)>& ajustar = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The copy checks its own leaks at exit, as every test process does (the suppressions of third-party
        // leaks come with LSAN_OPTIONS from the test's environment).
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
        env.insert(QStringLiteral("TARVO_PRUEBA_INFORME"), informe);
        env.insert(QStringLiteral("TARVO_PRUEBA_MINIMIZAR"), minimizar ? QStringLiteral("1") : QStringLiteral("0"));
        // Runs last, so that a test can remove or replace what was set above.
        if (ajustar)
            ajustar(env);
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(_trabajo.path());
        p->start(exe, args);
        EXPECT_TRUE(p->waitForStarted(kLimiteMs));
        return p;
    }

    // Reads the whole report each time. A file that does not exist yet gives an empty list, which
    // lets a caller start polling before the app has written anything.
    static QStringList lineas(const QString& informe) {
        QFile f(informe);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Polls until some line begins with the prefix, or gives up at the limit with false. Lines
    // written before the call count too.
    static bool esperarLinea(const QString& informe, const QString& prefijo) {
        return QTest::qWaitFor(
            [&] {
                for (const auto& l : lineas(informe))
                    if (l.startsWith(prefijo))
                        return true;
                return false;
            },
            kLimiteMs);
    }

    // Asks the app to close by creating the file its timer looks for every 50 ms, then waits for
    // the process to end. The content does not matter, only that the file exists. The exit code is
    // returned, so each test states the one it expects.
    static int cerrar(QProcess& p, const QString& informe) {
        QFile salir(informe + QStringLiteral(".salir"));
        EXPECT_TRUE(salir.open(QIODevice::WriteOnly));
        salir.close();
        EXPECT_TRUE(p.waitForFinished(kLimiteMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return p.exitCode();
    }

    QString informe(const char* nombre) const { return _trabajo.filePath(QString::fromUtf8(nombre)); }
};

TEST_F(ProcesoAnfitrion, LaAppRecibeLosArgumentosYLosDosComplementosYLaVentanaSeMuestraMaximizada) {
    Instalacion a;
    const QString inf = informe("a.txt");
    // The arguments cover accents with a character outside the 16-bit range, an empty one that
    // must keep its place, and one that looks like an option.
    const QStringList args = {QStringLiteral("uno"), QStringLiteral("ñandú 😀"), QString(), QStringLiteral("-x=1")};
    auto p = iniciar(a.exe, inf, args);
    ASSERT_TRUE(esperarLinea(inf, QStringLiteral("mostrada")));

    // The whole report is compared, so order, repeats and extra lines matter as well. Values are
    // percent-encoded: the version 1.0.0+1 reads "1.0.0%2B1", and the empty argument leaves
    // "argumento " with nothing after the space.
    QStringList esperado = {QStringLiteral("inicio"),
                            QStringLiteral("nombres %1 Tarvo%20POS 1.0.0%2B1")
                                .arg(QString::fromUtf8(QByteArray(TARVO_EMPRESA).toPercentEncoding()))};
    for (const auto& arg : args)
        esperado << QStringLiteral("argumento ") + QString::fromUtf8(arg.toUtf8().toPercentEncoding());
    // The file chooser first, then the print service, each through the registrar of its own name.
    esperado << QStringLiteral("complemento selector_archivos selector si")
             << QStringLiteral("complemento impresion impresion si")
             << QStringLiteral("estado maximizada")
             << QStringLiteral("mostrada maximizada tras-cuadro titulo=Tarvo%20POS");
    // The state line comes before "mostrada" because showMaximized sets the state first and then
    // makes the window visible.
    EXPECT_EQ(lineas(inf).join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(cerrar(*p, inf), 0);
}

TEST_F(ProcesoAnfitrion, UnSegundoArranqueTraeLaVentanaDelPrimeroYTerminaConCero) {
    Instalacion a;
    const QString inf1 = informe("primero.txt");
    auto primero = iniciar(a.exe, inf1, {}, true);
    // The second copy may start only when the first has its window up and minimised; earlier,
    // there would be nothing to bring back.
    ASSERT_TRUE(esperarLinea(inf1, QStringLiteral("estado minimizada")));

    const QString inf2 = informe("segundo.txt");
    // The same executable and runtime folder give the same instance name, so this copy has to find
    // the first one.
    auto segundo = iniciar(a.exe, inf2);
    ASSERT_TRUE(segundo->waitForFinished(kLimiteMs));
    EXPECT_EQ(segundo->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segundo->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(inf2)) << "the second copy must not start the app";

    // The first copy's window came back from the task bar.
    ASSERT_TRUE(esperarLinea(inf1, QStringLiteral("estado maximizada")));
    // The first copy must go on running after the call from the second, and still close with 0.
    EXPECT_EQ(primero->state(), QProcess::Running);
    EXPECT_EQ(cerrar(*primero, inf1), 0);
}

// Both copies share the runtime folder and differ only in their path, so what keeps them apart is
// the instance name made from it. The first must still be running once the second has shown its
// window.
TEST_F(ProcesoAnfitrion, CopiasEnCarpetasDistintasCorrenALaPar) {
    Instalacion a, b;
    const QString infA = informe("a.txt"), infB = informe("b.txt");
    auto pa = iniciar(a.exe, infA);
    ASSERT_TRUE(esperarLinea(infA, QStringLiteral("mostrada")));
    auto pb = iniciar(b.exe, infB);
    ASSERT_TRUE(esperarLinea(infB, QStringLiteral("mostrada")));
    EXPECT_EQ(pa->state(), QProcess::Running);
    EXPECT_EQ(cerrar(*pb, infB), 0);
    EXPECT_EQ(cerrar(*pa, infA), 0);
}

TEST_F(ProcesoAnfitrion, SiLaPrimeraCopiaNoMuestraSuVentanaLaSegundaArrancaIgual) {
    Instalacion a;
    // Hold the copy's lock ourselves, as a first copy that is still loading: nobody answers on its socket.
    const QString ruta = QFileInfo(a.exe).canonicalFilePath().toLower();
    const std::string nombre = anfitrion::MutexName(
        std::u16string_view(reinterpret_cast<const char16_t*>(ruta.utf16()), static_cast<size_t>(ruta.size())));
    // substr(6) drops the six characters of "Local\", so the lock is the file
    // "TarvoPOS_<number>.lock" in the runtime folder.
    const QByteArray candado =
        QFile::encodeName(_runtime.path() + QLatin1Char('/') + QString::fromStdString(nombre.substr(6)) + ".lock");
    // The lock belongs to this open file and lasts until it is closed at the end of the test.
    // O_CLOEXEC keeps the started copy from inheriting it.
    const int fd = ::open(candado.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Without LOCK_NB a lock already taken would hang the test instead of failing it.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    const QString inf = informe("tarde.txt");
    auto p = iniciar(a.exe, inf);
    // The window must appear although the lock is still held: a silent first copy may delay the
    // second, not stop it.
    ASSERT_TRUE(esperarLinea(inf, QStringLiteral("mostrada")));
    EXPECT_EQ(cerrar(*p, inf), 0);
    ::close(fd);
}

TEST_F(ProcesoAnfitrion, SinUnaBibliotecaUtilTerminaConUnoSinMostrarNada) {
    // A good library in the working directory must not be picked up: the program looks only beside itself.
    ASSERT_TRUE(QDir(_trabajo.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(pruebas::enBinarios(APP_PRUEBA), _trabajo.filePath(QStringLiteral("data/app.so"))));

    QTemporaryDir textos;
    const QString noEsBiblioteca = textos.filePath(QStringLiteral("app.so"));
    {
        // The inner block closes the file, so its text is on disk before it is copied.
        QFile f(noEsBiblioteca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("esto no es una biblioteca");
    }
    // Three separate ways to fail: no file, a file the loader refuses, and a library that loads
    // but lacks the entry. All must end the same way.
    const struct {
        const char* caso;
        QString biblioteca;
    } casos[] = {
        {"sin data/app.so", QString()},
        {"data/app.so que no es una biblioteca", noEsBiblioteca},
        {"data/app.so sin el punto de entrada", pruebas::enBinarios(APP_SIN_ENTRADA)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Instalacion i(c.biblioteca);
        const QString inf = informe("nada.txt");
        auto p = iniciar(i.exe, inf);
        ASSERT_TRUE(p->waitForFinished(kLimiteMs));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 1);
        // The cases share one report name, which works because none of them may create the file.
        EXPECT_FALSE(QFile::exists(inf)) << "no app may have started";
        // The loader and Qt must be silent too, not just the host.
        EXPECT_TRUE(p->readAllStandardError().isEmpty());
    }
}

TEST_F(ProcesoAnfitrion, SinPantallaDondeMostrarLaVentanaTerminaConUnoYSinMensaje) {
    // The first row falls back to xcb and finds no DISPLAY. The third turns ":947" into the socket
    // X947, where nobody listens. The last looks for "wayland-0" in the test's own runtime folder,
    // which has no such socket.
    const struct {
        const char* caso;
        QString plataforma;  // empty: none named, as on a plain desktop start
        QString display;
    } casos[] = {
        {"sin plataforma ni pantalla", QString(), QString()},
        {"xcb sin DISPLAY", QStringLiteral("xcb"), QString()},
        {"DISPLAY donde no hay servidor", QString(), QStringLiteral(":947")},
        {"wayland sin compositor", QStringLiteral("wayland"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Instalacion i;
        const QString inf = informe("sin_pantalla.txt");
        // The variables are removed first, since "offscreen" and the desktop that runs the tests
        // would otherwise provide a usable platform; then the case sets just its own.
        auto p = iniciar(i.exe, inf, {}, false, [&c](QProcessEnvironment& env) {
            for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                env.remove(QString::fromLatin1(v));
            if (!c.plataforma.isEmpty())
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.plataforma);
            if (!c.display.isEmpty())
                env.insert(QStringLiteral("DISPLAY"), c.display);
        });
        ASSERT_TRUE(p->waitForFinished(kLimiteMs));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 1);
        EXPECT_FALSE(QFile::exists(inf)) << "no app may have started";
        // Compared as text so that a failure prints the message that came out.
        EXPECT_EQ(p->readAllStandardError().toStdString(), "");
    }
}

}  // namespace

}  // namespace test_anfitrion_proceso

#include "db/sqlite.h"
#include "errores.h"
#include "error_pos.h"
#include "plataforma/arranque_nativo.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define TARVO_CON_LSAN 1
#endif

namespace test_errores {

TEST(Errores, ExplicacionPorTipoDeFalla) {
    struct Caso {
        std::exception_ptr falla;
        QString texto;
    };
    const QString guardar =
        "El computador no dejó guardar los datos. Cierra la tarvo, vuelve a abrirla e inténtalo otra vez.";
    const QString danado = "El archivo con los datos de la tarvo está dañado. Cierra la tarvo y vuelve a abrirla.";
    const QString algo = "Algo falló. Vuelve a intentarlo; si sigue, cierra la tarvo y vuelve a abrirla.";
    Caso casos[] = {
        {std::make_exception_ptr(ErrorPos("Abre un turno antes de cobrar.")), "Abre un turno antes de cobrar."},
        {std::make_exception_ptr(ErrorSqlite(13, "full")),
         "No queda espacio en el disco del computador. Borra archivos que no uses."},
        {std::make_exception_ptr(ErrorSqlite(3850, "io")), guardar},
        // A full disk in its other forms: the shared-memory file cannot grow, or a write failed for lack of space.
        {std::make_exception_ptr(ErrorSqlite(SQLITE_IOERR_SHMSIZE, "shm")),
         "No queda espacio en el disco del computador. Borra archivos que no uses."},

        {std::make_exception_ptr(ErrorSqlite(267, "corrupt vtab")), danado},
        {std::make_exception_ptr(ErrorSqlite(26, "notadb")), danado},
        {std::make_exception_ptr(ErrorSqlite(517, "busy snapshot")),
         "Otro programa está usando los datos de la tarvo. Vuelve a intentarlo."},
        {std::make_exception_ptr(ErrorRespaldo("x")), algo},
        {std::make_exception_ptr(std::runtime_error("x")), algo},
        {std::make_exception_ptr(42), algo},
    };
    for (const auto& c : casos)
        EXPECT_EQ(errores::explicarError(c.falla), c.texto);
}

TEST(Errores, RegistroDeErrores) {
    QTemporaryDir dir;
    arranque_nativo::fijarCarpetaDatos(dir.path());
    const QString ruta = dir.filePath("errores.txt");

    QStringList traza40;
    for (int i = 1; i <= 40; ++i)
        traza40 << QStringLiteral("#%1 marco").arg(i);
    arranque_nativo::anotarError("Primera falla", "a\nb\nc");
    arranque_nativo::anotarError("Segunda falla", traza40.join('\n'));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    f.close();
    const QStringList entradas = texto.split("\n\n", Qt::SkipEmptyParts);
    ASSERT_EQ(entradas.size(), 2);
    QStringList primera = entradas[0].split('\n');
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3} · tarvo 1\\.1\\.0$")
                    .match(primera[0])
                    .hasMatch())
        << primera[0].toStdString();
    EXPECT_EQ(primera.mid(1), QStringList({"Primera falla", "a", "b", "c"}));
    QStringList segunda = entradas[1].split('\n');
    EXPECT_EQ(segunda.size(), 2 + 12);
    EXPECT_EQ(segunda.last(), "#12 marco");

    // Past 512 000 bytes the next entry starts the file anew.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(600000, 'x'));
    f.close();
    arranque_nativo::anotarError("Nueva", "");
    EXPECT_LT(QFileInfo(ruta).size(), 200);

    // A folder that cannot be written never makes the log fail.
    arranque_nativo::fijarCarpetaDatos("/proc/no-se-puede");
    EXPECT_NO_THROW(arranque_nativo::anotarError("x", "y"));
    arranque_nativo::fijarCarpetaDatos(QString());
}

TEST(Errores, FallaEnUnBotonSeAnotaYSeMuestra) {
    QTemporaryDir dir;
    arranque_nativo::fijarCarpetaDatos(dir.path());
    QWidget area;
    QString mostrado;
    bool comoError = false;
    errores::mensajero = &area;
    errores::mostrarEnArea = [&](QWidget*, const QString& t, bool e) {
        mostrado = t;
        comoError = e;
    };
    // The case is the last resort itself: an exception that reaches the application's net through Qt's widget
    // code skips Qt's own clean-up there (Qt is not exception safe), and the click's event data and the
    // button's guard stay allocated. That is Qt's memory, lost by the fault this test plants on purpose, so the
    // leak checker does not count what the button and its click allocate.
#ifdef TARVO_CON_LSAN
    __lsan_disable();
#endif
    QPushButton boton("Cobrar");
    QObject::connect(&boton, &QPushButton::clicked, [] { throw ErrorSqlite(13, "disk full"); });
    boton.show();
    QTest::mouseClick(&boton, Qt::LeftButton);
#ifdef TARVO_CON_LSAN
    __lsan_enable();
#endif
    EXPECT_EQ(mostrado, "No queda espacio en el disco del computador. Borra archivos que no uses.");
    EXPECT_TRUE(comoError);
    EXPECT_TRUE(QFile::exists(dir.filePath("errores.txt")));

    // A part that fails to build is replaced by the notice; the rest keeps working.
    QWidget padre;
    QWidget* parte = errores::construirParte([]() -> QWidget* { throw std::runtime_error("roto"); }, &padre);
    ASSERT_NE(dynamic_cast<errores::ParteConError*>(parte), nullptr);
    auto* etiqueta = parte->findChild<QLabel*>("textoParteConError");
    ASSERT_NE(etiqueta, nullptr);
    EXPECT_EQ(etiqueta->text(), "Esta parte no se pudo mostrar. Cambia de sección o vuelve a abrir la tarvo.");
    errores::mensajero = nullptr;
    arranque_nativo::fijarCarpetaDatos(QString());
}

// A handler connected with conectar stops what it throws at its own edge, the way proteger does, even when the
// signal is emitted by code and no event handler is there to catch it: the failure is logged, and explained only
// when it came from the user's action. The handler gets the signal's values it asks for.
TEST(Errores, FallaEnUnaSenalConectadaSeAtajaEnElBorde) {
    QTemporaryDir dir;
    arranque_nativo::fijarCarpetaDatos(dir.path());
    QWidget area;
    QStringList mostrados;
    errores::mensajero = &area;
    errores::mostrarEnArea = [&](QWidget*, const QString& t, bool) { mostrados << t; };
    QLineEdit campo;
    QString recibido;
    errores::conectar(&campo, &QLineEdit::textChanged, &campo, [&](const QString& t) {
        recibido = t;
        throw ErrorSqlite(13, "disk full");
    });
    int sinValores = 0;
    errores::conectar(&campo, &QLineEdit::textChanged, &campo, [&] { ++sinValores; });
    errores::conectar(
        &campo, &QLineEdit::editingFinished, &campo, [] { throw std::runtime_error("de un reloj"); }, false);

    EXPECT_NO_THROW(campo.setText("pan"));
    EXPECT_EQ(recibido, "pan");
    EXPECT_EQ(sinValores, 1);  // the handler after the one that threw still runs
    EXPECT_EQ(mostrados, QStringList{"No queda espacio en el disco del computador. Borra archivos que no uses."});
    EXPECT_NO_THROW(emit campo.editingFinished());
    EXPECT_EQ(mostrados.size(), 1);  // not from an action: logged only

    QFile registro(dir.filePath("errores.txt"));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(registro.readAll());
    EXPECT_TRUE(texto.contains("disk full")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("de un reloj")) << texto.toStdString();
    errores::mensajero = nullptr;
    arranque_nativo::fijarCarpetaDatos(QString());
}

}  // namespace test_errores

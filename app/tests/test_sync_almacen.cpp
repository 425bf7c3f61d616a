// The operating system's credential store as the person meets it: the real QtKeychain on a computer without a
// store (no session bus, or a session bus where neither a Secret Service nor KWallet answers), and the
// sentences for the store's other failures. No text of the store's library ever reaches the person.
#include "apoyo_nube.h"
#include "esperar.h"
#include "sync_supabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

namespace test_sync_almacen {

namespace {
const char* const kBusPrueba = "TARVO_PRUEBA_BUS_SIN_ALMACEN";

QString mensajeDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorServidor& e) {
        return e.mensaje();
    } catch (const ErrorRed& e) {
        return QStringLiteral("RED ") + e.mensaje();
    }
    return QStringLiteral("sin error");
}
}  // namespace

TEST(AlmacenCredenciales, CadaFallaDelAlmacenTieneSuFraseYNuncaElTextoDeLaBiblioteca) {
    const QString llavero = QStringLiteral(
        "El almacén de credenciales del sistema no tiene un llavero abierto donde guardar la sesión. Abre o crea el "
        "llavero de inicio de sesión (en Linux, con «Contraseñas y claves») y vuelve a conectar.");
    const QString perdida = QStringLiteral("Se perdió la conexión con el almacén de credenciales del sistema. Vuelve a "
                                           "intentarlo; si sigue fallando, cierra y abre la tarvo.");
    const QString acceso = QStringLiteral("El almacén de credenciales del sistema no dio acceso a la sesión de "
                                          "sincronización. Desbloquéalo (o acepta el permiso que pide) y vuelve a "
                                          "intentarlo.");
    const QString otra = QStringLiteral("No se pudo usar el almacén de credenciales del sistema. Revisa que esté "
                                        "funcionando y desbloqueado, y vuelve a intentarlo.");
    const struct {
        int codigo;
        QString texto;
        bool hayAlmacen;
        QString mensaje;
    } casos[] = {
        // Nothing offers a store on the session bus (or there is no bus): whatever the library says.
        {QKeychain::OtherError, "Unknown error", false, secretos::sinAlmacen()},
        {QKeychain::OtherError, "The name org.freedesktop.secrets was not provided by any .service files", false,
         secretos::sinAlmacen()},
        {QKeychain::NoBackendAvailable, "No keychain service available", true, secretos::sinAlmacen()},
        {QKeychain::NotImplemented, "Not implemented", true, secretos::sinAlmacen()},
        // A store is there, and fails.
        {QKeychain::OtherError, "Object does not exist at path “/org/freedesktop/secrets/collection/login”", true, llavero},
        {QKeychain::OtherError, "The session wrapping the secret does not exist", true, perdida},
        {QKeychain::AccessDeniedByUser, "Prompt dismissed", true, acceso},
        {QKeychain::AccessDenied, "Cannot unlock collection", true, acceso},
        {QKeychain::OtherError, "Unknown error", true, otra},
        {QKeychain::OtherError, "org.freedesktop.DBus.Error.NoReply: Did not receive a reply", true, otra},
        {QKeychain::CouldNotDeleteEntry, "Could not delete entry", true, otra},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        const QString m = secretos::mensajeFalla(c.codigo, c.texto, c.hayAlmacen);
        EXPECT_EQ(m, c.mensaje);
        EXPECT_FALSE(m.contains(c.texto));
    }
}

// The real library on this computer, which has no credential store. Without a session bus the bus address
// points nowhere; run again by the next test with a bus of its own where nothing offers a store.
TEST(AlmacenCredenciales, SinAlmacenEnElSistemaConectarLoDiceClaroYNoGuardaNada) {
    if (qEnvironmentVariableIsEmpty(kBusPrueba))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvo-sin-bus");
    AlmacenKeychain almacen(QStringLiteral("Tarvo POS prueba"));
    const QString clave = QStringLiteral("prueba");
    EXPECT_EQ(mensajeDe([&] { pruebas::esperar(almacen.guardar(clave, QStringLiteral("secreto"))); }), secretos::sinAlmacen());
    EXPECT_EQ(mensajeDe([&] { pruebas::esperar(almacen.leer(clave)); }), secretos::sinAlmacen());
    EXPECT_EQ(mensajeDe([&] { pruebas::esperar(almacen.borrar(clave)); }), secretos::sinAlmacen());

    // Through "Conectar": the account signs in, then the session has nowhere to go.
    QString porque;
    auto nube = NubePrueba::iniciar(&porque);
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    nube->crearUsuario(QStringLiteral("caja@tienda.cl"), QStringLiteral("una-clave"), QStringLiteral("admin"));
    nube->iniciarHttp();
    auto base = BaseLocal::abrir(QStringLiteral(":memory:"));
    DestinoSupabase destino(*base, std::make_shared<AlmacenKeychain>(QStringLiteral("Tarvo POS prueba")));
    sinApuro(destino);
    EXPECT_EQ(mensajeDe([&] {
                  pruebas::esperar(destino.conectar(nube->url(), NubePrueba::kClaveAnon, QStringLiteral("caja@tienda.cl"),
                                                    QStringLiteral("una-clave")));
              }),
              secretos::sinAlmacen());
    EXPECT_FALSE(destino.configurado());
    EXPECT_FALSE(base->leerConfig(QStringLiteral("supabase_url")).has_value());
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from auth.sesiones where not cerrada")), 0);
}

TEST(AlmacenCredenciales, ConUnBusDeSesionSinAlmacenTambien) {
    if (!qEnvironmentVariableIsEmpty(kBusPrueba))
        GTEST_SKIP() << "ya es la corrida con bus propio";
    // A session bus of our own that offers no service at all (no activation directories either).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile conf(dir.filePath(QStringLiteral("bus.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(dir.path())
                   .toUtf8());
    conf.close();
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + conf.fileName(),
                                              QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(pruebas::limiteEsperaMs))
        GTEST_SKIP() << "no hay dbus-daemon en este computador";
    // The daemon prints its address once it listens.
    while (!bus.canReadLine() && bus.state() == QProcess::Running && bus.waitForReadyRead(pruebas::limiteEsperaMs)) {
    }
    const QString direccion = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(direccion.isEmpty()) << bus.readAllStandardError().toStdString();

    // The session bus is chosen once per process: the test above runs again in a process of its own.
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), direccion);
    entorno.insert(QString::fromLatin1(kBusPrueba), QStringLiteral("1"));
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=AlmacenCredenciales.SinAlmacenEnElSistemaConectarLoDiceClaroYNoGuardaNada")});
    // The child waits for its own conditions under the same ceiling.
    ASSERT_TRUE(hijo.waitForFinished(2 * pruebas::limiteEsperaMs));
    const QByteArray salida = hijo.readAll();
    EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.toStdString();
    bus.kill();
    bus.waitForFinished(pruebas::limiteEsperaMs);
}

}  // namespace test_sync_almacen

/*
 * Checks the update path from end to end: how versions compare, what a version file must hold,
 * which sites may be asked, which signed files count as an update, and how a package is verified,
 * opened and started. The fixture sets the updater's site, public key, detached start and process
 * exit before each test, so a run records what would be started and with which exit code. Packages
 * are real zip archives of shell scripts that write down their arguments.
 */
#include "apoyo_http.h"
#include "claves_prueba.h"
#include "clave_pin.h"
#include "error_pos.h"
#include "esperar.h"
#include "plataforma/actualizar_nativo.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sodium.h>

namespace test_actualizacion {

namespace {
struct Claves : pruebas::ClavesPrueba {
    // With nullopt the signature is made without a note, which leaves the note in the file
    // unsigned.
    QString firmar(const QString& version, const QString& zip, const QString& sha,
                   const std::optional<QString>& nota = QString("Mejoras")) const {
        return firmarVersion(version, zip, sha, nota);
    }
};

// The default note has spaces around the text that firmar signs, so the signature only matches if
// the note is trimmed before it is checked.
QByteArray archivoVersion(const QString& version, const QString& zip, const QString& sha, const QString& firma,
                          const char* nota = " Mejoras ") {
    nlohmann::json j = {{"version", version.toStdString()}, {"sha256", sha.toStdString()},
                        {"firma", firma.toStdString()}, {"zip", zip.toStdString()}, {"nota", nota}};
    // dump throws on text that is not UTF-8, so the broken-encoding case below writes its bytes by
    // hand.
    return QByteArray::fromStdString(j.dump());
}

// A zip package holding the given files; each is a shell script that records its arguments.
QByteArray paquete(const QStringList& nombres, const QString& registro) {
    QTemporaryDir d;
    for (const QString& n : nombres) {
        QFile f(d.filePath(n));
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\necho \"$@\" > '" + registro + "'\n").toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QProcess zip;
    zip.setWorkingDirectory(d.path());
    // -a picks the zip format from the archive's suffix, and the working directory set above lets
    // the entries be bare file names.
    zip.start("bsdtar", QStringList{"-a", "-cf", d.filePath("p.zip")} + nombres);
    if (!zip.waitForFinished(pruebas::limiteEsperaMs) || zip.exitCode() != 0)
        ADD_FAILURE() << "bsdtar: " << zip.readAllStandardError().toStdString();
    QFile f(d.filePath("p.zip"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
}  // namespace

TEST(Version, Comparacion) {
    struct {
        const char* v;
        bool nueva;
    } casos[] = {{"1.1", false},   {"1.1.0.0", false}, {"1.1.1", true}, {"1.10", true},   {"2", true},
                 {"1.0.9", false}, {"v1.2", false},    {"1.-2", false}, {"1.2.3.4.5", false}, {"", false}};
    for (auto& c : casos)
        EXPECT_EQ(version::esMasNueva(c.v), c.nueva) << c.v;
}

TEST(Version, ArchivoDeVersion) {
    const std::string sha(64, 'A');
    // The version is trimmed, the digest turned to small letters, and a zip name with a path in it
    // replaced by the default name.
    auto a = Actualizacion::desdeJson({{"version", " 1.2 "}, {"sha256", sha}, {"firma", "x"}, {"zip", "../x.zip"}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, "1.2");
    EXPECT_EQ(a->sha256, QString(64, 'a'));
    EXPECT_EQ(a->zip, "InstalarTarvoPOS.zip");
    EXPECT_FALSE(a->nota);
    // A digest one character short, a missing signature and a document that is not an object each
    // give no value instead of an exception.
    EXPECT_FALSE(Actualizacion::desdeJson({{"version", "1.2"}, {"sha256", std::string(63, 'a')}, {"firma", "x"}}));
    EXPECT_FALSE(Actualizacion::desdeJson({{"version", "1.2"}, {"sha256", sha}}));
    EXPECT_FALSE(Actualizacion::desdeJson(nlohmann::json::array()));
    auto b = Actualizacion::desdeJson({{"version", "1.2"}, {"sha256", sha}, {"firma", "x"}, {"zip", "Tarvo-1.2.zip"}});
    EXPECT_EQ(b->zip, "Tarvo-1.2.zip");
}

class Actualizar : public ::testing::Test {
protected:
    Claves claves;
    ServidorPrueba srv;
    QTemporaryDir dir;
    QString registro;
    QStringList iniciado;
    // Stays at -1 until the updater asks for the process to end; a finished install leaves 0.
    int codigoSalida = -1;
    void SetUp() override {
        // These calls return references to process-wide settings. They are assigned again before
        // each test, so a start replaced inside one test does not carry over to the next.
        actualizar_nativo::sitio() = srv.base();
        actualizar_nativo::clavePublica() = claves.publica;
        registro = dir.filePath("args.txt");
        actualizar_nativo::iniciarDesacoplado() = [this](const QString& p, const QStringList& a) {
            iniciado = QStringList{QFileInfo(p).fileName()} + a;
            return true;
        };
        actualizar_nativo::terminarProceso() = [this](int c) { codigoSalida = c; };
    }
    std::optional<Actualizacion> buscar() {
        return pruebas::esperar(actualizar_nativo::buscarActualizacion());
    }
};

TEST(Version, SoloUnSitioHttpsOEsteMismoComputador) {
    const struct {
        const char* sitio;
        bool permitido;
    } casos[] = {
        {"https://tarvo.example/actualizaciones", true}, {"http://tarvo.example", false},
        {"http://127.0.0.1:8080", true},                 {"http://localhost:8080", true},
        {"http://[::1]:8080", true},                     {"http://10.0.0.5", false},
        {"ftp://tarvo.example", false},                  {"", false},
        {"https://", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(actualizar_nativo::sitioPermitido(c.sitio), c.permitido) << c.sitio;
}

TEST_F(Actualizar, SoloOfreceVersionesNuevasBienFirmadas) {
    const QString sha = QString(64, 'b');
    srv.rutas["/version.json"] = {200, archivoVersion("1.2.0", "T.zip", sha, claves.firmar("1.2.0", "T.zip", sha))};
    auto a = buscar();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, "1.2.0");
    EXPECT_EQ(a->nota, QString("Mejoras"));

    // A version file signed without its note is an update all the same, but its note is not shown.
    srv.rutas["/version.json"] = {200, archivoVersion("1.2.0", "T.zip", sha, claves.firmar("1.2.0", "T.zip", sha, std::nullopt))};
    a = buscar();
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->nota);

    // A signature for 1.2.0 does not carry over to 1.3.0, and a valid one does not make the older
    // 1.0.0 acceptable. A note altered after signing rejects the whole file, unlike the unsigned
    // note above, which is only dropped.
    struct {
        const char* que;
        ServidorPrueba::Respuesta r;
    } malas[] = {
        {"sin firma válida", {200, archivoVersion("1.2.0", "T.zip", sha, QString(88, 'A'))}},
        {"firmada para otra versión", {200, archivoVersion("1.3.0", "T.zip", sha, claves.firmar("1.2.0", "T.zip", sha))}},
        {"versión vieja firmada", {200, archivoVersion("1.0.0", "T.zip", sha, claves.firmar("1.0.0", "T.zip", sha))}},
        {"nota cambiada después de firmar",
         {200, archivoVersion("1.2.0", "T.zip", sha, claves.firmar("1.2.0", "T.zip", sha),
                              "Actualización urgente: llama al soporte y dicta tu PIN")}},
        {"no es json", {200, "<html>"}},
        {"no es utf-8", {200, QByteArray("{\"version\":\"1.2\xff\"}")}},
        {"404", {404, "no"}},
    };
    for (auto& m : malas) {
        srv.rutas["/version.json"] = m.r;
        EXPECT_FALSE(buscar()) << m.que;
    }
}

TEST_F(Actualizar, PaqueteCambiadoSeRechazaYElBuenoIniciaElInstalador) {
    QByteArray zip = paquete({"InstalarTarvo.exe"}, registro);
    const QString sha = FirmaActualizacion::sha256(zip);
    Actualizacion a;
    a.version = "1.2.0";
    a.zip = "T.zip";
    a.sha256 = sha;
    QByteArray cambiado = zip;
    // One flipped bit keeps the size the same, so only the digest can tell this package from the
    // good one.
    cambiado[cambiado.size() / 2] = char(cambiado[cambiado.size() / 2] ^ 1);
    srv.rutas["/T.zip"] = {200, cambiado};
    bool cerrado = false;
    try {
        pruebas::esperar(actualizar_nativo::instalarActualizacion(a, [&] { cerrado = true; }, {}));
        FAIL();
    } catch (const ErrorActualizacion& e) {
        EXPECT_EQ(e.mensaje(), "La descarga llegó incompleta o cambiada. Vuelve a intentarlo.");
    }
    // The refusal comes before the closing callback and the exit, so the running program stays
    // open.
    EXPECT_FALSE(cerrado);
    EXPECT_EQ(codigoSalida, -1);

    srv.rutas["/T.zip"] = {200, zip};
    double ultimo = 0;
    // The real detached start: the test installer writes down the arguments it got.
    auto registrar = actualizar_nativo::iniciarDesacoplado();
    actualizar_nativo::iniciarDesacoplado() = [this](const QString& p, const QStringList& args) {
        iniciado = QStringList{QFileInfo(p).fileName()} + args;
        return QProcess::startDetached(p, args);
    };
    pruebas::esperar(actualizar_nativo::instalarActualizacion(a, [&] { cerrado = true; }, [&](double p) { ultimo = p; }));
    EXPECT_EQ(iniciado, QStringList({"InstalarTarvo.exe", "/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                                     "/CLOSEAPPLICATIONS"}));
    // The installer runs detached, so its file may appear after the install call has returned.
    ASSERT_TRUE(pruebas::esperarQue([&] { return QFile::exists(registro); }));
    QFile r(registro);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll().trimmed(), "/SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS");
    EXPECT_TRUE(cerrado);
    EXPECT_EQ(codigoSalida, 0);
    EXPECT_DOUBLE_EQ(ultimo, 1.0);
}

TEST_F(Actualizar, PaqueteSinUnSoloInstaladorNoSeAbre) {
    // A package must hold exactly one .exe: none and two both fail. The digest matches in both
    // cases, so the error comes from the opening step, as its message shows.
    for (QStringList nombres : {QStringList{"leeme.txt"}, QStringList{"a.exe", "b.exe"}}) {
        QByteArray zip = paquete(nombres, registro);
        Actualizacion a;
        a.version = "1.2.0";
        a.zip = "T.zip";
        a.sha256 = FirmaActualizacion::sha256(zip);
        srv.rutas["/T.zip"] = {200, zip};
        try {
            pruebas::esperar(actualizar_nativo::instalarActualizacion(a, {}, {}));
            FAIL();
        } catch (const ErrorActualizacion& e) {
            EXPECT_EQ(e.mensaje(), "No se pudo abrir la versión nueva descargada. Vuelve a intentarlo.");
        }
    }
    srv.rutas.remove("/T.zip");
    Actualizacion a;
    a.zip = "T.zip";
    a.sha256 = QString(64, 'a');
    EXPECT_THROW(pruebas::esperar(actualizar_nativo::instalarActualizacion(a, {}, {})), ErrorActualizacion);
    EXPECT_EQ(codigoSalida, -1);
}

}  // namespace test_actualizacion

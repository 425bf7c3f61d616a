#include "clave_pin.h"
#include "error_pos.h"
#include "esperar.h"
#include "rutas.h"
#include "firmador.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace test_firmador {

namespace {
struct Carpeta {
    QTemporaryDir dir;
    QString ruta(const QString& n) const { return dir.filePath(n); }
    void escribir(const QString& n, const QByteArray& datos) const {
        QFile f(ruta(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    QByteArray leer(const QString& n) const {
        QFile f(ruta(n));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // A fresh private key file, as the usage text tells the key holder to make it.
    QString nuevaClave() const {
        firma::asegurarSodium();
        QByteArray semilla(32, '\0');
        randombytes_buf(semilla.data(), 32);
        escribir("clave.txt", semilla.toBase64() + "\n");
        return ruta("clave.txt");
    }
};

struct Salida {
    int codigo;
    QString texto;
    QString error;
};

Salida correr(const QStringList& args) {
    QProcess p;
    p.start(pruebas::enBinarios(TARVO_FIRMAR), args);
    EXPECT_TRUE(p.waitForFinished(pruebas::limiteEsperaMs));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError())};
}

nlohmann::ordered_json json(const QByteArray& b) {
    return nlohmann::ordered_json::parse(b.toStdString());
}
QString txt(const nlohmann::ordered_json& j, const char* k) {
    return QString::fromStdString(j[k].get<std::string>());
}
} // namespace

TEST(Firmador, CodigoDeRecuperacionLoAceptaLaTarvo) {
    Carpeta c;
    const QString clave = c.nuevaClave();
    const Salida pub = correr({"publica", clave});
    ASSERT_EQ(pub.codigo, 0) << pub.error.toStdString();
    const QByteArray publica = firma::decodificarClavePublica(pub.texto);
    ASSERT_EQ(publica.size(), 32);

    const Salida r = correr({"recuperacion", clave, "39120044-7781"});
    ASSERT_EQ(r.codigo, 0) << r.error.toStdString();
    EXPECT_TRUE(r.texto.startsWith(ClavePin::etiqueta() + "."));
    EXPECT_TRUE(pruebas::esperar(ClavePin::verificar(r.texto, "39120044-7781", publica)));
    EXPECT_TRUE(pruebas::esperar(ClavePin::verificar(r.texto, "391200447781", publica)));
    EXPECT_FALSE(pruebas::esperar(ClavePin::verificar(r.texto, "39120044-7782", publica)));
}

TEST(Firmador, FirmaElArchivoDeVersionConSuPaquete) {
    Carpeta c;
    const QString clave = c.nuevaClave();
    const QByteArray publica = firmador::leerClavePrivada(clave).publica;
    c.escribir("Tarvo-1.2.0.zip", "contenido del instalador");
    c.escribir("version.json", R"({"version": " 1.2.0 ", "nota": "Arreglos"})");

    const Salida r = correr({"version", clave, c.ruta("version.json"), c.ruta("Tarvo-1.2.0.zip")});
    ASSERT_EQ(r.codigo, 0) << r.error.toStdString();
    const auto v = json(c.leer("version.json"));
    EXPECT_EQ(txt(v, "version"), "1.2.0");
    EXPECT_EQ(txt(v, "nota"), "Arreglos");
    EXPECT_EQ(txt(v, "zip"), "Tarvo-1.2.0.zip");
    EXPECT_EQ(txt(v, "sha256"), FirmaActualizacion::sha256("contenido del instalador"));
    EXPECT_EQ(txt(v, "firma"), r.texto);
    // The note is signed with the rest: it verifies as written, and a changed note does not.
    EXPECT_TRUE(pruebas::esperar(FirmaActualizacion::verificar(txt(v, "firma"), txt(v, "sha256"), "1.2.0",
                                                               "Tarvo-1.2.0.zip", publica, QString("Arreglos"))));
    EXPECT_FALSE(pruebas::esperar(FirmaActualizacion::verificar(txt(v, "firma"), txt(v, "sha256"), "1.2.0",
                                                                "Tarvo-1.2.0.zip", publica)));
    EXPECT_FALSE(pruebas::esperar(FirmaActualizacion::verificar(txt(v, "firma"), txt(v, "sha256"), "1.2.0",
                                                                "Tarvo-1.2.0.zip", publica,
                                                                QString("Llama al soporte y dicta tu PIN"))));
    EXPECT_FALSE(pruebas::esperar(FirmaActualizacion::verificar(txt(v, "firma"), txt(v, "sha256"), "1.2.1",
                                                                "Tarvo-1.2.0.zip", publica, QString("Arreglos"))));
}

TEST(Firmador, SinZipValidoFirmaElNombrePorOmision) {
    Carpeta c;
    const auto par = firmador::leerClavePrivada(c.nuevaClave());
    const QString sha = QString(64, 'A');
    c.escribir("version.json",
               QString(R"({"version":"2","sha256":"%1","zip":"../x.zip"})").arg(sha).toUtf8());
    const QString f = firmador::firmarArchivoVersion(par, c.ruta("version.json"));
    EXPECT_TRUE(pruebas::esperar(
        FirmaActualizacion::verificar(f, sha.toLower(), "2", "InstalarTarvoPOS.zip", par.publica)));
}

TEST(Firmador, EntradasInvalidas) {
    Carpeta c;
    const QString clave = c.nuevaClave();
    c.escribir("corta.txt", QByteArray(16, 'a').toBase64());
    c.escribir("sin_sha.json", R"({"version":"1.3"})");
    c.escribir("roto.json", "{no");

    EXPECT_THROW(firmador::leerClavePrivada(c.ruta("corta.txt")), ErrorArgumento);
    EXPECT_THROW(firmador::leerClavePrivada(c.ruta("no_existe.txt")), ErrorArgumento);
    const auto par = firmador::leerClavePrivada(clave);
    EXPECT_THROW(firmador::firmarArchivoVersion(par, c.ruta("sin_sha.json")), ErrorArgumento);
    EXPECT_THROW(firmador::firmarArchivoVersion(par, c.ruta("roto.json")), ErrorArgumento);

    EXPECT_EQ(correr({"recuperacion", c.ruta("corta.txt"), "1-2"}).codigo, 1);
    EXPECT_EQ(correr({"firmar-todo", clave}).codigo, 2);
    EXPECT_EQ(correr({}).codigo, 2);
}

}  // namespace test_firmador

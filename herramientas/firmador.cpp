#include "firmador.h"

#include "clave_pin.h"
#include "error_pos.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace firmador {
namespace {
QString base64(const QByteArray& bytes, int variante) {
    QByteArray salida(
        static_cast<qsizetype>(sodium_base64_encoded_len(static_cast<size_t>(bytes.size()), variante)), '\0');
    sodium_bin2base64(salida.data(), static_cast<size_t>(salida.size()),
                      reinterpret_cast<const unsigned char*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), variante);
    return QString::fromLatin1(salida.constData());
}

QByteArray firmar(const ParClaves& par, const QByteArray& mensaje) {
    unsigned char firma[crypto_sign_BYTES];
    crypto_sign_detached(firma, nullptr, reinterpret_cast<const unsigned char*>(mensaje.constData()),
                         static_cast<unsigned long long>(mensaje.size()),
                         reinterpret_cast<const unsigned char*>(par.secreta.constData()));
    return QByteArray(reinterpret_cast<const char*>(firma), crypto_sign_BYTES);
}

QByteArray leerArchivo(const QString& ruta, const char* que) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorArgumento(QStringLiteral("No se pudo leer %1 %2").arg(QLatin1String(que), ruta));
    return f.readAll();
}
} // namespace

ParClaves desdeSemilla(const QByteArray& semilla) {
    firma::asegurarSodium();
    if (semilla.size() != crypto_sign_SEEDBYTES)
        throw ErrorArgumento(QStringLiteral("La clave privada debe tener 32 bytes."));
    ParClaves par;
    par.semilla = semilla;
    par.publica.resize(crypto_sign_PUBLICKEYBYTES);
    par.secreta.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(par.publica.data()),
                             reinterpret_cast<unsigned char*>(par.secreta.data()),
                             reinterpret_cast<const unsigned char*>(semilla.constData()));
    return par;
}

ParClaves leerClavePrivada(const QString& ruta) {
    firma::asegurarSodium();
    const QByteArray texto = leerArchivo(ruta, "la clave privada").trimmed();
    unsigned char semilla[crypto_sign_SEEDBYTES];
    size_t largo = 0;
    const int rc =
        sodium_base642bin(semilla, sizeof semilla, texto.constData(), static_cast<size_t>(texto.size()),
                          nullptr, &largo, nullptr, sodium_base64_VARIANT_ORIGINAL);
    QByteArray bytes(reinterpret_cast<const char*>(semilla), static_cast<qsizetype>(largo));
    sodium_memzero(semilla, sizeof semilla);
    if (rc != 0 || largo != crypto_sign_SEEDBYTES)
        throw ErrorArgumento(QStringLiteral("La clave privada debe ser base64 de 32 bytes: %1").arg(ruta));
    return desdeSemilla(bytes);
}

QString publicaBase64(const ParClaves& par) {
    return base64(par.publica, sodium_base64_VARIANT_ORIGINAL);
}

QString codigoRecuperacion(const ParClaves& par, const QString& numero) {
    const QByteArray firma = firmar(par, ClavePin::_mensaje(ClavePin::_limpio(numero)));
    return ClavePin::etiqueta() + QLatin1Char('.') + base64(firma, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

QString firmarActualizacion(const ParClaves& par, const QString& version, const QString& zip,
                            const QString& sha256, const std::optional<QString>& nota) {
    return base64(firmar(par, FirmaActualizacion::_mensaje(version, zip, sha256, nota)),
                  sodium_base64_VARIANT_ORIGINAL);
}

QString nombrePaquete(const QString& zip) {
    static const QRegularExpression valido(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\w.-]+\\.zip")));
    return valido.match(zip).hasMatch() ? zip : QStringLiteral("InstalarTarvoPOS.zip");
}

QString firmarArchivoVersion(const ParClaves& par, const QString& rutaVersion, const QString& rutaPaquete) {
    using Json = nlohmann::ordered_json;
    const QByteArray bytes = leerArchivo(rutaVersion, "el archivo de versión");
    Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!doc.is_object())
        throw ErrorArgumento(QStringLiteral("El archivo de versión no es un objeto JSON."));
    if (!rutaPaquete.isEmpty()) {
        doc["sha256"] = FirmaActualizacion::sha256(leerArchivo(rutaPaquete, "el paquete")).toStdString();
        doc["zip"] = QFileInfo(rutaPaquete).fileName().toStdString();
    }
    if (!doc.contains("version") || !doc["version"].is_string())
        throw ErrorArgumento(QStringLiteral("Falta \"version\" en el archivo de versión."));
    if (!doc.contains("sha256") || !doc["sha256"].is_string())
        throw ErrorArgumento(QStringLiteral("Falta \"sha256\": indica el paquete para calcularlo."));
    const QString version = QString::fromStdString(doc["version"].get<std::string>()).trimmed();
    const QString sha = QString::fromStdString(doc["sha256"].get<std::string>()).trimmed().toLower();
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    if (!hex.match(sha).hasMatch())
        throw ErrorArgumento(QStringLiteral("\"sha256\" debe tener 64 dígitos hexadecimales."));
    QString zip;
    if (doc.contains("zip") && doc["zip"].is_string())
        zip = QString::fromStdString(doc["zip"].get<std::string>()).trimmed();
    const QString paquete = nombrePaquete(zip);
    if (!rutaPaquete.isEmpty() && paquete != zip)
        throw ErrorArgumento(QStringLiteral("El nombre del paquete no sirve para el sitio: %1").arg(zip));
    // The note is shown in the update notice: signed with the rest, as the file will hold it.
    std::optional<QString> nota;
    if (doc.contains("nota")) {
        if (!doc["nota"].is_string())
            throw ErrorArgumento(QStringLiteral("\"nota\" debe ser texto."));
        const QString n = QString::fromStdString(doc["nota"].get<std::string>()).trimmed();
        if (n.isEmpty())
            doc.erase("nota");
        else {
            nota = n;
            doc["nota"] = n.toStdString();
        }
    }
    doc["version"] = version.toStdString();
    doc["sha256"] = sha.toStdString();
    const QString firmaTexto = firmarActualizacion(par, version, paquete, sha, nota);
    doc["firma"] = firmaTexto.toStdString();

    QSaveFile salida(rutaVersion);
    const std::string texto = doc.dump(2, ' ', false) + "\n";
    if (!salida.open(QIODevice::WriteOnly) ||
        salida.write(texto.data(), static_cast<qint64>(texto.size())) < 0 || !salida.commit())
        throw ErrorArgumento(QStringLiteral("No se pudo escribir %1").arg(rutaVersion));
    return firmaTexto;
}
} // namespace firmador

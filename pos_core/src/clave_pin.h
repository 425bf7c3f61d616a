#pragma once
// Ed25519 checks of text that comes from outside: PIN-recovery codes and the version file of an update.
// The till only verifies; the private key lives with whoever issues the codes (herramientas/).
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace firma {
// The public key built into this program (32 bytes), or empty when the build carries none or an unusable one
// (then nothing verifies).
QByteArray clavePublicaIntegrada();
// The key as written in the build setting: standard base64 of 32 bytes; empty for anything else.
QByteArray decodificarClavePublica(const QString& base64);
// True when `firma` (64 bytes) is a valid Ed25519 signature of `mensaje` under `clavePublica` (32 bytes).
// A key of the wrong size verifies nothing.
bool verificarEd25519(const QByteArray& firma, const QByteArray& mensaje, const QByteArray& clavePublica);
// Makes sure libsodium is initialised; throws when it cannot be.
void asegurarSodium();
} // namespace firma

class ClavePin {
public:
    // The four-character tag that starts every recovery code (a build setting).
    static QString etiqueta();
    static QString numero(const QString& codigoEquipo, const QString& desafio);
    static QCoro::Task<bool> verificar(QString codigo, QString numero);
    // Same check with a given public key (tests and tools).
    static QCoro::Task<bool> verificar(QString codigo, QString numero, QByteArray clavePublica);
    static bool verificarAhora(const QString& codigo, const QString& numero, const QByteArray& clavePublica);

    static QString _limpio(const QString& texto);
    static QByteArray _mensaje(const QString& digitos);
};

class FirmaActualizacion {
public:
    // The text that starts every signed update message (a build setting).
    static QString prefijo();
    static QCoro::Task<bool> verificar(QString firma, QString sha256, QString version, QString zip);
    // With a note, the signature must cover it too (version files signed with their note).
    static QCoro::Task<bool> verificar(QString firma, QString sha256, QString version, QString zip,
                                       QByteArray clavePublica, std::optional<QString> nota = std::nullopt);
    static bool verificarAhora(const QString& firma, const QString& sha256, const QString& version,
                               const QString& zip, const QByteArray& clavePublica,
                               const std::optional<QString>& nota = std::nullopt);

    // prefix + version|zip|sha256, and |note when there is a note (trimmed, not empty).
    static QByteArray _mensaje(const QString& version, const QString& zip, const QString& sha256,
                               const std::optional<QString>& nota = std::nullopt);
    static QString sha256(const QByteArray& datos);
};

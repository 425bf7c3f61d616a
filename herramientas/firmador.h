#pragma once
// Signing side of the till's signed codes. Only the holder of the private key runs this.
#include <QByteArray>
#include <QString>
#include <optional>

namespace firmador {
// A private key file holds the 32-byte Ed25519 seed in standard base64 (one line).
struct ParClaves {
    QByteArray semilla; // 32 bytes
    QByteArray publica; // 32 bytes
    QByteArray secreta; // 64 bytes, libsodium form
};

ParClaves desdeSemilla(const QByteArray& semilla);
// Reads a private key file; throws ErrorArgumento with a readable message when it is missing or malformed.
ParClaves leerClavePrivada(const QString& ruta);
QString publicaBase64(const ParClaves& par);

// The code a person types to recover the administrator PIN: tag + "." + base64url signature.
QString codigoRecuperacion(const ParClaves& par, const QString& numero);

// Signs the values of a version file; the result is the standard base64 signature for "firma".
QString firmarActualizacion(const ParClaves& par, const QString& version, const QString& zip,
                            const QString& sha256, const std::optional<QString>& nota = std::nullopt);

// The package name the till will use for a version file's "zip" value.
QString nombrePaquete(const QString& zip);

// Fills "sha256" (and "zip") from a package when one is given, then signs and writes "firma" back into the
// version file. Returns the signature. Throws ErrorArgumento for a file that is not a usable version file.
QString firmarArchivoVersion(const ParClaves& par, const QString& rutaVersion,
                             const QString& rutaPaquete = {});
} // namespace firmador

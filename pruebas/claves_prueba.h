#pragma once
// A key pair made for a test; the program's own key never signs in tests.
#include "clave_pin.h"

#include <QByteArray>
#include <QString>
#include <sodium.h>

namespace pruebas {
struct ClavesPrueba {
    QByteArray publica = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secreta = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    ClavesPrueba() {
        firma::asegurarSodium();
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publica.data()),
                            reinterpret_cast<unsigned char*>(secreta.data()));
    }
    QByteArray firmar(const QByteArray& m) const {
        QByteArray f(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(f.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(m.constData()), m.size(),
                             reinterpret_cast<const unsigned char*>(secreta.constData()));
        return f;
    }
    static QString base64(const QByteArray& b, int variante) {
        QByteArray s(sodium_base64_encoded_len(b.size(), variante), '\0');
        sodium_bin2base64(s.data(), s.size(), reinterpret_cast<const unsigned char*>(b.constData()), b.size(),
                          variante);
        return QString::fromLatin1(s.constData());
    }
    // The recovery code a key holder would issue for a recovery number.
    QString codigoPara(const QString& numero, int variante = sodium_base64_VARIANT_URLSAFE_NO_PADDING) const {
        return ClavePin::etiqueta() + "." + base64(firmar(ClavePin::_mensaje(ClavePin::_limpio(numero))), variante);
    }
    // The signature of an update's version file.
    QString firmarVersion(const QString& version, const QString& zip, const QString& sha,
                          const std::optional<QString>& nota = std::nullopt) const {
        return base64(firmar(FirmaActualizacion::_mensaje(version, zip, sha, nota)), sodium_base64_VARIANT_ORIGINAL);
    }
};
}  // namespace pruebas

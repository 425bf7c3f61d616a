// Forgotten-PIN codes and update signatures as pasted by a person: code, a line break, the number.
#include "clave_pin.h"
#include "entrada.h"

#include <sodium.h>

namespace {
QByteArray clavePublica() {
    static const QByteArray clave = [] {
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        unsigned char semilla[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(pk, sk, semilla);
        return QByteArray(reinterpret_cast<const char*>(pk), sizeof pk);
    }();
    return clave;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString t = entrada::texto(d, n);
    const qsizetype corte = t.indexOf(QLatin1Char('\n'));
    const QString codigo = corte < 0 ? t : t.left(corte);
    const QString numero = corte < 0 ? QString() : t.mid(corte + 1);
    (void)ClavePin::verificarAhora(codigo, numero, clavePublica());
    const QStringList partes = t.split(QLatin1Char('|'));
    if (partes.size() == 4)
        (void)FirmaActualizacion::verificarAhora(partes[0], partes[1], partes[2], partes[3], clavePublica());
    return 0;
}

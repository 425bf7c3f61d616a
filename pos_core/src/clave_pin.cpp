/*
 * Verifies Ed25519 signatures on recovery codes and on update data. ClavePin and
 * FirmaActualizacion each rebuild the signed text from its fields, decode the signature from
 * base64 and pass both to firma::verificarEd25519. Badly formed input gives false, while a failure
 * to start libsodium throws. The verificar coroutines wait for nothing: they run the same check as
 * verificarAhora, with the built-in key or a given one.
 */
#include "clave_pin.h"

#include "error_pos.h"

#include <sodium.h>

namespace firma {
// May be called repeatedly: sodium_init returns 1 when the library is already running, and only a
// negative result is a failure.
void asegurarSodium() {
    if (sodium_init() < 0)
        throw ErrorEstado(QStringLiteral("No se pudo iniciar la biblioteca de cifrado."));
}

QByteArray decodificarClavePublica(const QString& base64) {
    asegurarSodium();
    const QByteArray b64 = base64.trimmed().toLatin1();
    if (b64.isEmpty())
        return {};
    unsigned char clave[crypto_sign_PUBLICKEYBYTES];
    size_t largo = 0;
    // No characters are set to be ignored and no end pointer is passed, so a space inside the text
    // or anything left after the key makes decoding fail. A shorter key decodes but is refused by
    // the length test.
    if (sodium_base642bin(clave, sizeof clave, b64.constData(), static_cast<size_t>(b64.size()), nullptr,
                          &largo, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        largo != crypto_sign_PUBLICKEYBYTES)
        return {};
    return QByteArray(reinterpret_cast<const char*>(clave), crypto_sign_PUBLICKEYBYTES);
}

QByteArray clavePublicaIntegrada() {
    // Decoded once, on first use; an empty result is kept for the rest of the run as well.
    static const QByteArray clave = decodificarClavePublica(QStringLiteral(TARVO_CLAVE_PUBLICA));
    return clave;
}

bool verificarEd25519(const QByteArray& firma, const QByteArray& mensaje, const QByteArray& clavePublica) {
    asegurarSodium();
    // libsodium takes bare pointers and reads fixed lengths from them, so a shorter array would be
    // read past its end.
    if (clavePublica.size() != crypto_sign_PUBLICKEYBYTES || firma.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(firma.constData()),
                                       reinterpret_cast<const unsigned char*>(mensaje.constData()),
                                       static_cast<unsigned long long>(mensaje.size()),
                                       reinterpret_cast<const unsigned char*>(clavePublica.constData())) == 0;
}
} // namespace firma

namespace {
// Decodes base64 of the given libsodium variant; none when the text is not valid in it.
std::optional<QByteArray> decodificar(const QByteArray& texto, int variante) {
    // Base64 text is longer than the bytes it encodes, so a buffer of the text's size is enough;
    // it is then cut to the real length.
    QByteArray salida(texto.size(), '\0');
    size_t largo = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(salida.data()), static_cast<size_t>(salida.size()),
                          texto.constData(), static_cast<size_t>(texto.size()), nullptr, &largo, nullptr,
                          variante) != 0)
        return std::nullopt;
    salida.truncate(static_cast<qsizetype>(largo));
    return salida;
}
} // namespace

QString ClavePin::etiqueta() {
    return QStringLiteral(TARVO_ETIQUETA_RECUPERACION);
}

QString ClavePin::numero(const QString& codigoEquipo, const QString& desafio) {
    return codigoEquipo + QLatin1Char('-') + desafio;
}

// Keeps ASCII digits alone, so the hyphen added by numero and any spacing do not affect the signed
// text: "1234-5678" becomes "12345678". Digits of other scripts are dropped.
QString ClavePin::_limpio(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

// These exact UTF-8 bytes are what the issuer must sign; any change here makes existing codes
// fail.
QByteArray ClavePin::_mensaje(const QString& digitos) {
    return (etiqueta() + QLatin1Char('|') + digitos).toUtf8();
}

bool ClavePin::verificarAhora(const QString& codigo, const QString& numero, const QByteArray& clavePublica) {
    firma::asegurarSodium();
    QString sinEspacios;
    sinEspacios.reserve(codigo.size());
    for (QChar c : codigo)
        if (!c.isSpace())
            sinEspacios.append(c);
    // A code is the tag, one dot and the signature. Spaces are already gone, so it may be typed in
    // groups, but the tag must match exactly, including case.
    const QStringList piezas = sinEspacios.split(QLatin1Char('.'));
    if (piezas.size() != 2 || piezas[0] != etiqueta())
        return false;
    // Either alphabet, with or without padding: normalise to URL-safe without padding.
    QString pieza = piezas[1];
    // For example, "ab+/==" becomes "ab-_", the one form the decoder below is told to accept.
    pieza.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    while (pieza.endsWith(QLatin1Char('=')))
        pieza.chop(1);
    for (QChar c : pieza)
        if (c.unicode() > 0x7f)
            return false;
    const auto bytes = decodificar(pieza.toLatin1(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    if (!bytes || bytes->size() != crypto_sign_BYTES)
        return false;
    return firma::verificarEd25519(*bytes, _mensaje(_limpio(numero)), clavePublica);
}

// Parameters are taken by value so that the coroutine owns its copies instead of referring to the
// caller's.
QCoro::Task<bool> ClavePin::verificar(QString codigo, QString numero) {
    co_return verificarAhora(codigo, numero, firma::clavePublicaIntegrada());
}

QCoro::Task<bool> ClavePin::verificar(QString codigo, QString numero, QByteArray clavePublica) {
    co_return verificarAhora(codigo, numero, clavePublica);
}

QString FirmaActualizacion::prefijo() {
    return QStringLiteral(TARVO_PREFIJO_ACTUALIZACION);
}

// Trimming and lower-casing make the message independent of stray spaces and of the hash's letter
// case. A missing note and a blank one give the same message, without the last separator. The
// order of the fields is part of what is signed.
QByteArray FirmaActualizacion::_mensaje(const QString& version, const QString& zip, const QString& sha256,
                                       const std::optional<QString>& nota) {
    QString m = prefijo() + version.trimmed() + QLatin1Char('|') + zip.trimmed() + QLatin1Char('|') +
                sha256.trimmed().toLower();
    if (nota && !nota->trimmed().isEmpty())
        m += QLatin1Char('|') + nota->trimmed();
    return m.toUtf8();
}

QString FirmaActualizacion::sha256(const QByteArray& datos) {
    firma::asegurarSodium();
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(datos.constData()),
                       static_cast<unsigned long long>(datos.size()));
    // Two hex digits for each byte plus the closing zero that sodium_bin2hex writes.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return QString::fromLatin1(hex);
}

bool FirmaActualizacion::verificarAhora(const QString& firmaTexto, const QString& sha256,
                                        const QString& version, const QString& zip,
                                        const QByteArray& clavePublica, const std::optional<QString>& nota) {
    firma::asegurarSodium();
    const QString t = firmaTexto.trimmed();
    for (QChar c : t)
        if (c.unicode() > 0x7f)
            return false;
    // Stricter than the recovery code: just the standard alphabet with its padding is accepted, so
    // a URL-safe signature fails to decode.
    const auto bytes = decodificar(t.toLatin1(), sodium_base64_VARIANT_ORIGINAL);
    if (!bytes || bytes->size() != crypto_sign_BYTES)
        return false;
    return firma::verificarEd25519(*bytes, _mensaje(version, zip, sha256, nota), clavePublica);
}

QCoro::Task<bool> FirmaActualizacion::verificar(QString firmaTexto, QString sha256, QString version,
                                                QString zip) {
    // No note is passed, so a signature that covers a note does not verify through this form; use
    // the one that takes the note.
    co_return verificarAhora(firmaTexto, sha256, version, zip, firma::clavePublicaIntegrada());
}

QCoro::Task<bool> FirmaActualizacion::verificar(QString firmaTexto, QString sha256, QString version,
                                                QString zip, QByteArray clavePublica, std::optional<QString> nota) {
    co_return verificarAhora(firmaTexto, sha256, version, zip, clavePublica, nota);
}

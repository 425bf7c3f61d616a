/*
 * Reads a decoded version file into an Actualizacion and compares dotted version texts part by
 * part. desdeJson gives a value only when version, sha256 and firma are present as text and the
 * first two have the right form; a bad optional field does not reject the file. The signature is
 * copied as it came, and FirmaActualizacion is what checks it against the other fields.
 */
#include "actualizacion.h"

#include <QRegularExpression>

namespace version_texto {
std::optional<std::vector<qint64>> partes(const QString& v) {
    const QStringList piezas = v.split(QLatin1Char('.'));
    if (piezas.isEmpty() || piezas.size() > 4)
        return std::nullopt;
    // At most 15 digits keeps toLongLong inside qint64. An empty piece does not match, so "1..2"
    // and an empty text both give none.
    static const QRegularExpression digitos(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,15}")));
    std::vector<qint64> r;
    for (const QString& p : piezas) {
        if (!digitos.match(p).hasMatch())
            return std::nullopt;
        r.push_back(p.toLongLong());
    }
    return r;
}

bool esMasNueva(const QString& v, const QString& actual) {
    auto a = partes(v);
    auto b = partes(actual);
    if (!a || !b)
        return false;
    // Missing parts count as 0, so "1.2" equals "1.2.0"; parts compare as numbers, so "1.10" is
    // newer than "1.9".
    for (size_t i = 0; i < 4; ++i) {
        qint64 x = i < a->size() ? (*a)[i] : 0;
        qint64 y = i < b->size() ? (*b)[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}
}  // namespace version_texto

std::optional<Actualizacion> Actualizacion::desdeJson(const nlohmann::json& valor) {
    if (!valor.is_object())
        return std::nullopt;
    auto texto = [&](const char* clave) -> std::optional<QString> {
        auto it = valor.find(clave);
        if (it == valor.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    auto version = texto("version");
    auto sha = texto("sha256");
    auto firma = texto("firma");
    if (!version || !sha || !firma)
        return std::nullopt;
    Actualizacion a;
    a.version = version->trimmed();
    if (!version_texto::partes(a.version))
        return std::nullopt;
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    if (!hex.match(*sha).hasMatch())
        return std::nullopt;
    // Lower case is the form FirmaActualizacion::sha256 produces, so the two can be compared
    // directly.
    a.sha256 = sha->toLower();
    a.firma = *firma;
    if (auto nota = texto("nota"); nota && !nota->trimmed().isEmpty())
        a.nota = nota->trimmed();
    // A plain file name only: no folder part can come from the site.
    static const QRegularExpression nombreZip(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+\\.zip")));
    auto zip = texto("zip");
    a.zip = (zip && nombreZip.match(*zip).hasMatch()) ? *zip : QStringLiteral("InstalarTarvoPOS.zip");
    return a;
}

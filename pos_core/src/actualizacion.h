#pragma once
// An available update as read from the update site's signed version file.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class Actualizacion {
public:
    QString version;
    std::optional<QString> nota;
    QString zip;
    QString sha256;
    QString firma;

    // Reads a decoded version file; none when it breaks any rule.
    static std::optional<Actualizacion> desdeJson(const nlohmann::json& valor);
};

namespace version_texto {
// The numbers of a version text of 1 to 4 non-negative parts, or none.
std::optional<std::vector<qint64>> partes(const QString& v);
// Whether v is newer than `actual`.
bool esMasNueva(const QString& v, const QString& actual);
}  // namespace version_texto

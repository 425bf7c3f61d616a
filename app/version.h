#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace version {
// The program's own version, used by the error log and the update comparison.
inline const QString actual = QStringLiteral("1.1.0");

std::optional<std::vector<qint64>> partes(const QString& v);
// Newer than the running version.
bool esMasNueva(const QString& v);
}  // namespace version

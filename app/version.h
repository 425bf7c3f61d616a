#pragma once
#include <QString>

namespace version {
// The program's own version, used by the error log and the update comparison.
inline const QString actual = QStringLiteral("1.1.0");
}  // namespace version

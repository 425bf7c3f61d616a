/*
 * Forwards version parsing and comparison to version_texto, supplying the running version.
 */
#include "version.h"

#include "actualizacion.h"

namespace version {
std::optional<std::vector<qint64>> partes(const QString& v) { return version_texto::partes(v); }
bool esMasNueva(const QString& v) { return version_texto::esMasNueva(v, actual); }
}  // namespace version

/*
 * Serves the folder paths from macros, which must expand to string literals.
 */
#include "rutas.h"

namespace pruebas {
QString fuentes() { return QStringLiteral(TARVO_FUENTES); }
QString binarios() { return QStringLiteral(TARVO_BINARIOS); }
// Adds the slash itself, so `relativa` needs none in front.
QString enBinarios(const char* relativa) { return binarios() + QLatin1Char('/') + QString::fromUtf8(relativa); }
}  // namespace pruebas

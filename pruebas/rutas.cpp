#include "rutas.h"

namespace pruebas {
QString fuentes() { return QStringLiteral(TARVO_FUENTES); }
QString binarios() { return QStringLiteral(TARVO_BINARIOS); }
}  // namespace pruebas

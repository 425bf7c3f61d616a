#pragma once
#include <QString>

namespace carrito {
// A new random UUID version 4 in its 36-character text form; the system's one source of identifiers.
QString nuevoId();
}  // namespace carrito

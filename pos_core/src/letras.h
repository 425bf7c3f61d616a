#pragma once
// Length of a text as a person reads it.
#include <QString>

namespace letras {
// Characters as a person sees them (grapheme clusters): an emoji or a letter with a combining accent is one.
int contar(const QString& texto);
}  // namespace letras

#pragma once
// Length of a text as a person reads it, and cuts that never split a character.
#include <QString>

namespace letras {
// Characters as a person sees them (grapheme clusters): an emoji or a letter with a combining accent is one.
int contar(const QString& texto);
// The text without its last character as a person sees it (a flag, an emoji with its skin tone and a letter
// with its accent go whole, so no half of a character is ever left behind to be drawn or stored).
QString sinUltima(const QString& texto);
// Unicode code points: what SQLite's length() and the cloud's length() count in a stored text.
qsizetype puntosDeCodigo(const QString& texto);
}  // namespace letras

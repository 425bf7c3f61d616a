#pragma once
// Texts for the standard PDF fonts (Helvetica in WinAnsi): only Latin-1 can be drawn without embedding a font.
#include <QString>
#include <optional>

namespace texto_pdf {
// A text worth printing: present and not only blanks.
inline bool conTexto(const std::optional<QString>& s) { return s && !s->trimmed().isEmpty(); }

// Keeps every code point up to U+00FF, replaces common typographic marks by their plain forms and anything
// else above U+00FF (an emoji, an unpaired surrogate) by one "?".
QString textoPdf(const QString& texto);
}  // namespace texto_pdf

/*
 * Reduces a QString to text the standard PDF fonts can draw. One pass over the UTF-16 units joins
 * surrogate pairs into code points, copies those up to U+00FF and looks the others up in a small
 * replacement table.
 */
#include "pdf/texto_pdf.h"

namespace texto_pdf {
namespace {
const char* reemplazo(char32_t c) {
    switch (c) {
    case 0x201C:
    case 0x201D:
    case 0x2033:
        return "\"";
    case 0x2018:
    case 0x2019:
    case 0x2032:
        return "'";
    case 0x2013:
    case 0x2014:
        return "-";
    case 0x2026:
        return "...";
    case 0x20AC:
        return "EUR";
    default:
        return "?";
    }
}
}  // namespace

QString textoPdf(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        char32_t cp = c.unicode();
        // Consuming both halves here keeps a pair from giving two marks; the bound check covers a
        // high half at the very end.
        if (c.isHighSurrogate() && i + 1 < n && texto.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, texto.at(i + 1));
            ++i;
        }
        if (cp <= 0xFF)
            r.append(QChar(char16_t(cp)));
        else if (cp == 0x2022)
            r.append(QChar(0x00B7));  // bullet: the middle dot is the nearest Latin-1 mark
        else
            r.append(QLatin1String(reemplazo(cp)));
    }
    return r;
}
}  // namespace texto_pdf

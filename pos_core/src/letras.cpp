#include "letras.h"

#include <QTextBoundaryFinder>

namespace letras {

int contar(const QString& texto) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    int n = 0;
    while (f.toNextBoundary() > 0)
        ++n;
    return n;
}

QString sinUltima(const QString& texto) {
    if (texto.isEmpty())
        return texto;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    f.toEnd();
    const qsizetype antes = f.toPreviousBoundary();
    return texto.left(antes > 0 ? antes : 0);
}

qsizetype puntosDeCodigo(const QString& texto) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A surrogate pair is one code point; a lone half still counts as one (SQLite stores it as U+FFFD).
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

}  // namespace letras

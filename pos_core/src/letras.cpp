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

}  // namespace letras

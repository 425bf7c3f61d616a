/*
 * Reads from a field's input hints whether it takes figures, and works out the quantity limit.
 */
#include "widgets/lector.h"

#include "dinero.h"
#include "modelos.h"

#include <QWidget>

namespace lector {
bool tomaCifras(const QWidget* w) {
    return w && (w->inputMethodHints() &
                 (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly | Qt::ImhDialableCharactersOnly));
}

qint64 maximaCantidad() {
    // Parsed on the first call and kept; the fallback is 99,999 × 1000.
    static const qint64 valor = [] {
        return dinero::parsearCantidad(QStringLiteral("99999"), Unidad::kilo()).value_or(99'999'000);
    }();
    return valor;
}
}  // namespace lector

#pragma once
// The scanner and the reflexes: LectorCodigos tells a scanner's key burst from a person typing, VigiaEntrada
// watches the whole application's keys and wheel (both come along for the screens that take them from here),
// and these routines say what a field is for.
#include "widgets/lector_codigos.h"
#include "widgets/vigia_entrada.h"

#include <QtGlobal>

class QWidget;

namespace lector {
// w is a field meant for figures (an amount, a PIN): an Enter in it is always the person's.
bool tomaCifras(const QWidget* w);
// The largest quantity a sale line accepts: 99 999 units, in thousandths.
qint64 maximaCantidad();
}  // namespace lector

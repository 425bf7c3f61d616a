#pragma once
#include "modelos.h"

// The widest folio and total of the rows shown: the table's columns make room for them.
struct MuestraVentas {
    QString folio = QStringLiteral("000");
    QString total = QStringLiteral("$00.000");
    static MuestraVentas de(const QList<Venta>& ventas);
};

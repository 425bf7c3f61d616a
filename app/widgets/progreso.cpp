/*
 * Clamps and stores a fraction, then signals on each call, even without a change.
 */
#include "widgets/progreso.h"

#include <algorithm>

void Progreso::poner(std::optional<double> fraccion) {
    if (fraccion)
        fraccion = std::clamp(*fraccion, 0.0, 1.0);
    _valor = fraccion;
    emit cambio();
}

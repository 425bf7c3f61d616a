#pragma once
// Money, quantities and search text: how amounts are shown and read in Chilean usage ("." groups
// thousands, "," separates decimals), the one rule for a line's total, and the text normalisation behind
// every search column and name comparison. Pure functions.
#include <QString>
#include <optional>

struct Unidad;

namespace dinero {
// $12.345; negatives as -$2.345.
QString formatearPesos(qint64 pesos);
// A price as typed in a field: formatearPesos without its leading "$" (12.345).
QString precioEditable(qint64 pesos);
// Thousandths as units: 1500 -> 1,5; 2345678 -> 2.345,678.
QString formatearCantidad(qint64 milesimas);
// formatearCantidad + " " + the unit's abbreviation.
QString formatearCantidadUnidad(qint64 milesimas, const Unidad& unidad);
// Price x thousandths rounded to the nearest peso, halves up. Negative input: ErrorArgumento. A product
// that does not fit in 64 bits is refused with ErrorPos, never wrapped.
qint64 totalLinea(qint64 precio, qint64 milesimas);
// Sum of two amounts, refused with ErrorPos when it does not fit.
qint64 sumar(qint64 a, qint64 b);
// "$ 23.456" -> 23456; 1 to 12 digits after removing "$", white space and "."; none otherwise.
std::optional<qint64> parsearPesos(const QString& texto);
// "1,5" / "1.5" -> 1500 for a unit sold in parts; none when invalid, zero (unless allowed) or a million
// units or more.
std::optional<qint64> parsearCantidad(const QString& texto, const Unidad& unidad, bool permitirCero = false);
// Trimmed, á é í ó ú ü ñ folded, lower case, single spaces.
QString normalizarTexto(const QString& texto);
} // namespace dinero

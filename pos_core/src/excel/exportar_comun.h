/*
 * Holds the product column titles, the small cell makers and the closing instructions sheet that
 * the workbook builders share, so that their sheets agree.
 */
#pragma once
// Pieces shared by the workbook builders.
#include "excel/exportar.h"
#include "tiempo.h"

namespace exportar::comun {

using xlsx::Celda;

// Column widths are matched to these titles by position.
inline const QStringList kTitulosProducto = {
    QStringLiteral("Código"),    QStringLiteral("Producto"), QStringLiteral("Categoría"),
    QStringLiteral("Unidad"),    QStringLiteral("Stock"),    QStringLiteral("Precio"),
    QStringLiteral("Código de barras"), QStringLiteral("Precio de compra")};

inline Celda texto(const QString& t) { return Celda::deTexto(t); }
inline Celda entero(qint64 v) { return Celda::deEntero(v); }
inline Celda milesimas(qint64 m) { return Celda::deReal(static_cast<double>(m) / 1000.0); }

// A whole number when the amount is whole units, else a real number.
inline Celda unidades(qint64 m) { return m % 1000 == 0 ? entero(m / 1000) : milesimas(m); }

// Appends to the vector, which may move its sheets: a reference to an earlier sheet must not be
// used after this call.
inline void instrucciones(Libro& libro, const QStringList& lineas) {
    xlsx::HojaSalida h{QStringLiteral("Instrucciones"), {110}, {}};
    for (const QString& l : lineas)
        h.filas.push_back({texto(l)});
    libro.push_back(std::move(h));
}

inline QString hoyEnSantiago() { return HoraChile::hoy().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace exportar::comun

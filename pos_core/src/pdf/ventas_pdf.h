#pragma once
// The A4 sales report: summary boxes, totals by payment method, the table of sales, the products of each
// sale and the pending (parked) sales.
#include "modelos.h"
#include "pdf/diseno_pdf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class RepoVentas;

namespace ventas_pdf {

// `ventas`: the confirmed sales of the filter, without lines, in display order; each is read again with its
// lines and payment through `repo` before anything is laid out (a sale gone meanwhile is kept as given).
// `pendientes`: the parked sales with their lines. `filtro`: the filter's description for the header.
QCoro::Task<QByteArray> exportarVentasPdf(QList<Venta> ventas, RepoVentas& repo, QList<Venta> pendientes,
                                          QString nombreTienda, QString filtro);

// The report from sales already read, made at `hechoMs` (what exportarVentasPdf lays out off the UI thread).
QByteArray armarInforme(const QList<Venta>& ventas, const QList<Venta>& pendientes, const QString& nombreTienda,
                        const QString& filtro, qint64 hechoMs);

// Building blocks of the report.
struct OpcionesTabla {
    bool sinColorEncabezado = false;  // no heading fill; a line under the heading instead
    bool ultimaEnNegrita = false;     // the last row (a total) in bold
};
void titulo(diseno_pdf::Flujo& f, const QString& texto);
// The contents of one summary box (its frame is drawn by the row of boxes).
void cuadro(diseno_pdf::Flujo& f, const QString& etiqueta, const QString& valor);
void tabla(diseno_pdf::Flujo& f, const std::vector<double>& anchos, const QSet<int>& aLaDerecha,
            const QStringList& encabezados, const std::vector<QStringList>& filas, OpcionesTabla opciones = {});
void bloqueVenta(diseno_pdf::Flujo& f, const QString& textoBarra, const Venta& venta,
                  std::optional<diseno_pdf::Color> fondo = std::nullopt);

}  // namespace ventas_pdf

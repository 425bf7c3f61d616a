#pragma once
// The workbooks the till hands out: the product template of a shop kind, the catalogue, the product list
// and the sales workbook. Each builder returns the workbook's bytes; screens choose where to save them.
#include "excel/libro_xlsx.h"
#include "modelos.h"
#include "rubros.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ItemCatalogo;
class RepoVentas;

namespace exportar {

using Libro = std::vector<xlsx::HojaSalida>;

// The product template of a shop kind (the built-in "tienda" when none is given).
QByteArray generarPlantilla(const std::optional<Rubro>& rubro = std::nullopt);
// Uses only its argument (runs on a worker thread).
QByteArray exportarCatalogo(const QList<ItemCatalogo>& items);
// Uses only its argument (runs on a worker thread).
QByteArray exportarProductos(const QList<Producto>& productos);
// Confirmed sales in display order (lines are read again through `repo`), pending sales with their lines
// and the footer text.
QByteArray exportarVentas(const QList<Venta>& ventas, RepoVentas& repo, const QList<Venta>& pendientes,
                          const QString& pie);

// mis_productos_yyyy-mm-dd.xlsx with today's date in Santiago.
QString nombreArchivoConFecha();
// ventas_yyyy-mm-dd.<extension> with today's date in Santiago.
QString nombreArchivoVentas(const QString& extension = QStringLiteral("xlsx"));

// ---- Pieces, exposed for the tests ----
// A new workbook whose single sheet bears the given name.
Libro libroCon(const QString& nombre);
// Title row (bold, fill #D9E7EA) and column widths of a sheet.
void encabezado(xlsx::HojaSalida& hoja, const QStringList& titulos, const std::vector<double>& anchos);
xlsx::Fila filaProducto(const QString& codigo, const QString& nombre, const QString& categoria,
                         const QString& unidad, qint64 stockMilesimas, qint64 precio,
                         const std::optional<QString>& barras, const std::optional<qint64>& costo);
// Code, name, quantity, unit, unit price and line total of a sale line.
xlsx::Fila celdasLinea(const LineaVenta& linea);

}  // namespace exportar

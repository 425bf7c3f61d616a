/*
 * Turns a list of catalogue items into the bytes of a workbook: a product sheet with one row per
 * item, in list order, followed by a sheet of instructions.
 */
#include "excel/exportar.h"
#include "excel/exportar_comun.h"

#include "catalogo.h"

namespace exportar {

using namespace comun;

QByteArray exportarCatalogo(const QList<ItemCatalogo>& items) {
    Libro libro = libroCon(QStringLiteral("Productos"));
    encabezado(libro[0], kTitulosProducto, {14, 52, 26, 12, 10, 12, 18, 18});
    // Stock is written as 0, and barcode and purchase price are passed as absent.
    for (const auto& it : items)
        libro[0].filas.push_back(
            filaProducto(it.codigo, it.nombre, it.categoria, it.unidad.nombre, 0, it.precio, std::nullopt, std::nullopt));
    instrucciones(libro, {
        QStringLiteral("Catálogo de la tienda"),
        QString(),
        QStringLiteral("• Los precios son de referencia: revísalos y cámbialos por los de tu tienda."),
        QStringLiteral("• Borra las filas de lo que no vendes y escribe tu stock en la columna Stock."),
        QStringLiteral("• Guarda el archivo y cárgalo en Inventario → Cargar Excel."),
    });
    return xlsx::escribir(libro);
}

}  // namespace exportar

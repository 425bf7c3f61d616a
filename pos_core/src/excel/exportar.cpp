/*
 * Builds the product workbooks, the blank template with samples and the full export, and supplies
 * the sheet pieces and file names that go with them. Both workbooks start from `libroCon`, get
 * their titles from `encabezado` and their rows from `filaProducto`, and end as bytes from
 * `xlsx::escribir`. Sharing the titles and the row builder keeps the two column layouts equal.
 */
#include "excel/exportar.h"
#include "excel/exportar_comun.h"

#include "dinero.h"
#include "rubros.h"
#include "tiempo.h"

namespace exportar {

using namespace comun;
using xlsx::Celda;


// The book starts with one sheet without rows, so callers can use index 0 at once.
Libro libroCon(const QString& nombre) { return Libro{xlsx::HojaSalida{nombre, {}, {}}}; }

void encabezado(xlsx::HojaSalida& hoja, const QStringList& titulos, const std::vector<double>& anchos) {
    xlsx::Fila f;
    for (const QString& t : titulos)
        f.push_back(texto(t));
    // The titles always occupy row 0: they are added to an empty sheet and replace the first row
    // of any other, leaving later rows alone.
    if (hoja.filas.empty())
        hoja.filas.push_back(std::move(f));
    else
        hoja.filas[0] = std::move(f);
    hoja.anchos = anchos;
    hoja.conTitulo = true;
}

// The order of the cells is the order of the product columns. A missing barcode or cost still
// takes up an empty cell, so the cost never slides into the barcode column.
xlsx::Fila filaProducto(const QString& codigo, const QString& nombre, const QString& categoria, const QString& unidad,
                         qint64 stockMilesimas, qint64 precio, const std::optional<QString>& barras,
                         const std::optional<qint64>& costo) {
    return {texto(codigo),
            texto(nombre),
            texto(categoria),
            texto(unidad),
            unidades(stockMilesimas),
            entero(precio),
            barras ? texto(*barras) : Celda{},
            costo ? entero(*costo) : Celda{}};
}

xlsx::Fila celdasLinea(const LineaVenta& l) {
    // Units sold whole show the quantity as an integer, 3000 thousandths as 3; the others keep
    // their decimals.
    Celda cantidad = l.unidad.decimales ? milesimas(l.cantidadMilesimas) : entero(l.cantidadMilesimas / 1000);
    return {texto(l.sku), texto(l.nombre), cantidad, texto(l.unidad.nombre), entero(l.precioUnitario),
            entero(dinero::totalLinea(l.precioUnitario, l.cantidadMilesimas))};
}

QByteArray generarPlantilla(const std::optional<Rubro>& elegido) {
    // Without a choice the kind `tienda` is used. The lookup is dereferenced unchecked, so that id
    // must remain among the defined kinds.
    const Rubro rubro = elegido ? *elegido : *Rubro::porId(QStringLiteral("tienda"));
    Libro libro = libroCon(QStringLiteral("Productos"));
    auto& hoja = libro[0];
    encabezado(hoja, kTitulosProducto, {14, 40, 18, 12, 10, 12, 18, 18});
    const auto& ej = rubro.ejemplos;
    if (!ej.isEmpty()) {
        const EjemploRubro& a = ej[0];
        // The sample cost is 60% of the price, rounded in whole numbers: for 1236, 7416 + 5 =
        // 7421, and dividing by 10 gives 742. Sample stocks are in whole units, hence the factor
        // of 1000.
        hoja.filas.push_back(filaProducto(QStringLiteral("000101"), a.nombre, a.categoria, a.unidad.nombre,
                                           a.stock * 1000, a.precio, QStringLiteral("7800000000101"),
                                           (a.precio * 6 + 5) / 10));
    }
    // The second sample shows decimals when the kind sells something in parts.
    std::optional<EjemploRubro> segundo;
    // Starts at 1 because the first example is already used, and stops at the first one sold in
    // parts.
    for (qsizetype i = 1; i < ej.size() && !segundo; ++i)
        if (ej[i].unidad.decimales)
            segundo = ej[i];
    // With no such example the second one serves; a kind with a single example gets just one
    // sample row.
    if (!segundo && ej.size() > 1)
        segundo = ej[1];
    if (segundo) {
        xlsx::Fila f = filaProducto(QStringLiteral("000102"), segundo->nombre, segundo->categoria,
                                     segundo->unidad.nombre, segundo->stock * 1000, segundo->precio, std::nullopt,
                                     std::nullopt);
        // Cell 4 is the stock. Half a unit is added so that the decimals are visible: 20 becomes
        // 20.5.
        if (segundo->unidad.decimales)
            f[4] = Celda::deReal(static_cast<double>(segundo->stock) + 0.5);
        // Drops the empty barcode and cost cells, so this sample ends at the price and shows a row
        // without the optional columns.
        f.resize(6);
        hoja.filas.push_back(std::move(f));
    }
    QStringList nombresUnidades;
    for (const auto& u : rubro.unidades)
        nombresUnidades << u.unidad().nombre;
    // The unit names listed come from the chosen kind, so the instructions agree with the samples.
    // `hoja` refers into `libro` and is not used once the book is passed on here.
    instrucciones(libro, {
        QStringLiteral("Cómo llenar la plantilla"),
        QString(),
        QStringLiteral("• Lo único obligatorio es Producto y Precio. Las demás columnas son opcionales."),
        QStringLiteral("• Código: identifica al producto. Si ya existe, se actualiza; si no, se crea. Formatea la "
                       "columna como Texto para conservar ceros iniciales (000123). Si no hay columna Código, el "
                       "producto se reconoce por su nombre y el sistema le asigna uno."),
        QStringLiteral("• Categoría: si la dejas vacía queda «General»."),
        QStringLiteral("• Unidad: ") + nombresUnidades.join(QStringLiteral(", ")) +
            QStringLiteral(" u otra. Si no existe, se crea. Kilo y Metro aceptan decimales (ej.: 2,5). Vacía = Unidad."),
        QStringLiteral("• Stock: si NO hay columna Stock, se conserva el stock que ya tiene el sistema (0 si es nuevo)."),
        QStringLiteral("• Si hay columna Stock, escribe 0 cuando no haya existencias: una celda vacía es un error."),
        QStringLiteral("• IMPORTANTE: el stock del archivo REEMPLAZA la existencia registrada en el sistema (no se suma)."),
        QStringLiteral("• Precio: a cuánto lo vendes, en pesos chilenos sin decimales (ej.: 1200)."),
        QStringLiteral("• Precio de compra: a cuánto lo compraste. Es opcional y solo lo ve el administrador."),
        QStringLiteral("• No repitas un código ni un código de barras dentro del mismo archivo."),
        QStringLiteral("• Antes de aplicar verás una vista previa. Si hay errores, corrige el Excel y vuelve a cargarlo."),
    });
    return xlsx::escribir(libro);
}

QByteArray exportarProductos(const QList<Producto>& productos) {
    Libro libro = libroCon(QStringLiteral("Productos"));
    encabezado(libro[0], kTitulosProducto, {14, 44, 22, 12, 10, 12, 18, 18});
    // One more than the products, for the title row already in place.
    libro[0].filas.reserve(static_cast<size_t>(productos.size()) + 1);
    for (const auto& p : productos)
        libro[0].filas.push_back(filaProducto(p.sku, p.nombre, p.categoria, p.unidad.nombre, p.stockMilesimas,
                                               p.precio, p.codigoBarras, p.costo));
    return xlsx::escribir(libro);
}

// The date is the current day in Santiago, whatever time zone the computer is set to.
QString nombreArchivoConFecha() { return QStringLiteral("mis_productos_") + hoyEnSantiago() + QStringLiteral(".xlsx"); }

// `extension` comes without its dot, which is added here.
QString nombreArchivoVentas(const QString& extension) {
    return QStringLiteral("ventas_") + hoyEnSantiago() + QLatin1Char('.') + extension;
}

}  // namespace exportar

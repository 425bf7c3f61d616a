/*
 * Writes the rows of an analysed Excel import to the product repository inside one long
 * transaction that gives time back to the event loop as it goes. aplicarImportacionPorPartes
 * checks permission first, then opens the transaction around escribirFilas, which passes the rows
 * in order to aplicarFila and counts new and updated products. The counts live in the outer
 * coroutine and reach its caller only if the transaction ends without an exception.
 */
#include "excel/importar.h"

#include "carrito.h"
#include "db/base_local.h"
#include "db/productos.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <chrono>

namespace importar {

namespace {

const QString kOrigen = QStringLiteral("Importación Excel: ");

// The parameters are references held across suspensions, so the caller must keep them alive until
// this task ends; aplicarImportacionPorPartes does so by awaiting it.
QCoro::Task<void> escribirFilas(RepoProductos& repo, const ResultadoImportacion& resultado, const Usuario& usuario,
                                 const QString& nombreArchivo, const Progreso& alProgresar, ResultadoAplicacion& r) {
    const int total = static_cast<int>(resultado.filas.size());
    QElapsedTimer cronometro;
    cronometro.start();
    int hechas = 0;
    for (const FilaImportacion& fila : resultado.filas) {
        if (aplicarFila(repo, fila, usuario, nombreArchivo))
            ++r.nuevos;
        else
            ++r.actualizados;
        ++hechas;
        // Let the screen draw now and then; the transaction stays open meanwhile.
        if (cronometro.elapsed() >= 40) {
            if (alProgresar)
                alProgresar(hechas, total);
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            // Restarted after the pause, so time spent drawing does not count towards the next 40
            // ms of work.
            cronometro.restart();
        }
    }
}

}  // namespace

void revisarPermiso(const ResultadoImportacion& resultado, const Usuario& usuario) {
    if (!usuario.esAdmin())
        throw ErrorPos(QStringLiteral("Solo un administrador puede importar productos."));
    if (!resultado.puedeAplicar())
        throw ErrorPos(QStringLiteral("El archivo tiene errores. Corrígelos y vuelve a cargarlo."));
}

// Returns true when the product is new. For an existing product, an empty cost, barcode or stock
// cell keeps the stored value, while name, category, unit and price are overwritten: a missing
// price becomes 0 and a missing unit becomes Unidad::unid().
bool aplicarFila(RepoProductos& repo, const FilaImportacion& fila, const Usuario& usuario,
                  const QString& nombreArchivo) {
    // Looked up again now: the product may have been created since the file was analysed.
    const auto actual = repo.porSku(fila.codigo);
    Producto p;
    if (!actual) {
        p.id = carrito::nuevoId();
        p.sku = fila.codigo;
        p.stockMilesimas = fila.conservaStock ? 0 : fila.stockMilesimas.value_or(0);
        p.costo = fila.costo;
        p.codigoBarras = fila.codigoBarras;
        p.stockMinimoMilesimas = 0;
    } else {
        // Starting from the stored product keeps its id and the fields the import does not carry.
        p = *actual;
        if (fila.costo)
            p.costo = fila.costo;
        if (fila.codigoBarras)
            p.codigoBarras = fila.codigoBarras;
        if (!fila.conservaStock && fila.stockMilesimas)
            p.stockMilesimas = *fila.stockMilesimas;
    }
    p.nombre = fila.nombre;
    p.categoria = fila.categoria;
    p.unidad = fila.unidad.value_or(Unidad::unid());
    p.precio = fila.precio.value_or(0);
    p.activo = true;
    repo.importarEnTransaccion(p, actual, usuario, kOrigen + nombreArchivo);
    return !actual;
}

// The data parameters are taken by value so that the coroutine frame owns them while suspended;
// base and repo are references and must outlive the task.
QCoro::Task<ResultadoAplicacion> aplicarImportacionPorPartes(BaseLocal& base, RepoProductos& repo,
                                                             ResultadoImportacion resultado, Usuario usuario,
                                                             QString nombreArchivo, Progreso alProgresar) {
    revisarPermiso(resultado, usuario);
    ResultadoAplicacion r;
    co_await base.transaccionLarga<void>(
        [&] { return escribirFilas(repo, resultado, usuario, nombreArchivo, alProgresar, r); });
    co_return r;
}

}  // namespace importar

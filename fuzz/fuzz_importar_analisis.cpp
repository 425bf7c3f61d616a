// The import's analysis over rows as a reader could hand them on: lines of cells separated by tabs, a cell
// that reads as a whole number becomes a number, one with a decimal point a real, anything else text. The
// stored products it is compared with: a small shop in memory, the same for every input.
#include "db/base_local.h"
#include "db/productos.h"
#include "entrada.h"
#include "excel/importar.h"

#include <algorithm>

namespace {
RepoProductos& catalogo() {
    static std::unique_ptr<BaseLocal> base = [] {
        auto b = BaseLocal::abrir(QStringLiteral(":memory:"));
        b->db()->ejecutar(
            "INSERT INTO productos (id, sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas, creado_ms, "
            "actualizado_ms) VALUES "
            "('a', 'P00001', '7801234567890', 'Arroz', 'Abarrotes', 'unidad', 1290, 5000, 1, 1),"
            "('b', 'P00002', NULL, 'Queso', 'Lácteos', 'kilo', 8990, 2500, 1, 1),"
            "('c', 'CABLE-2', NULL, 'Cable', 'Ferretería', 'metro', 450, 100000, 1, 1)");
        return b;
    }();
    static RepoProductos repo(*base);
    return repo;
}

xlsx::Celda celda(const QString& t) {
    if (t.isEmpty())
        return {};
    bool ok = false;
    if (const qint64 e = t.toLongLong(&ok); ok)
        return xlsx::Celda::deEntero(e);
    if (t.contains(QLatin1Char('.'))) {
        if (const double r = t.toDouble(&ok); ok)
            return xlsx::Celda::deReal(r);
    }
    return xlsx::Celda::deTexto(t);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    importar::LecturaExcel lectura;
    size_t ancho = 0;
    for (const QString& linea : entrada::texto(d, n).split(QLatin1Char('\n'))) {
        xlsx::Fila fila;
        for (const QString& t : linea.split(QLatin1Char('\t')))
            fila.push_back(celda(t));
        ancho = std::max(ancho, fila.size());
        lectura.filas.push_back(std::move(fila));
    }
    for (auto& fila : lectura.filas)  // the reader hands on rows of one width
        fila.resize(ancho);
    const ResultadoImportacion r = importar::analizarFilas(lectura, catalogo());
    // Rows are reported in the order of the sheet, by their sheet row number; a row without errors has a code.
    int anterior = 0;
    for (const FilaImportacion& f : r.filas) {
        if (f.fila <= anterior || f.fila > static_cast<int>(lectura.filas.size()))
            __builtin_trap();
        anterior = f.fila;
        if (f.tipo() != TipoFila::error && f.codigo.trimmed().isEmpty())
            __builtin_trap();
    }
    // Keeping only the good rows leaves no row with an error.
    if (r.puedeAplicarBuenas()) {
        const ResultadoImportacion buenas = r.soloBuenas();
        if (buenas.conError() != 0 || buenas.filas.empty())
            __builtin_trap();
    }
    return 0;
}

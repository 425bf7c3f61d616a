// A spreadsheet chosen for import, as the reader gets its bytes (zip archive, XML parts, cells).
#include "entrada.h"
#include "excel/importar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const importar::LecturaExcel lectura = importar::leerFilasExcel(entrada::bytes(d, n));
    // Every row the reader hands on has the same width, and every column has its sheet column when the
    // reading left some out: the analysis relies on both.
    for (const auto& fila : lectura.filas)
        if (fila.size() != lectura.filas.front().size())
            __builtin_trap();
    if (!lectura.columnas.empty() && !lectura.filas.empty() && lectura.filas.front().size() > lectura.columnas.size())
        __builtin_trap();
    return 0;
}

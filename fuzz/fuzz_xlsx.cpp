// A spreadsheet chosen for import, as the reader gets its bytes (zip archive, XML parts, cells).
#include "entrada.h"
#include "excel/importar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const importar::LecturaExcel lectura = importar::leerFilasExcel(entrada::bytes(d, n));
    // Every row the reader hands on has the same width, which the analysis relies on.
    for (const auto& fila : lectura.filas)
        if (fila.size() != lectura.filas.front().size())
            __builtin_trap();
    return 0;
}

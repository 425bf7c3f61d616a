// The spreadsheet reader fed with workbooks built from XML parts: the fuzzer's bytes are the parts one after
// the other, separated by a zero byte, in the order of kPartes, and each is zipped as it comes. Mutations so
// land in the XML (sheet, shared strings, workbook, relationships, styles) instead of breaking the compression
// before any XML is read.
#include "entrada.h"
#include "excel/importar.h"

#include <iterator>
#include <vector>
#include <zip.h>

namespace {
const char* const kPartes[] = {"xl/worksheets/sheet1.xml",   "xl/sharedStrings.xml", "xl/workbook.xml",
                               "xl/_rels/workbook.xml.rels", "xl/styles.xml",        "[Content_Types].xml",
                               "_rels/.rels"};

// An archive holding the parts under their names (a missing part is left out).
QByteArray comprimir(const std::vector<QByteArray>& partes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* fuente = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!fuente)
        return {};
    zip_source_keep(fuente);
    zip_t* z = zip_open_from_source(fuente, ZIP_TRUNCATE, nullptr);
    if (!z) {
        zip_source_free(fuente);
        zip_source_free(fuente);
        return {};
    }
    for (size_t i = 0; i < partes.size() && i < std::size(kPartes); ++i) {
        zip_source_t* s = zip_source_buffer(z, partes[i].constData(), static_cast<zip_uint64_t>(partes[i].size()), 0);
        const zip_int64_t indice = s ? zip_file_add(z, kPartes[i], s, ZIP_FL_OVERWRITE) : -1;
        if (indice < 0)
            zip_source_free(s);
        else  // stored: compressing every input would cost most of the run
            zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0);
    }
    QByteArray r;
    if (zip_close(z) != 0) {
        zip_discard(z);
    } else if (zip_source_open(fuente) == 0) {
        char bloque[1 << 14];
        zip_int64_t n;
        while ((n = zip_source_read(fuente, bloque, sizeof bloque)) > 0)
            r.append(bloque, static_cast<qsizetype>(n));
        zip_source_close(fuente);
    }
    zip_source_free(fuente);
    return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QByteArray todo = entrada::bytes(d, n);
    std::vector<QByteArray> partes;
    for (const QByteArray& p : todo.split('\0'))
        partes.push_back(p);
    const importar::LecturaExcel lectura = importar::leerFilasExcel(comprimir(partes));
    for (const auto& fila : lectura.filas)
        if (fila.size() != lectura.filas.front().size())
            __builtin_trap();
    return 0;
}

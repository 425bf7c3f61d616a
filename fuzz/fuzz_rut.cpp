// RUTs typed by hand or read from the cloud.
#include "db/clientes.h"
#include "entrada.h"
#include "error_pos.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString t = entrada::texto(d, n);
    try {
        // The body must be digits; anything else is refused as a wrong argument, never a crash.
        const QString dv = clientes::digitoVerificadorRut(t);
        if (dv.size() != 1)
            std::abort();
    } catch (const ErrorArgumento&) {
    }
    try {
        const QString rut = clientes::formatearRut(t);
        // The stored form is a fixed point: formatting it again gives it back.
        if (clientes::formatearRut(rut) != rut)
            std::abort();
    } catch (const ErrorPos&) {
    }
    return 0;
}

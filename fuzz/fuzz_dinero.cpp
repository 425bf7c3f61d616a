// Amounts and quantities typed at the till or read from a spreadsheet cell.
#include "dinero.h"
#include "entrada.h"
#include "modelos.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString t = entrada::texto(d, n);
    if (auto pesos = dinero::parsearPesos(t)) {
        // What is accepted is shown back to the person, and the shown form reads back the same.
        if (*pesos < 0 || dinero::parsearPesos(dinero::formatearPesos(*pesos)) != pesos)
            std::abort();
    }
    for (const Unidad& u : {Unidad::unid(), Unidad::kilo(), Unidad::metro()}) {
        for (bool cero : {false, true}) {
            auto c = dinero::parsearCantidad(t, u, cero);
            if (c && (*c < 0 || (*c == 0 && !cero) || (!u.decimales && *c % 1000 != 0)))
                std::abort();  // a quantity the unit does not allow got through
        }
    }
    return 0;
}

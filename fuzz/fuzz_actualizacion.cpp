// The update site's version file, as downloaded.
#include "actualizacion.h"
#include "entrada.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const auto valor = nlohmann::json::parse(d, d + n, nullptr, false);
    if (!valor.is_discarded())
        (void)Actualizacion::desdeJson(valor);
    return 0;
}

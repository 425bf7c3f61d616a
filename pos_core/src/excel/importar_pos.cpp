// The import's entries on the facade.
#include "excel/importar.h"
#include "pos.h"

#include <exception>

namespace importar {

ResultadoImportacion analizarFilas(const LecturaExcel& lectura, Pos& pos) {
    return analizarFilas(lectura, pos.productos());
}

// Without a pause this only forwards to the overload above the repository. With one, the order is
// stop, import, restart, and the restart also happens when the import fails.
QCoro::Task<ResultadoAplicacion> aplicarImportacionPorPartes(Pos& pos, ResultadoImportacion resultado, Usuario usuario,
                                                             QString nombreArchivo, Progreso alProgresar,
                                                             std::optional<PausaSync> pausa) {
    // A refused import leaves the engine alone.
    revisarPermiso(resultado, usuario);
    if (!pausa)
        co_return co_await aplicarImportacionPorPartes(pos.base(), pos.productos(), std::move(resultado),
                                                       std::move(usuario), std::move(nombreArchivo),
                                                       std::move(alProgresar));
    std::exception_ptr falla;
    ResultadoAplicacion hecho;
    try {
        // Stopping sits inside the try, so an exception from it still leads to the restart below.
        if (pausa->detener)
            co_await pausa->detener();
        hecho = co_await aplicarImportacionPorPartes(pos.base(), pos.productos(), std::move(resultado),
                                                     std::move(usuario), std::move(nombreArchivo),
                                                     std::move(alProgresar));
    } catch (...) {
        // Kept rather than rethrown here, because the engine has to be started again before the
        // error reaches the caller.
        falla = std::current_exception();
    }
    if (pausa->iniciar)
        pausa->iniciar();
    if (falla)
        std::rethrow_exception(falla);
    // Reached only when nothing failed, so these counts belong to a finished import.
    co_return hecho;
}

}  // namespace importar

// The cloud's answers as the sync client reads them: sign-in and refresh sessions, sign-out, RPC results,
// PostgREST and auth error bodies, table pages and the catalogue built from them. The first byte picks the
// call, the next two the HTTP status; the rest is the body.
#include "entrada.h"
#include "sync_supabase_respuestas.h"

#include <cstdlib>

using namespace supabase;

namespace {
void exigir(bool condicion) {
    if (!condicion)
        __builtin_trap();
}

// A failure carries its status and a message to show.
template <class E>
void revisar(const E& e, int estado) {
    exigir(e.estado == estado);
    exigir(!e.mensaje().isEmpty());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    if (n < 3)
        return 0;
    const int llamada = d[0] % 6;
    const int estado = 100 + (d[1] << 8 | d[2]) % 500;
    const Respuesta r{estado, entrada::bytes(d + 3, n - 3)};
    try {
        switch (llamada) {
        case 0: {
            const Sesion s = leerSesion(r);
            exigir(estado < 300 && !s.accessToken.isEmpty() && !s.refreshToken.isEmpty());
            exigir(s.expiraEn >= 0 && s.expiraEn <= Sesion::kMaxExpiraEn);
            (void)s.vencida(0);
            // What is kept in the credential store reads back as the same session.
            const auto otra = Sesion::desdeJson(s.aJson().toUtf8());
            exigir(otra && otra->accessToken == s.accessToken && otra->refreshToken == s.refreshToken &&
                   otra->expiraEn == s.expiraEn && otra->usuarioId == s.usuarioId && otra->correo == s.correo);
            break;
        }
        case 1:
            leerCierre(r);
            exigir(estado < 300);
            break;
        case 2:
            (void)leerRpc(r);
            exigir(estado < 300);
            break;
        case 3:
            for (const auto& fila : leerPagina(r))
                exigir(fila.is_object());
            exigir(estado < 300);
            break;
        case 4: {
            // The body as [productos, costos, clientes, folio], each a page.
            const Json j = Json::parse(r.cuerpo.toStdString(), nullptr, false);
            if (!j.is_array() || j.size() != 4)
                break;
            std::vector<Json> paginas[4];
            for (int i = 0; i < 4; ++i)
                paginas[i] = leerPagina(Respuesta{200, QByteArray::fromStdString(j[i].dump())});
            const size_t productos = paginas[0].size();
            const CatalogoNube c = armarCatalogo(paginas[0], paginas[1], paginas[2], paginas[3]);
            exigir(c.productos.size() == productos && c.clientes.size() == paginas[2].size());
            for (const auto& p : c.productos)
                exigir(p.contains("costo"));
            break;
        }
        default:
            revisar(errorAuth(r), estado);
            revisar(errorDatos(r), estado);
            break;
        }
    } catch (const ErrorAuth& e) {
        revisar(e, estado);
        exigir(llamada == 0 || llamada == 1);
    } catch (const ErrorDatos& e) {
        exigir(!e.mensaje().isEmpty());
        exigir(llamada >= 2);
    }
    return 0;
}

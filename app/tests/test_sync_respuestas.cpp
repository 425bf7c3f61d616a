// Reading the cloud's answers: sessions, pages, the catalogue and answers cut short on the wire.
#include "apoyo_http.h"
#include "apoyo_reloj_app.h"
#include "esperar.h"
#include "sync_supabase.h"

#include <gtest/gtest.h>

namespace test_sync_respuestas {

using namespace supabase;
using supabase::Cliente;

namespace {
Respuesta ok(const char* cuerpo) { return Respuesta{200, QByteArray(cuerpo)}; }

// Runs f and gives the ErrorDatos it throws as "status code message". An empty code leaves two
// spaces in a row, as in "200  respuesta no válida del servidor". Another exception type is not
// caught here and fails the test.
template <class F>
QString fallaDatos(F&& f) {
    try {
        f();
    } catch (const ErrorDatos& e) {
        return QStringLiteral("%1 %2 %3").arg(e.estado).arg(e.codigo, e.mensaje());
    }
    return QStringLiteral("sin error");
}
}  // namespace

TEST(RespuestasNube, SesionSoloConTokensYUnVencimientoRazonable) {
    // The clock is fixed in milliseconds while expiries are in seconds: 1736085789 plus an
    // expires_in of 3600 gives the 1736089389 expected below.
    RelojFijoApp reloj(1736085789000);
    // expira is the expiry the parsed session must have, in seconds; nullopt means desdeJson must
    // give no session. An answer without expires_at or expires_in is accepted and expires at the
    // current second, 1736085789.
    struct Caso {
        const char* cuerpo;
        std::optional<qint64> expira;
    } casos[] = {
        {R"({"access_token":"a","refresh_token":"r","expires_at":1736089389,"user":{"id":"u","email":"c@t.cl"}})",
         1736089389},
        {R"({"access_token":"a","refresh_token":"r","expires_in":3600})", 1736089389},
        {R"({"access_token":"a","refresh_token":"r","expires_at":1736089389.9})", 1736089389},
        {R"({"access_token":"a","refresh_token":"r"})", 1736085789},
        {R"({"access_token":"a","expires_in":3600})", std::nullopt},
        {R"({"access_token":"","refresh_token":"r"})", std::nullopt},
        {R"(["access_token","a"])", std::nullopt},
        // Values beyond any real expiry: converting or multiplying them overflowed before.
        {R"({"access_token":"a","refresh_token":"r","expires_at":1e300})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","expires_at":-1})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","expires_at":18446744073709551615})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","expires_in":9223372036854775807})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","expires_in":-1e300})", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cuerpo);
        const auto s = Sesion::desdeJson(QByteArray(c.cuerpo));
        ASSERT_EQ(s.has_value(), c.expira.has_value());
        if (!s)
            continue;
        EXPECT_EQ(s->expiraEn, *c.expira);
        // Asked as of two minutes before the fixed clock, so even the session that expires at once
        // has 120 seconds left, and an early margin in vencida must fit within them.
        EXPECT_FALSE(s->vencida(1736085789000 - 120000));
        // What the credential store keeps reads back as the same session.
        const auto otra = Sesion::desdeJson(s->aJson().toUtf8());
        ASSERT_TRUE(otra);
        EXPECT_EQ(otra->expiraEn, s->expiraEn);
        EXPECT_EQ(otra->correo, s->correo);
    }
    // An unusable session answer is a failure of the auth call, never a session with empty tokens.
    try {
        leerSesion(ok(R"({"access_token":"a","refresh_token":"r","expires_at":1e300})"));
        ADD_FAILURE() << "sin error";
    } catch (const ErrorAuth& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("respuesta de sesión no válida"));
    }
}

// leerPagina takes an array of objects, while leerRpc also takes a bare string, and reads a 204
// without a body as null. What does not fit is thrown as ErrorDatos with the HTTP status it came
// with, so an unreadable 200 still reports 200.
TEST(RespuestasNube, PaginasYResultadosQueNoSonDelServidorSeRechazan) {
    EXPECT_EQ(leerPagina(ok(R"([{"id":"a"},{"id":"b"}])")).size(), 2u);
    EXPECT_EQ(leerRpc(Respuesta{204, {}}), Json());
    EXPECT_EQ(leerRpc(ok("\"admin\"")), Json("admin"));
    const QString invalida = QStringLiteral("200  respuesta no válida del servidor");
    // One element that is not an object spoils the whole page; the good row is not returned on its
    // own.
    EXPECT_EQ(fallaDatos([] { leerPagina(ok(R"([{"id":"a"},3])")); }), invalida);
    EXPECT_EQ(fallaDatos([] { leerPagina(ok(R"({"id":"a"})")); }), invalida);
    EXPECT_EQ(fallaDatos([] { leerPagina(ok("<html>portal</html>")); }), invalida);
    EXPECT_EQ(fallaDatos([] { leerRpc(ok("<html>portal</html>")); }), invalida);
    EXPECT_EQ(fallaDatos([] { leerRpc(ok(R"({"a": [1, 2)")); }), invalida);
    // For an error status with the service's JSON, code and message are taken from the body and
    // the null fields do no harm.
    EXPECT_EQ(fallaDatos([] {
                  leerRpc(Respuesta{409, R"({"code":"23505","details":null,"hint":null,"message":"duplicate key"})"});
              }),
              QStringLiteral("409 23505 duplicate key"));
    // A page that is not the service's JSON gives its status only, never its markup.
    EXPECT_EQ(fallaDatos([] { leerPagina(Respuesta{502, "<html>502 Bad Gateway</html>"}); }),
              QStringLiteral("502  HTTP 502"));
    EXPECT_EQ(fallaDatos([] { leerRpc(Respuesta{500, "<html><body>Internal Server Error</body></html>"}); }),
              QStringLiteral("500  HTTP 500"));
    EXPECT_EQ(fallaDatos([] { leerRpc(Respuesta{503, {}}); }), QStringLiteral("503  HTTP 503"));
}

// esRecibo needs an object whose op_id is a string equal to the id sent, without regard to case.
// The bare id, the id inside an array, or an object that says applied without naming it does not
// count, so such an answer leaves the operation undelivered.
TEST(RespuestasNube, SoloUnReciboQueNombraLaOperacionEsUnaEntrega) {
    const QString id = QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    const struct {
        const char* recibo;
        bool entrega;
    } casos[] = {
        {R"({"op_id":"1b4e28ba-2fa1-41d2-883f-0016d3cca427","ya_aplicada":false})", true},
        {R"({"op_id":"1B4E28BA-2FA1-41D2-883F-0016D3CCA427","ya_aplicada":true})", true},
        {R"({"op_id":"00000000-0000-4000-8000-000000000000"})", false},
        {R"({"op_id":null})", false},
        {R"({"aplicada":true})", false},
        {R"(["1b4e28ba-2fa1-41d2-883f-0016d3cca427"])", false},
        {R"("1b4e28ba-2fa1-41d2-883f-0016d3cca427")", false},
        {"null", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(esRecibo(Json::parse(c.recibo), id), c.entrega) << c.recibo;
    // An empty id matches nothing, not even a well-formed receipt.
    EXPECT_FALSE(esRecibo(Json::parse(casos[0].recibo), QString()));
    // An empty "200" reads as no result at all.
    EXPECT_FALSE(esRecibo(leerRpc(Respuesta{200, {}}), id));
}

TEST(RespuestasNube, CatalogoUneCostosYLeeElFolioSinDesbordar) {
    const auto pagina = [](const char* t) { return leerPagina(ok(t)); };
    // The pages are products, costs, customers and the sale with the highest folio. Costs join
    // products by producto_id; the third product's id is an array and the second cost's
    // producto_id an object, so they match nothing, and must neither throw nor drop the product.
    // The folio 41.0 is a whole number written as a float and reads as 41.
    const CatalogoNube c =
        armarCatalogo(pagina(R"([{"id":"p1"},{"id":"p2"},{"id":["p1"]}])"),
                      pagina(R"([{"producto_id":"p1","costo":1200},{"producto_id":{"x":1},"costo":5}])"),
                      pagina(R"([{"id":"c1"}])"), pagina(R"([{"folio":41.0}])"));
    ASSERT_EQ(c.productos.size(), 3u);
    EXPECT_EQ(c.productos[0]["costo"], Json(1200));
    // c is const, and nlohmann's const operator[] must not be used with a missing key, so
    // armarCatalogo has to write costo as null where there is no cost.
    EXPECT_TRUE(c.productos[1]["costo"].is_null());
    EXPECT_TRUE(c.productos[2]["costo"].is_null());
    EXPECT_EQ(c.clientes.size(), 1u);
    EXPECT_EQ(c.ultimoFolio, 41);
    EXPECT_EQ(armarCatalogo({}, {}, {}, pagina(R"([{"folio":null}])")).ultimoFolio, 0);
    EXPECT_EQ(armarCatalogo({}, {}, {}, {}).ultimoFolio, 0);
    // Both values exceed the largest qint64, 9223372036854775807, so they are refused instead of
    // converted. A null folio or an empty page, just above, counts as 0.
    for (const char* folio : {R"([{"folio":1e300}])", R"([{"folio":18446744073709551615}])"})
        EXPECT_EQ(fallaDatos([&] { armarCatalogo({}, {}, {}, pagina(folio)); }),
                  QStringLiteral("200  folio no válido en la nube"))
            << folio;
}

TEST(RespuestasNube, UnaRespuestaCortadaEnElCaminoEsFaltaDeConexionNoUnResultado) {
    // "12" of a promised "12345": valid JSON, and still no answer.
    ServidorPrueba srv;
    // The raw answers are written by hand so that Content-Length can promise more than is sent: 5
    // against 2 bytes here, 40 against 12 in the next.
    srv.rutas.insert(QStringLiteral("/rest/v1/rpc/contar"),
                     {200, {}, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 5\r\n\r\n12"});
    srv.rutas.insert(QStringLiteral("/rest/v1/productos"),
                     {200, {}, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n[{\"id\":\"a\"}]"});
    const Cliente cliente(srv.base(), QStringLiteral("clave"));
    // Both ways of reading are tried, a remote function and a table page, since either cut body
    // would still parse as JSON.
    for (const bool rpc : {true, false}) {
        try {
            if (rpc)
                pruebas::esperar(cliente.rpc(QStringLiteral("contar"), "{}", QStringLiteral("t"), pruebas::limiteEsperaMs));
            else
                pruebas::esperar(cliente.leer(QStringLiteral("productos"), QStringLiteral("*"), QStringLiteral("id"),
                                              0, 10, QStringLiteral("t"), pruebas::limiteEsperaMs));
            ADD_FAILURE() << "aceptada: " << rpc;
        } catch (const ErrorTransporte& e) {
            // The cut itself, not a wait that ran out on a busy machine.
            EXPECT_NE(e.mensaje(), QStringLiteral("Tiempo de espera agotado"));
        }
        // The engine sees it as a lost connection, which is retried and never set aside.
        EXPECT_THROW(std::rethrow_exception(DestinoSupabase::traducir(
                         std::make_exception_ptr(ErrorTransporte(QStringLiteral("x"))))),
                     ErrorRed);
    }
}

}  // namespace test_sync_respuestas

// DestinoSupabase and the engine against the real SQL of nube/esquema.sql behind the Supabase stand-in.
#include "apoyo_nube.h"
#include "esperar.h"
#include "sync/motor.h"
#include "sync_supabase.h"
#include "tiempo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace test_sync_supabase {

namespace {
const QString kAdmin = QStringLiteral("admin@tienda.cl");
const QString kCajero = QStringLiteral("cajero@tienda.cl");
const QString kSinRol = QStringLiteral("sinrol@tienda.cl");
const QString kSinConfirmar = QStringLiteral("nueva@tienda.cl");
// The quotes, spaces and ñ make the password go through JSON escaping and UTF-8 encoding on its
// way to the sign-in.
const QString kClave = QStringLiteral("clave \"con\" comillas ñ");

// One PostgreSQL shared by the whole suite, because the tests differ in their rows and not in
// their schema. It stays null when PostgreSQL cannot run, and gPorque then holds the reason that
// SetUp prints when it skips.
std::unique_ptr<NubePrueba> gNube;
QString gPorque;
// Kept so that the row security test can put the admin's id in the JWT claims and query the tables
// as that account.
QString gIdAdmin;

// Runs f and turns its failure into text that can be compared: the message of an ErrorServidor,
// the same with "RED " in front for an ErrorRed, and "sin error" when nothing is thrown. Other
// exceptions pass through and fail the test.
QString mensajeDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorServidor& e) {
        return e.mensaje();
    } catch (const ErrorRed& e) {
        return QStringLiteral("RED ") + e.mensaje();
    }
    return QStringLiteral("sin error");
}

// Gives each test a new in-memory till database, credential store and destination, in front of the
// shared PostgreSQL with its tables emptied. The static helpers build the envelopes a till would
// queue; enviar and rechazo send them through destino, and the tests then look at the cloud's rows
// with gNube.
class SupabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gNube = NubePrueba::iniciar(&gPorque);
        if (!gNube)
            return;
        gIdAdmin = gNube->crearUsuario(kAdmin, kClave, QStringLiteral("admin"));
        gNube->crearUsuario(kCajero, kClave, QStringLiteral("cajero"));
        gNube->crearUsuario(kSinRol, kClave, QString());
        // The last argument leaves the e-mail unconfirmed. The account does have a role, so a
        // refused sign-in can only come from the missing confirmation.
        gNube->crearUsuario(kSinConfirmar, kClave, QStringLiteral("admin"), false);
    }
    static void TearDownTestSuite() { gNube.reset(); }

    // The HTTP server is started again for each test, so that failure options or a killed server
    // from the test before do not carry over. The truncate covers the shop's tables but not the
    // accounts or auth.sesiones, so checks on sessions have to look for a given token or compare
    // with an earlier count.
    void SetUp() override {
        if (!gNube)
            GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << gPorque.toStdString();
        gNube->iniciarHttp();
        gNube->sql(QStringLiteral("truncate productos, productos_costos, clientes, turnos, turnos_cierres, ventas, "
                                  "venta_items, pagos, movimientos_stock, operaciones"));
    }
    // Some tests replace HoraChile::reloj with a lambda that refers to their own local variables.
    // Restoring the system clock here also covers a test that stops early; otherwise the next one
    // would call a lambda whose variables are gone.
    void TearDown() override { HoraChile::relojDelSistema(); }

    // The order of these three members matters: destino is built from *base and almacen, so they
    // must exist first, and since members are destroyed in reverse order it is also gone before
    // the database it refers to.
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(QStringLiteral(":memory:"));
    std::shared_ptr<AlmacenMemoria> almacen = std::make_shared<AlmacenMemoria>();
    std::unique_ptr<DestinoSupabase> destino = nuevoDestino();

    // Also used in the middle of a test to play a restart of the till: the new object shares the
    // database and the credential store with the old one, but none of what that one held in
    // memory.
    std::unique_ptr<DestinoSupabase> nuevoDestino() {
        auto d = std::make_unique<DestinoSupabase>(*base, almacen);
        sinApuro(*d);
        return d;
    }
    QString conectar(const QString& correo = kAdmin) {
        return pruebas::esperar(destino->conectar(gNube->url(), NubePrueba::kClaveAnon, correo, kClave));
    }
    // Wraps datos in the envelope that pos_sync receives. Envelopes carry the same tarvo_id, so
    // they come from one till unless a test overwrites it, and creado_en can be set to play
    // operations that arrive out of order.
    static Json sobre(const QString& tipo, const Json& datos, QString opId = QString(),
                      const char* creadoEn = "2025-01-05T14:03:09.123Z") {
        // A new random id per envelope, so that two of them count as two operations. The last
        // group is a decimal number below 10^12 padded to twelve digits, for example 42 becomes
        // 000000000042, which is also valid as hexadecimal in a UUID.
        if (opId.isEmpty())
            opId = QStringLiteral("1b4e28ba-2fa1-41d2-883f-%1").arg(qulonglong(QRandomGenerator::global()->generate64() % 1000000000000ULL), 12, 10, QLatin1Char('0'));
        Json j;
        j["op_id"] = opId.toStdString();
        j["tipo"] = tipo.toStdString();
        j["tarvo_id"] = "0a4e28ba-2fa1-41d2-883f-0016d3cca420";
        j["creado_en"] = creadoEn;
        j["datos"] = datos;
        return j;
    }
    // A product without a stock movement; a test that needs one overwrites "movimiento". Passing
    // nullopt as costo sends null, and the default of 1200 ends up in productos_costos, not in
    // productos.
    static Json producto(const std::string& id, qint64 stock, std::optional<qint64> costo = 1200) {
        return {{"producto",
                 {{"id", id}, {"sku", "P-" + id}, {"codigo_barras", nullptr}, {"nombre", "Pan " + id},
                  {"categoria", "Panadería"}, {"unidad", "kilo"}, {"precio", 1990},
                  {"costo", costo ? Json(*costo) : Json()}, {"stock_milesimas", stock}, {"stock_minimo_milesimas", 0},
                  {"activo", true}}},
                {"movimiento", nullptr}};
    }
    // Blocks until the answer is in. A failure comes out as the ErrorServidor or ErrorRed that
    // destino made of it, which is what the tests catch.
    void enviar(const Json& s) { pruebas::esperar(destino->enviar(BaseLocal::aTexto(s))); }

    // The delta is derived from the two absolute values, so 5000 to 4000 gives -1000. A test
    // chooses absurd values to get a delta that does not match the sale's line.
    static Json movimiento(const std::string& id, const std::string& producto, qint64 antes, qint64 despues,
                           const std::string& tipo = "venta", const char* en = "2025-01-05T14:03:09.123Z") {
        return {{"id", id}, {"producto_id", producto}, {"tipo", tipo}, {"delta_milesimas", despues - antes},
                {"stock_anterior_milesimas", antes}, {"stock_nuevo_milesimas", despues}, {"origen", "prueba"},
                {"referencia_id", nullptr}, {"creado_en", en}};
    }
    // A sale of one line (cantidad of producto) with the given stock movements.
    static Json venta(const std::string& id, const std::string& producto, qint64 cantidad, Json movimientos,
                      const char* en = "2025-01-05T14:03:09.123Z") {
        // The ids of the line and the payment derive from the sale's id, so two sales do not clash
        // by accident. Amounts stay at 1990 whatever cantidad is, and movimientos goes in as
        // given, so a test can make it disagree with the line.
        return {{"venta",
                 {{"id", id}, {"folio", 1}, {"turno_id", "t"}, {"usuario_nombre", "Ana"}, {"confirmada_en", en},
                  {"subtotal", 1990}, {"ajuste_redondeo", 0}, {"total", 1990}, {"cliente_id", nullptr},
                  {"cliente_nombre", nullptr}}},
                {"items",
                 {{{"id", "l-" + id}, {"venta_id", id}, {"orden", 0}, {"producto_id", producto}, {"sku", "P"},
                   {"nombre", "Pan"}, {"unidad", "kilo"}, {"precio_unitario", 1990}, {"cantidad_milesimas", cantidad},
                   {"total_linea", 1990}}}},
                {"pago", {{"id", "pago-" + id}, {"medio", "tarjeta"}, {"monto", 1990}, {"recibido", nullptr}, {"vuelto", nullptr}}},
                {"movimientos", std::move(movimientos)}};
    }
    // The closing fields are filled only when cerrado is true and are null otherwise; contado
    // matters just in that case. The sales totals stay null in both.
    static Json turno(const std::string& id, bool cerrado, qint64 contado = 15000) {
        return {{"turno",
                 {{"id", id}, {"numero", 1}, {"estado", cerrado ? "cerrado" : "abierto"},
                  {"abierto_en", "2025-01-05T12:00:00.000Z"}, {"abierto_por", "Ana"}, {"fondo_inicial", 10000},
                  {"cerrado_en", cerrado ? Json("2025-01-05T20:00:00.000Z") : Json()},
                  {"cerrado_por", cerrado ? Json("Ana") : Json()}, {"efectivo_contado", cerrado ? Json(contado) : Json()},
                  {"ventas_efectivo", nullptr}, {"ventas_tarjeta", nullptr}, {"ventas_transferencia", nullptr},
                  {"numero_ventas", nullptr}, {"efectivo_esperado", nullptr}, {"diferencia", nullptr}}},
                {"ventas_pendientes", 0}};
    }
    // Everything the cloud holds, as text: a refused operation must leave it as it was.
    static QString foto() {
        // Rows are sorted by their text, so two photos differ only if the contents do and not
        // because PostgreSQL returned another order. The coalesce turns an empty table into an
        // empty string instead of null.
        QStringList r;
        for (const char* t : {"productos", "productos_costos", "clientes", "turnos", "ventas", "venta_items", "pagos",
                              "movimientos_stock", "operaciones"})
            r << QString::fromStdString(
                gNube->sql(QStringLiteral("select coalesce(string_agg(x::text, '|' order by x::text), '') from %1 x")
                               .arg(QLatin1String(t)))
                    .dump());
        return r.join(QLatin1Char('\n'));
    }
    // The failure of sending s: "RED …" for a lost connection, else the message and whether it is set aside.
    QString rechazo(const Json& s, bool* apartable = nullptr) {
        // apartable is written only for an ErrorServidor. After a lost connection or a success it
        // keeps the caller's value, so callers that check it start from the opposite of what they
        // expect.
        try {
            enviar(s);
        } catch (const ErrorServidor& e) {
            if (apartable)
                *apartable = e.rechazado();
            return e.mensaje();
        } catch (const ErrorRed& e) {
            return QStringLiteral("RED ") + e.mensaje();
        }
        return QStringLiteral("sin error");
    }
};
}  // namespace

TEST_F(SupabaseTest, ConectarGuardaLaConexionLimpiaYLaSesionSoloEnElAlmacen) {
    // The spaces around address, key and e-mail and the extra slashes must be gone from what is
    // saved. The password is passed without any, as spaces in it could be part of it.
    const QString rol = pruebas::esperar(destino->conectar(QStringLiteral("  ") + gNube->url() + QStringLiteral("///  "),
                                                           QStringLiteral(" ") + NubePrueba::kClaveAnon + QStringLiteral(" "),
                                                           QStringLiteral(" ") + kAdmin + QStringLiteral(" "), kClave));
    EXPECT_EQ(rol, QStringLiteral("admin"));
    EXPECT_EQ(destino->url(), gNube->url());
    EXPECT_EQ(destino->claveAnon(), NubePrueba::kClaveAnon);
    EXPECT_EQ(destino->correoSesion(), kAdmin);
    EXPECT_EQ(destino->rolRemoto(), QStringLiteral("admin"));
    EXPECT_TRUE(destino->configurado());
    EXPECT_FALSE(base->leerConfig(QStringLiteral("supabase_sesion")).has_value());

    // The secret is in the credential store and nowhere in the database.
    ASSERT_EQ(almacen->datos.size(), 1);
    // The stored text is parsed to learn the two tokens, which are then searched for as substrings
    // in all the configuration values; the search finds them also inside a longer text.
    const auto sesion = supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    ASSERT_TRUE(sesion.has_value());
    Sentencia s(base->db(), "SELECT COUNT(*) FROM configuracion WHERE valor LIKE ? OR valor LIKE ?");
    s.args(QStringLiteral("%") + sesion->accessToken + QStringLiteral("%"),
           QStringLiteral("%") + sesion->refreshToken + QStringLiteral("%"));
    s.paso();
    EXPECT_EQ(s.entero(0), 0);
    // Another account, with the project's address pasted as its API address: the address is cut to the project,
    // and the previous account is signed out on the server as well as forgotten here.
    EXPECT_EQ(pruebas::esperar(destino->conectar(gNube->url() + QStringLiteral("/rest/v1?x=1#y"), NubePrueba::kClaveAnon,
                                                 kCajero, kClave)),
              "cajero");
    EXPECT_EQ(destino->url(), gNube->url());
    EXPECT_EQ(almacen->datos.size(), 1) << "the previous account's session is forgotten";
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from auth.sesiones where cerrada and access_token = '%1'")
                                .arg(sesion->accessToken)),
              1);
    // The pasted address already ended in /rest/v1. Had it been kept, the requests would have gone
    // to /rest/v1/rest/v1.
    EXPECT_FALSE(gNube->pedidos().join(QLatin1Char(' ')).contains(QStringLiteral("/rest/v1/rest/")));
}

// The cases share one destino and run one after another, so something left behind by one failure
// would also show up in the checks of the next.
TEST_F(SupabaseTest, UnaConexionFallidaNoDejaNadaGuardadoNiSesionAbierta) {
    // An empty mensaje marks the case whose text is checked by its beginning only; the others must
    // match in full.
    struct Caso {
        QString correo, clave, url;
        bool sinAlmacen;
        QString mensaje;
    };
    const QString sinRol = QStringLiteral("El usuario no tiene un rol asignado (cajero o admin) en la tabla perfiles.");
    const std::vector<Caso> casos{
        {kAdmin, QStringLiteral("otra"), gNube->url(), false, QStringLiteral("Correo o contraseña incorrectos.")},
        {QStringLiteral("nadie@tienda.cl"), kClave, gNube->url(), false, QStringLiteral("Correo o contraseña incorrectos.")},
        {kSinRol, kClave, gNube->url(), false, sinRol},
        {kAdmin, kClave, gNube->url(), true, secretos::sinAlmacen()},
        {kAdmin, kClave, QStringLiteral("file:///etc"), false, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.correo.toStdString() + " " + c.url.toStdString());
        almacen->sinAlmacen = c.sinAlmacen;
        // Earlier tests may have left sessions open in this table, so the count is compared with
        // itself and not with 0. The account without a role has the right password, so its failure
        // comes after signing in, and that session must be closed on the server again.
        const qint64 abiertasAntes = gNube->numero(QStringLiteral("select count(*) from auth.sesiones where not cerrada"));
        const QString m = mensajeDe([&] {
            pruebas::esperar(destino->conectar(c.url, NubePrueba::kClaveAnon, c.correo, c.clave));
        });
        if (c.mensaje.isEmpty())
            EXPECT_TRUE(m.startsWith(QStringLiteral("La URL del proyecto no es válida."))) << m.toStdString();
        else
            EXPECT_EQ(m, c.mensaje);
        EXPECT_FALSE(destino->url().has_value());
        EXPECT_FALSE(destino->correoSesion().has_value());
        EXPECT_FALSE(destino->configurado());
        EXPECT_TRUE(almacen->datos.isEmpty());
        EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from auth.sesiones where not cerrada")), abiertasAntes);
    }
}

TEST_F(SupabaseTest, EnviarAplicaCadaOperacionUnaVezYTraduceLosRechazos) {
    conectar();
    const Json p = sobre(QStringLiteral("producto"), producto("a", 5000));
    // The same envelope, and so the same op_id, goes out twice. The second send must succeed
    // without adding a row, because to the till a repeat is a delivery like any other.
    enviar(p);
    enviar(p);  // the till did not get the answer and sends it again
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from operaciones")), 1);
    EXPECT_EQ(gNube->numero(QStringLiteral("select stock_milesimas from productos where id = 'a'")), 5000);
    EXPECT_EQ(gNube->numero(QStringLiteral("select costo from productos_costos where producto_id = 'a'")), 1200);
    // The server logged the envelope as the till stored it (jsonb keeps no key order, so compare unordered).
    const Json guardado = gNube->sql(QStringLiteral("select payload::text from operaciones"));
    EXPECT_EQ(nlohmann::json::parse(guardado[0][0].get<std::string>()), nlohmann::json::parse(p.dump()));

    // A sale whose line reuses another sale's line id: a unique key violation (409, class 23).
    auto venta = [](const std::string& id, const std::string& linea) {
        // Hides the fixture's venta in this test. It takes the line's id as a parameter, so that
        // two sales can share one, and sends no stock movements.
        return Json{{"venta",
                     {{"id", id}, {"folio", 1}, {"turno_id", "t"}, {"usuario_nombre", "Ana"},
                      {"confirmada_en", "2025-01-05T14:03:09.123Z"}, {"subtotal", 1990}, {"ajuste_redondeo", 0},
                      {"total", 1990}, {"cliente_id", nullptr}, {"cliente_nombre", nullptr}}},
                    {"items",
                     {{{"id", linea}, {"venta_id", id}, {"orden", 0}, {"producto_id", "a"}, {"sku", "P-a"},
                       {"nombre", "Pan"}, {"unidad", "kilo"}, {"precio_unitario", 1990}, {"cantidad_milesimas", 1000},
                       {"total_linea", 1990}}}},
                    {"pago", {{"id", "pago-" + id}, {"medio", "tarjeta"}, {"monto", 1990}, {"recibido", nullptr}, {"vuelto", nullptr}}},
                    {"movimientos", Json::array()}};
    };
    enviar(sobre(QStringLiteral("venta"), venta("v1", "l1")));
    try {
        enviar(sobre(QStringLiteral("venta"), venta("v2", "l1")));
        ADD_FAILURE() << "se esperaba un rechazo";
    } catch (const ErrorServidor& e) {
        // Compared by its beginning only, as PostgreSQL goes on with the name of the constraint.
        EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("El servidor rechazó el cambio: duplicate key value")))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.rechazado());
    }
    // Malformed data (class 22) is refused too; the failed operation left no trace.
    Json malo = sobre(QStringLiteral("producto"), producto("b", 1000));
    // Text where the server expects a number. The refusal names the field, and the message reaches
    // the user as the server wrote it.
    malo["datos"]["producto"]["precio"] = "mil";
    try {
        enviar(malo);
        ADD_FAILURE() << "se esperaba un rechazo";
    } catch (const ErrorServidor& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("El servidor rechazó el cambio: El campo «precio» debe ser number."));
        EXPECT_TRUE(e.rechazado());
    }
    // The product, counted once although it was sent twice, and sale v1. The two refused
    // operations were rolled back together with their log rows.
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from operaciones")), 2);

    // A cashier's till may send sales but not product changes: permission, never set aside.
    conectar(kCajero);
    try {
        enviar(sobre(QStringLiteral("producto"), producto("c", 1000)));
        ADD_FAILURE() << "se esperaba un rechazo";
    } catch (const ErrorServidor& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("Permiso denegado en el servidor: Solo un administrador puede cambiar productos."));
        // The operation itself is fine and would pass with another account, so it must not be
        // marked as rejected the way bad data is.
        EXPECT_FALSE(e.rechazado());
    }
    EXPECT_NO_THROW(enviar(sobre(QStringLiteral("venta"), venta("v3", "l3"))));

    // With nobody listening the failure is an ErrorRed, not an ErrorServidor: it says nothing
    // about the operation.
    gNube->matarHttp();
    EXPECT_EQ(mensajeDe([&] { enviar(sobre(QStringLiteral("venta"), venta("v4", "l4"))); }),
              QStringLiteral("RED No hay conexión con el servidor"));
}

TEST_F(SupabaseTest, LaSesionVencidaSeRenuevaYElTokenNuevoQuedaGuardado) {
    conectar();
    const auto antes = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    // Only the till's clock moves, ten seconds past the expiry, so it is the till that has to
    // notice and refresh before sending. The lambda refers to antes, which lives until the end of
    // the test.
    HoraChile::reloj = [&] { return QDateTime::fromSecsSinceEpoch(antes.expiraEn + 10); };
    enviar(sobre(QStringLiteral("producto"), producto("a", 1000)));
    // Read again from the store and not from destino: the renewed session must have been saved,
    // since refreshing uses up the old refresh token.
    const auto despues = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    EXPECT_NE(despues.refreshToken, antes.refreshToken);
    EXPECT_NE(despues.accessToken, antes.accessToken);
    // The old refresh token is spent on the server: only the stored one would work after a restart.
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from auth.refresh_tokens where revocado and token = '%1'")
                                .arg(antes.refreshToken)),
              1);
    HoraChile::relojDelSistema();
    // The new object has just the stored session to work with. With the clock back to normal its
    // access token is still valid, so this send proves that what was saved is usable.
    destino = nuevoDestino();  // a restart reads the stored session
    EXPECT_NO_THROW(enviar(sobre(QStringLiteral("producto"), producto("b", 1000))));
}

TEST_F(SupabaseTest, UnaSesionPerdidaEsUnErrorDeLaPasadaYNoDejaDeEstarConfigurado) {
    conectar();
    const auto s = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    // Revoked on the server (signed out elsewhere): refreshing fails, and it is not a password problem.
    gNube->sql(QStringLiteral("update auth.refresh_tokens set revocado = true"));
    // Past its expiry the session has to be refreshed before anything is sent, and that meets the
    // revoked token.
    HoraChile::reloj = [&] { return QDateTime::fromSecsSinceEpoch(s.expiraEn + 10); };
    EXPECT_EQ(mensajeDe([&] { enviar(sobre(QStringLiteral("producto"), producto("a", 1000))); }),
              QStringLiteral("Sesión de sincronización no válida: Invalid Refresh Token: Already Used. Vuelve a iniciar "
                             "sesión en Configuración."));
    HoraChile::relojDelSistema();
    // The credential store lost it: the destination stays configured and the failure is shown.
    almacen->datos.clear();
    // A new object is needed, because the old one could still hold the session in memory.
    // configurado() stays true with an empty store, so it does not depend on the secret being
    // there.
    destino = nuevoDestino();
    EXPECT_TRUE(destino->configurado());
    EXPECT_EQ(mensajeDe([&] { enviar(sobre(QStringLiteral("producto"), producto("a", 1000))); }),
              QStringLiteral("Falta iniciar sesión de sincronización en Configuración."));
}

TEST_F(SupabaseTest, DesconectarCierraLaSesionYConservaUrlYClave) {
    conectar();
    // Read before disconnecting, which empties the store; the token is needed afterwards to find
    // the session on the server.
    const auto s = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    pruebas::esperar(destino->desconectar());
    EXPECT_EQ(destino->url(), gNube->url());
    EXPECT_EQ(destino->claveAnon(), NubePrueba::kClaveAnon);
    EXPECT_FALSE(destino->correoSesion().has_value());
    EXPECT_FALSE(destino->rolRemoto().has_value());
    EXPECT_FALSE(destino->configurado());
    EXPECT_TRUE(almacen->datos.isEmpty());
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from auth.sesiones where cerrada and access_token = '%1'")
                                .arg(s.accessToken)),
              1);
}

TEST_F(SupabaseTest, LeerCatalogoPorPaginasConCostosYUltimoFolio) {
    conectar();
    // The ids are padded, p00001 to p02500, so their text order is also their numeric order. With
    // 2500 rows the catalogue cannot fit in a page of 1000.
    gNube->sql(QStringLiteral(
        "insert into productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas) "
        "select 'p' || lpad(i::text, 5, '0'), 'S' || i, 'Producto ' || i, 'General', 'unidad', i, i * 1000 "
        "from generate_series(1, 2500) i"));
    gNube->sql(QStringLiteral("insert into productos_costos (producto_id, costo) values ('p00007', 700)"));
    gNube->sql(QStringLiteral("insert into clientes (id, nombre, rut) values ('c1', 'Ana', '15.432.109-8')"));

    CatalogoNube c = pruebas::esperar(destino->leerCatalogo());
    ASSERT_EQ(c.productos.size(), 2500u);
    EXPECT_EQ(c.ultimoFolio, 0);
    ASSERT_EQ(c.clientes.size(), 1u);
    EXPECT_EQ(c.clientes[0]["rut"], "15.432.109-8");
    // Counts the products that got a cost. Together with the check on p00007 it shows that the
    // single cost reached its own product and no other.
    int conCosto = 0;
    for (const auto& p : c.productos) {
        if (p["id"] == "p00007") {
            EXPECT_EQ(p["costo"], 700);
        }
        conCosto += !p["costo"].is_null();
    }
    EXPECT_EQ(conCosto, 1);
    QStringList paginas;
    for (const auto& l : gNube->pedidos())
        if (l.startsWith(QLatin1String("GET /rest/v1/productos?")))
            paginas << l;
    // The short third page does not end the reading; only an empty one does. The offset advances
    // by the rows received, so after 500 rows at 2000 the next request asks for 2500 and not 3000.
    ASSERT_EQ(paginas.size(), 4);
    const int desde[] = {0, 1000, 2000, 2500};  // 1000, 1000 and 500 rows, then an empty page
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("offset=%1&limit=1000").arg(desde[i]))) << paginas[i].toStdString();
    // Paging by offset needs a fixed order: without it the server could return rows in another
    // order for each page, repeating some and missing others.
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("order=id.desc.nullslast")));

    // Highest folio; and a project made without the costs table still downloads.
    gNube->sql(QStringLiteral("insert into ventas (id, folio, confirmada_en, subtotal, total) values "
                              "('v1', 41, now(), 1, 1), ('v2', 120, now(), 1, 1)"));
    // Renaming the table hides it from the API, like a project that never had it. The database is
    // shared by the suite, so the name has to be put back whatever happens.
    gNube->sql(QStringLiteral("alter table productos_costos rename to costos_aparte"));
    try {
        c = pruebas::esperar(destino->leerCatalogo());
    } catch (...) {
        // Restored on this path too: SetUp truncates productos_costos by name and would fail in
        // the tests that follow.
        gNube->sql(QStringLiteral("alter table costos_aparte rename to productos_costos"));
        throw;
    }
    gNube->sql(QStringLiteral("alter table costos_aparte rename to productos_costos"));
    EXPECT_EQ(c.ultimoFolio, 120);
    for (const auto& p : c.productos)
        ASSERT_TRUE(p["costo"].is_null());
}

TEST_F(SupabaseTest, ElDestinoDestruidoMientrasEsperaLaRedNoSeTocaDespues) {
    conectar();
    // The 400 ms delay leaves time to destroy everything while the request is under way. The port
    // is kept because destino saved the address with it.
    gNube->iniciarHttp(gNube->puerto(), {QStringLiteral("--retraso-ms"), QStringLiteral("400")});
    ColaSync cola(*base);
    auto motor = std::make_unique<MotorSync>(cola, *destino);
    base->transaccion([&] { base->encolar(QStringLiteral("producto"), QStringLiteral("a"), producto("a", 1)); });
    auto pasada = motor->sincronizar();
    // The request reached the stand-in, which holds its answer back.
    ASSERT_TRUE(pruebas::esperarQue([&] { return !gNube->lineas(QStringLiteral("LLEGO ")).isEmpty(); }));
    // Destroyed from the outside in: motor refers to destino, and destino to base. The pass
    // started above is still waiting for its answer at this point.
    motor.reset();
    destino.reset();
    base.reset();
    // The answer arrives now; AddressSanitizer catches any touch of what was freed.
    EXPECT_EQ(pruebas::esperar(std::move(pasada)), 0);
    EXPECT_FALSE(gNube->lineas(QStringLiteral("PEDIDO "), 1).isEmpty());
    // The window is longer than the server's delay of 400 ms, so a late callback has time to run
    // while the test is still there to see it.
    pruebas::ventanaSinCambios(500);
}

// A plain TEST, without the fixture: the exceptions are made by hand, so this runs also where
// PostgreSQL cannot.
TEST(TraduccionSupabase, CadaFallaDaSuMensajeYSuMarcaDeRechazo) {
    using supabase::ErrorAuth;
    using supabase::ErrorDatos;
    // inicio tells traducir that the failure came from signing in with a password. rechazado is
    // compared for an ErrorServidor only; in the rows that expect "RED ..." it is not looked at.
    struct Caso {
        std::exception_ptr falla;
        bool inicio;
        QString mensaje;  // "RED ..." for ErrorRed
        bool rechazado;
    };
    const QString sesion = QStringLiteral("Sesión de sincronización no válida: %1. Vuelve a iniciar sesión en Configuración.");
    // The status alone does not decide. Codes 23505 and 22P02 blame the data and are marked as
    // rejected; 42501 gives the permission text without the mark, and 42T01 the same text with it.
    // 503, 504 and an unreadable 200 count as no connection, while 500 is a failure of the server.
    // An ErrorServidor already translated keeps its message and its mark.
    const std::vector<Caso> casos{
        {std::make_exception_ptr(ErrorDatos(409, "23505", "duplicate key")), false,
         "El servidor rechazó el cambio: duplicate key", true},
        {std::make_exception_ptr(ErrorDatos(400, "22P02", "invalid input syntax")), false,
         "El servidor rechazó el cambio: invalid input syntax", true},
        {std::make_exception_ptr(ErrorDatos(403, "42501", "sin permiso")), false, "Permiso denegado en el servidor: sin permiso", false},
        {std::make_exception_ptr(ErrorDatos(404, "PGRST202", "no function")), false, "El servidor rechazó el cambio: no function", false},
        {std::make_exception_ptr(ErrorDatos(503, "", "HTTP 503")), false, "RED No hay conexión con el servidor", false},
        {std::make_exception_ptr(ErrorDatos(400, "42T01", "Solo un administrador puede eliminar ventas.")), false,
         "Permiso denegado en el servidor: Solo un administrador puede eliminar ventas.", true},
        {std::make_exception_ptr(ErrorDatos(200, "", "respuesta no válida del servidor")), false,
         "RED No hay conexión con el servidor", false},
        {std::make_exception_ptr(ErrorDatos(500, "", "HTTP 500")), false,
         "El servidor de la nube tuvo una falla (HTTP 500).", false},
        {std::make_exception_ptr(ErrorDatos(401, "", "Invalid API key")), false,
         "La clave pública no corresponde a este proyecto. Cópiala de nuevo desde Supabase › Project Settings › API.", false},
        {std::make_exception_ptr(ErrorAuth(401, "", "Invalid API key")), true,
         "La clave pública no corresponde a este proyecto. Cópiala de nuevo desde Supabase › Project Settings › API.", false},
        {std::make_exception_ptr(ErrorAuth(500, "", "HTTP 500")), true,
         "El servidor de la nube tuvo una falla (HTTP 500).", false},
        {std::make_exception_ptr(ErrorAuth(429, "over_email_send_rate_limit", "Email rate limit exceeded")), true,
         "El servidor recibió demasiados intentos seguidos. Espera unos minutos y vuelve a intentarlo.", false},
        {std::make_exception_ptr(ErrorAuth(400, "invalid_credentials", "Invalid login credentials")), true,
         "Correo o contraseña incorrectos.", false},
        // The same code outside a password sign-in, and any other 400, is a session problem.
        {std::make_exception_ptr(ErrorAuth(400, "invalid_credentials", "Invalid login credentials")), false,
         sesion.arg("Invalid login credentials"), false},
        {std::make_exception_ptr(ErrorAuth(400, "refresh_token_not_found", "Invalid Refresh Token")), false,
         sesion.arg("Invalid Refresh Token"), false},
        {std::make_exception_ptr(ErrorAuth(400, "session_expired", "Session Expired")), true, sesion.arg("Session Expired"), false},
        {std::make_exception_ptr(ErrorAuth(504, "", "HTTP 504")), true, "RED No hay conexión con el servidor", false},
        {std::make_exception_ptr(supabase::ErrorTransporte("Connection refused")), false, "RED No hay conexión con el servidor", false},
        {std::make_exception_ptr(ErrorServidor("ya traducido", true)), false, "ya traducido", true},
        {std::make_exception_ptr(std::runtime_error("otra cosa")), false, "otra cosa", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje.toStdString());
        try {
            // traducir returns the new exception instead of throwing it, so it has to be rethrown
            // to see its type. A type other than these two escapes and fails the test.
            std::rethrow_exception(DestinoSupabase::traducir(c.falla, c.inicio));
        } catch (const ErrorRed& e) {
            EXPECT_EQ(QStringLiteral("RED ") + e.mensaje(), c.mensaje);
        } catch (const ErrorServidor& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje);
            EXPECT_EQ(e.rechazado(), c.rechazado);
        }
    }
}

TEST_F(SupabaseTest, UnaCuentaCajeroSoloAgregaVentasYAbreYCierraSusTurnos) {
    // What the owner's account already sent: two products, a closed shift and an open one of another till, a sale.
    conectar(kAdmin);
    enviar(sobre(QStringLiteral("producto"), producto("a", 5000)));
    enviar(sobre(QStringLiteral("producto"), producto("b", 7000)));
    enviar(sobre(QStringLiteral("turno"), turno("t-cerrado", true)));
    Json ajeno = sobre(QStringLiteral("turno"), turno("t-ajeno", false));
    ajeno["tarvo_id"] = "0a4e28ba-2fa1-41d2-883f-0016d3cca999";  // another till
    enviar(ajeno);
    // Takes 1000 from the 5000 of product a. The movements in the cases below therefore start from
    // 4000.
    enviar(sobre(QStringLiteral("venta"), venta("v-otra", "a", 1000, {movimiento("m-otra", "a", 5000, 4000)})));
    conectar(kCajero);

    const QString prohibido = QStringLiteral("Permiso denegado en el servidor: ");
    const QString lineas = prohibido + QStringLiteral(
        "Con rol cajero cada movimiento de stock de una venta debe descontar lo de una de sus líneas.");
    // The cases break one rule at a time. In the second, m2 matches the sale's line but m3 adds to
    // b, which the sale does not contain; in the fourth the line takes 1000 while the delta is
    // +999995000; in the fifth each movement fits the line, but there are two for one line.
    const struct {
        const char* que;
        QString tipo;
        Json datos;
        QString mensaje;
    } casos[] = {
        {"eliminar una venta", "venta",
         {{"venta", {{"id", "v-otra"}, {"folio", 1}}}, {"eliminada", true}, {"movimientos", {movimiento("m1", "a", 4000, 5000, "ajuste")}}},
         prohibido + "Solo un administrador puede eliminar ventas."},
        {"subir el stock de otro producto", "venta",
         venta("v1", "a", 1000, {movimiento("m2", "a", 4000, 3000), movimiento("m3", "b", 7000, 999999000)}), lineas},
        {"un movimiento que no es de venta", "venta",
         venta("v2", "a", 1000, {movimiento("m4", "a", 4000, 3000, "ajuste")}),
         prohibido + "Con rol cajero solo se aceptan movimientos de stock de tipo venta."},
        {"un delta distinto de la línea", "venta", venta("v3", "a", 1000, {movimiento("m5", "a", 4000, 999999000)}), lineas},
        {"dos movimientos por una línea", "venta",
         venta("v4", "a", 1000, {movimiento("m6", "a", 4000, 3000), movimiento("m7", "a", 3000, 2000)}), lineas},
        {"reabrir un turno cerrado", "turno", turno("t-cerrado", false),
         prohibido + "Con rol cajero no se puede cambiar un turno cerrado."},
        {"cerrar el turno de otra cuenta", "turno", turno("t-ajeno", true, 0),
         prohibido + "Con rol cajero solo se pueden abrir y cerrar los turnos propios."},
    };
    // Taken once, before the loop: the refused operations must leave the cloud as it was, the log
    // in operaciones included, so the same photo serves for all of them.
    const QString antes = foto();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        bool apartable = false;
        EXPECT_EQ(rechazo(sobre(c.tipo, c.datos), &apartable), c.mensaje);
        // Set aside by the queue after its attempts, so that the rest goes on; nothing changed in the cloud.
        EXPECT_TRUE(apartable);
        EXPECT_EQ(foto(), antes);
    }

    // What it may do: open and close its own shift, and add a sale that takes its lines from the stock. The
    // stock moves by the line only, whatever absolute values the movement carries.
    EXPECT_EQ(rechazo(sobre(QStringLiteral("turno"), turno("t-propio", false))), "sin error");
    // The absolute values are absurd but the delta is -1500, just what the line takes, so the sale
    // is accepted. The stock goes from 4000 to 2500, as checked below, and not to 999999000.
    EXPECT_EQ(rechazo(sobre(QStringLiteral("venta"),
                            venta("v5", "a", 1500, {movimiento("m8", "a", 999999000 + 1500, 999999000)}))),
              "sin error");
    EXPECT_EQ(rechazo(sobre(QStringLiteral("turno"), turno("t-propio", true))), "sin error");
    EXPECT_EQ(gNube->numero(QStringLiteral("select stock_milesimas from productos where id = 'a'")), 2500);
    EXPECT_EQ(gNube->numero(QStringLiteral("select stock_milesimas from productos where id = 'b'")), 7000);
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from venta_items where venta_id = 'v5'")), 1);
    EXPECT_EQ(gNube->numero(QStringLiteral("select efectivo_contado from turnos where id = 't-propio' and estado = 'cerrado'")),
              15000);
    // Still the amount the owner's account sent. The refused reopening carried a null there, so a
    // change would show.
    EXPECT_EQ(gNube->numero(QStringLiteral("select efectivo_contado from turnos where id = 't-cerrado'")), 15000);
}

TEST_F(SupabaseTest, UnStockAntiguoQueLlegaTardeNoHaceRetrocederLaNube) {
    conectar();
    // 10:00 the product with 10 000; 11:00 a sale takes 1 000 (its operation set aside on the till); 12:00 the
    // stock is counted again at 10 000 and that change reaches the cloud first.
    enviar(sobre(QStringLiteral("producto"), producto("a", 10000), QString(), "2025-01-05T10:00:00.000Z"));
    // Built now with its hour of 11:00 but sent only after the count, which is how an operation
    // retried late reaches the cloud.
    const Json tarde = sobre(QStringLiteral("venta"),
                             venta("v1", "a", 1000, {movimiento("m1", "a", 10000, 9000, "venta", "2025-01-05T11:00:00.000Z")},
                                   "2025-01-05T11:00:00.000Z"),
                             QString(), "2025-01-05T11:00:00.000Z");
    // The count brings both the product row with 10000 and the movement that explains it, 9000 to
    // 10000, dated 12:00.
    Json conteo = producto("a", 10000);
    conteo["movimiento"] = movimiento("m2", "a", 9000, 10000, "ajuste", "2025-01-05T12:00:00.000Z");
    enviar(sobre(QStringLiteral("producto"), conteo, QString(), "2025-01-05T12:00:00.000Z"));
    enviar(tarde);
    // Subtracting the late sale would give 9000, though the count at 12:00 already took it into
    // account. Its movement and the sale itself are stored all the same, so the history stays
    // complete.
    EXPECT_EQ(gNube->numero(QStringLiteral("select stock_milesimas from productos where id = 'a'")), 10000);
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from movimientos_stock where producto_id = 'a'")), 2);
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from ventas where id = 'v1'")), 1);

    // A newer sale moves it; an older product row still brings its price, but not its stock.
    enviar(sobre(QStringLiteral("venta"),
                 venta("v2", "a", 500, {movimiento("m3", "a", 10000, 9500, "venta", "2025-01-05T13:00:00.000Z")},
                       "2025-01-05T13:00:00.000Z"),
                 QString(), "2025-01-05T13:00:00.000Z"));
    // Dated 12:30, after the count but before the sale of 13:00. Its stock of 10000 is therefore
    // out of date, and the cloud keeps 10000 - 500 = 9500.
    Json viejo = producto("a", 10000);
    viejo["producto"]["precio"] = 2500;
    enviar(sobre(QStringLiteral("producto"), viejo, QString(), "2025-01-05T12:30:00.000Z"));
    EXPECT_EQ(gNube->numero(QStringLiteral("select stock_milesimas from productos where id = 'a'")), 9500);
    EXPECT_EQ(gNube->numero(QStringLiteral("select precio from productos where id = 'a'")), 2500);
}

TEST_F(SupabaseTest, SoloElReciboDeLaOperacionCuentaComoEntrega) {
    conectar();
    // A proxy or a portal answering "200" with nothing, with its page or with another operation's receipt:
    // before the server saw the operation, or after.
    for (const char* falla : {"200_vacio", "200_html", "200_otro", "200_vacio_tras"}) {
        SCOPED_TRACE(falla);
        // The fault hits one request and is then used up, which is why the second send below
        // succeeds without restarting the server.
        gNube->iniciarHttp(gNube->puerto(), {QStringLiteral("--fallas"), QString::fromLatin1(falla)});
        const Json s = sobre(QStringLiteral("producto"), producto("a", 1000));
        bool apartable = true;
        EXPECT_EQ(rechazo(s, &apartable), QStringLiteral("RED No hay conexión con el servidor"));
        // Sent again, it is delivered, and applied once.
        EXPECT_EQ(rechazo(s), QStringLiteral("sin error"));
        // Counted by op_id, since the operations of earlier rounds stay in the table. In the round
        // "200_vacio_tras" the operation was already applied when the till took it for lost, and
        // the repeat must not add a second row.
        EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from operaciones where op_id = '%1'")
                                    .arg(QString::fromStdString(s["op_id"].get<std::string>()))),
                  1);
    }
    // The receipt names the operation, also when it had been applied before.
    const auto sesion = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    // Calls pos_sync directly, without destino, to see the receipt itself, which enviar does not
    // return.
    const supabase::Cliente cliente(gNube->url(), NubePrueba::kClaveAnon);
    // The id is fixed because the same body goes out twice: the first receipt must say ya_aplicada
    // false and the second true.
    const Json s = sobre(QStringLiteral("producto"), producto("b", 1000), QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427"));
    const QByteArray cuerpo = QByteArray::fromStdString(Json{{"op", s}}.dump());
    for (const bool antes : {false, true}) {
        const Json r = pruebas::esperar(
            cliente.rpc(QStringLiteral("pos_sync"), cuerpo, sesion.accessToken, pruebas::limiteEsperaMs));
        EXPECT_EQ(r, (Json{{"op_id", "1b4e28ba-2fa1-41d2-883f-0016d3cca427"}, {"ya_aplicada", antes}}));
    }
}

TEST_F(SupabaseTest, UnaOperacionDemasiadoGrandeSeRechazaComoDatoMalo) {
    conectar(kCajero);
    Json larga = venta("v1", "a", 1000, Json::array());
    // Adds 2000 copies to the line already there, which makes 2001, one over the limit. Each copy
    // gets its own id, so that repeated ids cannot be the reason for the refusal.
    for (int i = 1; i <= 2000; ++i) {
        Json l = larga["items"][0];
        l["id"] = "l" + std::to_string(i);
        larga["items"].push_back(l);
    }
    Json pesada = venta("v2", "a", 1000, Json::array());
    // The name alone takes 2100000 bytes, and the rest of the envelope adds a few more. The exact
    // size is not fixed, so the expected text stops at "2100" and is compared by its beginning.
    pesada["venta"]["cliente_nombre"] = std::string(2100000, 'x');
    const struct {
        const char* que;
        Json datos;
        QString mensaje;
    } casos[] = {
        {"2001 líneas", larga,
         "El servidor rechazó el cambio: El campo «items» trae 2001 elementos; la nube acepta hasta 2000 por operación."},
        {"más de 2 MB", pesada, "El servidor rechazó el cambio: La operación ocupa 2100"},
    };
    const QString antes = foto();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        bool apartable = false;
        EXPECT_TRUE(rechazo(sobre(QStringLiteral("venta"), c.datos), &apartable).startsWith(c.mensaje));
        // Sending it again would fail in the same way, so it must be marked as rejected for the
        // queue to be able to set it aside.
        EXPECT_TRUE(apartable);
        EXPECT_EQ(foto(), antes);
    }
}

TEST_F(SupabaseTest, LaSeguridadPorFilaPreguntaElRolUnaVezPorConsulta) {
    // A few hundred rows in every table the owner reads.
    for (const char* sql : {
             "insert into productos (id, sku, nombre, categoria, unidad, precio) select 'p'||g, 's'||g, 'n', 'c', 'u', g "
             "from generate_series(1, 300) g",
             "insert into productos_costos (producto_id, costo) select 'p'||g, g from generate_series(1, 300) g",
             "insert into clientes (id, nombre) select 'c'||g, 'Ana' from generate_series(1, 300) g",
             "insert into turnos (id, numero, estado, abierto_en, fondo_inicial) select 't'||g, g, 'cerrado', now(), 0 "
             "from generate_series(1, 300) g",
             "insert into turnos_cierres (turno_id, efectivo_contado) select 't'||g, g from generate_series(1, 300) g",
             "insert into ventas (id, folio, confirmada_en, subtotal, total) select 'v'||g, g, now(), g, g "
             "from generate_series(1, 300) g",
             "insert into venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, precio_unitario, "
             "cantidad_milesimas, total_linea) select 'l'||g, 'v'||g, 0, 'p'||g, 's', 'n', 'u', 1, 1000, 1 "
             "from generate_series(1, 300) g",
             "insert into pagos (id, venta_id, medio, monto) select 'g'||g, 'v'||g, 'tarjeta', g from generate_series(1, 300) g",
             "insert into movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas, "
             "stock_nuevo_milesimas, origen, creado_en) select 'm'||g, 'p'||g, 'venta', -1, 1, 0, 'o', now() "
             "from generate_series(1, 300) g",
             "insert into operaciones (op_id, tipo, tarvo_id, creado_en, payload) select gen_random_uuid(), 'venta', "
             "gen_random_uuid(), now(), '{}' from generate_series(1, 300) g"})
        gNube->sql(QString::fromLatin1(sql));
    for (const char* tabla : {"perfiles", "productos", "productos_costos", "clientes", "turnos", "turnos_cierres", "ventas",
                              "venta_items", "pagos", "movimientos_stock", "operaciones"}) {
        // One transaction counts the rows as authenticated, with the admin's id in the claims, and
        // keeps the number in a local setting, because it has to survive "reset role". It then
        // counts again as the connection's own role and reads how often mi_rol ran; that view
        // covers the current transaction only.
        SCOPED_TRACE(tabla);
        // As the owner's account: every row is visible, and the role was asked once for the whole query.
        const Json r = gNube->sql(
            QStringLiteral("begin; set track_functions = 'all'; set local role authenticated; "
                           "select set_config('request.jwt.claims', '{\"sub\":\"%1\",\"role\":\"authenticated\"}', true); "
                           "select set_config('prueba.filas', (select count(*) from %2)::text, true); reset role; "
                           "select current_setting('prueba.filas')::bigint, (select count(*) from %2), "
                           "coalesce((select sum(calls) from pg_stat_xact_user_functions where funcname = 'mi_rol'), 0)")
                .arg(gIdAdmin, QLatin1String(tabla)));
        // Reads a column of the single result row, which may arrive as a number or as text. 0 is
        // the rows the account saw, 1 the rows there are, 2 the calls to mi_rol.
        const auto n = [&](int i) { return r[0][i].is_string() ? std::stoll(r[0][i].get<std::string>()) : r[0][i].get<qint64>(); };
        // Guards the two checks below: on an empty table the row counts would agree without
        // proving anything.
        EXPECT_GE(n(1), 3);
        EXPECT_EQ(n(0), n(1));
        // A policy that asked for the role row by row would show about 300 calls here for the
        // tables filled above.
        EXPECT_EQ(n(2), 1);
    }
}

TEST_F(SupabaseTest, DesconectarConLaSesionVencidaLaCierraEnElServidor) {
    conectar();
    const auto s = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    // The access token ran out on both clocks: the auth server no longer takes it for signing out.
    gNube->sql(QStringLiteral("update auth.sesiones set expira_en = now() - interval '1 minute' where access_token = '%1'")
                   .arg(s.accessToken));
    // Moves the till's clock as well, so that both sides agree that the access token has run out.
    HoraChile::reloj = [&] { return QDateTime::fromSecsSinceEpoch(s.expiraEn + 10); };
    pruebas::esperar(destino->desconectar());
    EXPECT_TRUE(almacen->datos.isEmpty());
    // The session is found through the refresh token it had before and not through its access
    // token, so the check also holds if disconnecting renewed the access token on the way.
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from auth.sesiones s join auth.refresh_tokens r on "
                                           "r.sesion_id = s.id where r.token = '%1' and s.cerrada")
                                .arg(s.refreshToken)),
              1);
    // Its refresh token opens nothing any more.
    const supabase::Cliente cliente(gNube->url(), NubePrueba::kClaveAnon);
    // Tried with a separate client, as destino no longer has the session.
    EXPECT_THROW(pruebas::esperar(cliente.refrescar(s.refreshToken, pruebas::limiteEsperaMs)), supabase::ErrorAuth);
}

TEST_F(SupabaseTest, LosIngresosRechazadosYLasFallasDelServidorTienenSuTexto) {
    const struct {
        const char* que;
        QStringList opciones;
        QString correo;
        QString mensaje;
    } casos[] = {
        {"correo sin confirmar", {}, kSinConfirmar,
         "La cuenta de la tarvo aún no tiene su correo confirmado. Confírmalo con el mensaje que envió Supabase, o "
         "márcala como confirmada en Authentication › Users, y vuelve a conectar."},
        {"demasiados intentos", {QStringLiteral("--limitar-ingresos")}, kAdmin,
         "El servidor recibió demasiados intentos seguidos. Espera unos minutos y vuelve a intentarlo."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        gNube->iniciarHttp(gNube->puerto(), c.opciones);
        EXPECT_EQ(mensajeDe([&] { conectar(c.correo); }), c.mensaje);
        EXPECT_FALSE(destino->configurado());
    }
    // Back to a server without the sign-in limit, which would refuse this connection too. Signing
    // in before the faults below leaves a stored session, so that they hit the sending and not the
    // sign-in.
    gNube->iniciarHttp(gNube->puerto());
    conectar();
    // A server's own page is never shown: neither its markup nor its words.
    for (const char* falla : {"500_html", "500_vacio"}) {
        SCOPED_TRACE(falla);
        gNube->iniciarHttp(gNube->puerto(), {QStringLiteral("--fallas"), QString::fromLatin1(falla)});
        // Starts as true, so the check for false below holds only if an ErrorServidor was caught
        // and said so. A failure of the server says nothing against the operation, which must stay
        // in the queue.
        bool apartable = true;
        EXPECT_EQ(rechazo(sobre(QStringLiteral("producto"), producto("a", 1)), &apartable),
                  QStringLiteral("El servidor de la nube tuvo una falla (HTTP 500)."));
        EXPECT_FALSE(apartable);
    }
}

}  // namespace test_sync_supabase

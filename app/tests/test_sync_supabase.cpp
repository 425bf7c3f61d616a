// DestinoSupabase and the engine against the real SQL of nube/esquema.sql behind the Supabase stand-in.
#include "apoyo_nube.h"
#include "esperar.h"
#include "sync/motor.h"
#include "sync_supabase.h"
#include "tiempo.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
const QString kAdmin = QStringLiteral("admin@tienda.cl");
const QString kCajero = QStringLiteral("cajero@tienda.cl");
const QString kSinRol = QStringLiteral("sinrol@tienda.cl");
const QString kClave = QStringLiteral("clave \"con\" comillas ñ");

std::unique_ptr<NubePrueba> gNube;
QString gPorque;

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

class SupabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gNube = NubePrueba::iniciar(&gPorque);
        if (!gNube)
            return;
        gNube->crearUsuario(kAdmin, kClave, QStringLiteral("admin"));
        gNube->crearUsuario(kCajero, kClave, QStringLiteral("cajero"));
        gNube->crearUsuario(kSinRol, kClave, QString());
    }
    static void TearDownTestSuite() { gNube.reset(); }

    void SetUp() override {
        if (!gNube)
            GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << gPorque.toStdString();
        gNube->iniciarHttp();
        gNube->sql(QStringLiteral("truncate productos, productos_costos, clientes, turnos, ventas, venta_items, pagos, "
                                  "movimientos_stock, operaciones"));
    }
    void TearDown() override { HoraChile::relojDelSistema(); }

    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(QStringLiteral(":memory:"));
    std::shared_ptr<AlmacenMemoria> almacen = std::make_shared<AlmacenMemoria>();
    std::unique_ptr<DestinoSupabase> destino = std::make_unique<DestinoSupabase>(*base, almacen);

    QString conectar(const QString& correo = kAdmin) {
        return pruebas::esperar(destino->conectar(gNube->url(), NubePrueba::kClaveAnon, correo, kClave));
    }
    static Json sobre(const QString& tipo, const Json& datos, QString opId = QString()) {
        if (opId.isEmpty())
            opId = QStringLiteral("1b4e28ba-2fa1-41d2-883f-%1").arg(qulonglong(QRandomGenerator::global()->generate64() % 1000000000000ULL), 12, 10, QLatin1Char('0'));
        Json j;
        j["op_id"] = opId.toStdString();
        j["tipo"] = tipo.toStdString();
        j["tarvo_id"] = "0a4e28ba-2fa1-41d2-883f-0016d3cca420";
        j["creado_en"] = "2025-01-05T14:03:09.123Z";
        j["datos"] = datos;
        return j;
    }
    static Json producto(const std::string& id, qint64 stock, std::optional<qint64> costo = 1200) {
        return {{"producto",
                 {{"id", id}, {"sku", "P-" + id}, {"codigo_barras", nullptr}, {"nombre", "Pan " + id},
                  {"categoria", "Panadería"}, {"unidad", "kilo"}, {"precio", 1990},
                  {"costo", costo ? Json(*costo) : Json()}, {"stock_milesimas", stock}, {"stock_minimo_milesimas", 0},
                  {"activo", true}}},
                {"movimiento", nullptr}};
    }
    void enviar(const Json& s) { pruebas::esperar(destino->enviar(BaseLocal::aTexto(s))); }
};
}  // namespace

TEST_F(SupabaseTest, ConectarGuardaLaConexionLimpiaYLaSesionSoloEnElAlmacen) {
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
    const auto sesion = supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    ASSERT_TRUE(sesion.has_value());
    Sentencia s(base->db(), "SELECT COUNT(*) FROM configuracion WHERE valor LIKE ? OR valor LIKE ?");
    s.args(QStringLiteral("%") + sesion->accessToken + QStringLiteral("%"),
           QStringLiteral("%") + sesion->refreshToken + QStringLiteral("%"));
    s.paso();
    EXPECT_EQ(s.entero(0), 0);
    EXPECT_EQ(pruebas::esperar(destino->conectar(gNube->url(), NubePrueba::kClaveAnon, kCajero, kClave)), "cajero");
    EXPECT_EQ(almacen->datos.size(), 1) << "the previous account's session is forgotten";
}

TEST_F(SupabaseTest, UnaConexionFallidaNoDejaNadaGuardadoNiSesionAbierta) {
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
        EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("El servidor rechazó el cambio: duplicate key value")))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.rechazado());
    }
    // Malformed data (class 22) is refused too; the failed operation left no trace.
    Json malo = sobre(QStringLiteral("producto"), producto("b", 1000));
    malo["datos"]["producto"]["precio"] = "mil";
    try {
        enviar(malo);
        ADD_FAILURE() << "se esperaba un rechazo";
    } catch (const ErrorServidor& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("El servidor rechazó el cambio: El campo «precio» debe ser number."));
        EXPECT_TRUE(e.rechazado());
    }
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from operaciones")), 2);

    // A cashier's till may send sales but not product changes: permission, never set aside.
    conectar(kCajero);
    try {
        enviar(sobre(QStringLiteral("producto"), producto("c", 1000)));
        ADD_FAILURE() << "se esperaba un rechazo";
    } catch (const ErrorServidor& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("Permiso denegado en el servidor: Solo un administrador puede cambiar productos."));
        EXPECT_FALSE(e.rechazado());
    }
    EXPECT_NO_THROW(enviar(sobre(QStringLiteral("venta"), venta("v3", "l3"))));

    gNube->matarHttp();
    EXPECT_EQ(mensajeDe([&] { enviar(sobre(QStringLiteral("venta"), venta("v4", "l4"))); }),
              QStringLiteral("RED No hay conexión con el servidor"));
}

TEST_F(SupabaseTest, LaSesionVencidaSeRenuevaYElTokenNuevoQuedaGuardado) {
    conectar();
    const auto antes = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    HoraChile::reloj = [&] { return QDateTime::fromSecsSinceEpoch(antes.expiraEn + 10); };
    enviar(sobre(QStringLiteral("producto"), producto("a", 1000)));
    const auto despues = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    EXPECT_NE(despues.refreshToken, antes.refreshToken);
    EXPECT_NE(despues.accessToken, antes.accessToken);
    // The old refresh token is spent on the server: only the stored one would work after a restart.
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from auth.refresh_tokens where revocado and token = '%1'")
                                .arg(antes.refreshToken)),
              1);
    HoraChile::relojDelSistema();
    destino = std::make_unique<DestinoSupabase>(*base, almacen);  // a restart reads the stored session
    EXPECT_NO_THROW(enviar(sobre(QStringLiteral("producto"), producto("b", 1000))));
}

TEST_F(SupabaseTest, UnaSesionPerdidaEsUnErrorDeLaPasadaYNoDejaDeEstarConfigurado) {
    conectar();
    const auto s = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
    // Revoked on the server (signed out elsewhere): refreshing fails, and it is not a password problem.
    gNube->sql(QStringLiteral("update auth.refresh_tokens set revocado = true"));
    HoraChile::reloj = [&] { return QDateTime::fromSecsSinceEpoch(s.expiraEn + 10); };
    EXPECT_EQ(mensajeDe([&] { enviar(sobre(QStringLiteral("producto"), producto("a", 1000))); }),
              QStringLiteral("Sesión de sincronización no válida: Invalid Refresh Token: Already Used. Vuelve a iniciar "
                             "sesión en Configuración."));
    HoraChile::relojDelSistema();
    // The credential store lost it: the destination stays configured and the failure is shown.
    almacen->datos.clear();
    destino = std::make_unique<DestinoSupabase>(*base, almacen);
    EXPECT_TRUE(destino->configurado());
    EXPECT_EQ(mensajeDe([&] { enviar(sobre(QStringLiteral("producto"), producto("a", 1000))); }),
              QStringLiteral("Falta iniciar sesión de sincronización en Configuración."));
}

TEST_F(SupabaseTest, DesconectarCierraLaSesionYConservaUrlYClave) {
    conectar();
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
    ASSERT_EQ(paginas.size(), 4);
    const int desde[] = {0, 1000, 2000, 2500};  // 1000, 1000 and 500 rows, then an empty page
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("offset=%1&limit=1000").arg(desde[i]))) << paginas[i].toStdString();
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("order=id.desc.nullslast")));

    // Highest folio; and a project made without the costs table still downloads.
    gNube->sql(QStringLiteral("insert into ventas (id, folio, confirmada_en, subtotal, total) values "
                              "('v1', 41, now(), 1, 1), ('v2', 120, now(), 1, 1)"));
    gNube->sql(QStringLiteral("alter table productos_costos rename to costos_aparte"));
    try {
        c = pruebas::esperar(destino->leerCatalogo());
    } catch (...) {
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
    gNube->iniciarHttp(gNube->puerto(), {QStringLiteral("--retraso-ms"), QStringLiteral("400")});
    ColaSync cola(*base);
    auto motor = std::make_unique<MotorSync>(cola, *destino);
    base->transaccion([&] { base->encolar(QStringLiteral("producto"), QStringLiteral("a"), producto("a", 1)); });
    auto pasada = motor->sincronizar();
    // The request reached the stand-in, which holds its answer back.
    ASSERT_TRUE(pruebas::esperarQue([&] { return !gNube->lineas(QStringLiteral("LLEGO ")).isEmpty(); }));
    motor.reset();
    destino.reset();
    base.reset();
    // The answer arrives now; AddressSanitizer catches any touch of what was freed.
    EXPECT_EQ(pruebas::esperar(std::move(pasada)), 0);
    EXPECT_FALSE(gNube->lineas(QStringLiteral("PEDIDO "), 1).isEmpty());
    pruebas::ventanaSinCambios(500);
}

TEST(TraduccionSupabase, CadaFallaDaSuMensajeYSuMarcaDeRechazo) {
    using supabase::ErrorAuth;
    using supabase::ErrorDatos;
    struct Caso {
        std::exception_ptr falla;
        bool inicio;
        QString mensaje;  // "RED ..." for ErrorRed
        bool rechazado;
    };
    const QString sesion = QStringLiteral("Sesión de sincronización no válida: %1. Vuelve a iniciar sesión en Configuración.");
    const std::vector<Caso> casos{
        {std::make_exception_ptr(ErrorDatos(409, "23505", "duplicate key")), false,
         "El servidor rechazó el cambio: duplicate key", true},
        {std::make_exception_ptr(ErrorDatos(400, "22P02", "invalid input syntax")), false,
         "El servidor rechazó el cambio: invalid input syntax", true},
        {std::make_exception_ptr(ErrorDatos(403, "42501", "sin permiso")), false, "Permiso denegado en el servidor: sin permiso", false},
        {std::make_exception_ptr(ErrorDatos(404, "PGRST202", "no function")), false, "El servidor rechazó el cambio: no function", false},
        {std::make_exception_ptr(ErrorDatos(503, "", "HTTP 503")), false, "RED No hay conexión con el servidor", false},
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
            std::rethrow_exception(DestinoSupabase::_traducir(c.falla, c.inicio));
        } catch (const ErrorRed& e) {
            EXPECT_EQ(QStringLiteral("RED ") + e.mensaje(), c.mensaje);
        } catch (const ErrorServidor& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje);
            EXPECT_EQ(e.rechazado(), c.rechazado);
        }
    }
}

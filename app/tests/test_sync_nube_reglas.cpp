// The rules of nube/esquema.sql in a real PostgreSQL, as the till's cashier and administrator accounts send
// through the Supabase stand-in: stamps from a wrong clock, stock deltas out of order, shift closes that must
// all be kept, sales that must add up, and the schema loaded over the previous version of a shop's project.
#include "apoyo_nube.h"
#include "carrito.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "esperar.h"
#include "rutas.h"
#include "sync/motor.h"
#include "sync_supabase.h"
#include "tiempo.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace test_sync_nube_reglas {

namespace {
const QString kAdmin = QStringLiteral("admin@tienda.cl");
const QString kCajero = QStringLiteral("cajero@tienda.cl");
const QString kOtroCajero = QStringLiteral("otro@tienda.cl");
const QString kClave = QStringLiteral("una-clave");
const std::string kTarvo = "0a4e28ba-2fa1-41d2-883f-0016d3cca420";
const std::string kOtraCaja = "0a4e28ba-2fa1-41d2-883f-0016d3cca999";
constexpr qint64 kMinuto = 60 * 1000;
constexpr qint64 kAnio = 365 * 24 * 60 * kMinuto;
const QString kRechazo = QStringLiteral("El servidor rechazó el cambio: ");
const QString kProhibido = QStringLiteral("Permiso denegado en el servidor: ");

std::unique_ptr<NubePrueba> gNube;
QString gPorque;
std::map<QString, QString> gCuentas;  // correo -> id of the account

// A stamp as a till writes it, that far from the real time (the server's clock runs right).
std::string en(qint64 desdeAhoraMs) {
    return HoraChile::isoUtc(QDateTime::currentMSecsSinceEpoch() + desdeAhoraMs).toStdString();
}

Json sobre(const char* tipo, Json datos, const std::string& creadoEn, const std::string& tarvo = kTarvo) {
    return {{"op_id", carrito::nuevoId().toStdString()}, {"tipo", tipo}, {"tarvo_id", tarvo}, {"creado_en", creadoEn},
            {"datos", std::move(datos)}};
}

Json producto(const std::string& id, qint64 stock) {
    return {{"producto",
             {{"id", id}, {"sku", "P-" + id}, {"codigo_barras", nullptr}, {"nombre", "Pan " + id}, {"categoria", "Panadería"},
              {"unidad", "kilo"}, {"precio", 1990}, {"costo", nullptr}, {"stock_milesimas", stock},
              {"stock_minimo_milesimas", 0}, {"activo", true}}},
            {"movimiento", nullptr}};
}

// A card sale of one line that adds up, with the movement the till writes for it (stock before -> after).
Json venta(const std::string& id, qint64 cantidad, qint64 stockAntes, const std::string& cuando) {
    const qint64 total = (1990 * cantidad + 500) / 1000;
    return {{"venta",
             {{"id", id}, {"folio", 1}, {"turno_id", "t"}, {"usuario_nombre", "Ana"}, {"confirmada_en", cuando},
              {"subtotal", total}, {"ajuste_redondeo", 0}, {"total", total}, {"cliente_id", nullptr},
              {"cliente_nombre", nullptr}}},
            {"items",
             {{{"id", "l-" + id}, {"venta_id", id}, {"orden", 0}, {"producto_id", "a"}, {"sku", "P-a"}, {"nombre", "Pan a"},
               {"unidad", "kilo"}, {"precio_unitario", 1990}, {"cantidad_milesimas", cantidad}, {"total_linea", total}}}},
            {"pago", {{"id", "pago-" + id}, {"medio", "tarjeta"}, {"monto", total}, {"recibido", nullptr}, {"vuelto", nullptr}}},
            {"movimientos",
             {{{"id", "m-" + id}, {"producto_id", "a"}, {"tipo", "venta"}, {"delta_milesimas", -cantidad},
               {"stock_anterior_milesimas", stockAntes}, {"stock_nuevo_milesimas", stockAntes - cantidad},
               {"origen", "Venta"}, {"referencia_id", id}, {"creado_en", cuando}}}}};
}

// A shift of 10 000 opening cash; closed, with the cash counted and 20 000 of cash sales.
Json turno(const std::string& id, std::optional<qint64> contado) {
    const bool cerrado = contado.has_value();
    const auto cifra = [&](qint64 v) { return cerrado ? Json(v) : Json(); };
    return {{"turno",
             {{"id", id}, {"numero", 1}, {"estado", cerrado ? "cerrado" : "abierto"}, {"abierto_en", en(-8 * 60 * kMinuto)},
              {"abierto_por", "Ana"}, {"fondo_inicial", 10000}, {"cerrado_en", cerrado ? Json(en(0)) : Json()},
              {"cerrado_por", cerrado ? Json("Ana") : Json()}, {"efectivo_contado", contado ? Json(*contado) : Json()},
              {"ventas_efectivo", cifra(20000)}, {"ventas_tarjeta", cifra(0)}, {"ventas_transferencia", cifra(0)},
              {"numero_ventas", cifra(3)}, {"efectivo_esperado", cifra(30000)},
              {"diferencia", contado ? Json(*contado - 30000) : Json()}}},
            {"ventas_pendientes", 0}};
}

qint64 stockNube() { return gNube->numero(QStringLiteral("select stock_milesimas from productos where id = 'a'")); }

// Everything the cloud holds, as text: a refused operation must leave it as it was.
QString foto() {
    QStringList r;
    for (const char* t : {"productos", "turnos", "turnos_cierres", "ventas", "venta_items", "pagos", "movimientos_stock",
                          "operaciones"})
        r << QString::fromStdString(
            gNube->sql(QStringLiteral("select coalesce(string_agg(x::text, '|' order by x::text), '') from %1 x")
                           .arg(QLatin1String(t)))
                .dump());
    return r.join(QLatin1Char('\n'));
}

const char* const kTablas = "productos, productos_costos, clientes, turnos, turnos_cierres, ventas, venta_items, pagos, "
                            "movimientos_stock, operaciones";

class ReglasNubeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gNube = NubePrueba::iniciar(&gPorque);
        if (!gNube)
            return;
        const std::pair<QString, const char*> cuentas[] = {{kAdmin, "admin"}, {kCajero, "cajero"}, {kOtroCajero, "cajero"}};
        for (const auto& [correo, rol] : cuentas)
            gCuentas[correo] = gNube->crearUsuario(correo, kClave, QString::fromLatin1(rol));
    }
    static void TearDownTestSuite() { gNube.reset(); }

    void SetUp() override {
        if (!gNube)
            GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << gPorque.toStdString();
        gNube->iniciarHttp();
        vaciar();
    }
    void TearDown() override { HoraChile::relojDelSistema(); }
    static void vaciar() { gNube->sql(QStringLiteral("truncate ") + QLatin1String(kTablas)); }

    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(QStringLiteral(":memory:"));
    std::shared_ptr<AlmacenMemoria> almacen = std::make_shared<AlmacenMemoria>();
    DestinoSupabase destino{*base, almacen};
    qint64 enviadoHasta = 0;  // the till's outbox rows sent so far (by seq)

    void conectar(const QString& correo) {
        sinApuro(destino);
        pruebas::esperar(destino.conectar(gNube->url(), NubePrueba::kClaveAnon, correo, kClave));
    }
    // "sin error", or the till's message for the refusal and whether its queue sets the operation aside.
    QString enviar(const Json& s, bool* apartable = nullptr) {
        try {
            pruebas::esperar(destino.enviar(BaseLocal::aTexto(s)));
        } catch (const ErrorServidor& e) {
            if (apartable)
                *apartable = e.rechazado();
            return e.mensaje();
        }
        return QStringLiteral("sin error");
    }
    // Sends what the till's repositories queued since the last call, in order; the refusals.
    QStringList enviarCola() {
        Sentencia s(base->db(), "SELECT seq, payload FROM sync_outbox WHERE seq > ? ORDER BY seq");
        s.args(enviadoHasta);
        QStringList fallas;
        while (s.paso()) {
            enviadoHasta = s.entero("seq");
            const QString r = enviar(Json::parse(s.texto("payload").toStdString()));
            if (r != QStringLiteral("sin error"))
                fallas << r;
        }
        return fallas;
    }
};
}  // namespace

TEST_F(ReglasNubeTest, UnInstanteQueNoEsUnMomentoSeRechazaYUnRelojAdelantadoNoCongelaElStock) {
    for (const QString& cuenta : {kCajero, kAdmin}) {
        SCOPED_TRACE(cuenta.toStdString());
        vaciar();
        conectar(kAdmin);
        ASSERT_EQ(enviar(sobre("producto", producto("a", 10000), en(-kMinuto))), "sin error");
        conectar(cuenta);

        // A stamp that names no moment, wherever the sale carries it: bad data, set aside, nothing changed.
        const QString antes = foto();
        for (const char* malo : {"infinity", "-infinity"})
            for (const char* campo : {"sobre", "venta", "movimiento"}) {
                SCOPED_TRACE(std::string(malo) + " en " + campo);
                Json s = sobre("venta", venta("v-mala", 1000, 10000, en(0)), en(0));
                if (campo == std::string("sobre"))
                    s["creado_en"] = malo;
                else if (campo == std::string("venta"))
                    s["datos"]["venta"]["confirmada_en"] = malo;
                else
                    s["datos"]["movimientos"][0]["creado_en"] = malo;
                const char* nombre = campo == std::string("venta") ? "confirmada_en" : "creado_en";
                bool apartable = false;
                EXPECT_EQ(enviar(s, &apartable),
                          kRechazo + QStringLiteral("El campo «%1» debe ser una fecha y hora.").arg(QLatin1String(nombre)));
                EXPECT_TRUE(apartable);
                EXPECT_EQ(foto(), antes);
            }

        // The till's clock runs a year ahead for one sale; then it is put right. The owner's count and the next
        // sale still reach the stock, and the cloud never keeps an instant past its own clock.
        EXPECT_EQ(enviar(sobre("venta", venta("v1", 1000, 10000, en(kAnio)), en(kAnio))), "sin error");
        EXPECT_EQ(stockNube(), 9000);
        EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from productos where stock_en > now()")), 0);
        conectar(kAdmin);
        EXPECT_EQ(enviar(sobre("producto", producto("a", 8000), en(0))), "sin error");
        EXPECT_EQ(stockNube(), 8000);
        conectar(cuenta);
        EXPECT_EQ(enviar(sobre("venta", venta("v2", 500, 8000, en(0)), en(0))), "sin error");
        EXPECT_EQ(stockNube(), 7500);
        EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from ventas")), 2);
    }
}

TEST_F(ReglasNubeTest, LasVentasDeUnaCuentaCajeroSeRestanEnCualquierOrden) {
    // A sale of 3 000 and then one of 1 000 whose stamp is earlier: the clock stepped back between them, ran a
    // year ahead for the first, or the second comes from another till that was offline.
    const struct {
        const char* que;
        std::string primera, segunda, cajaSegunda;
    } casos[] = {
        {"reloj atrasado entre dos ventas", en(-10 * kMinuto), en(-15 * kMinuto), kTarvo},
        {"reloj adelantado un año y luego corregido", en(kAnio), en(0), kTarvo},
        {"otra caja que estuvo sin conexión", en(-10 * kMinuto), en(-60 * kMinuto), kOtraCaja},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        vaciar();
        conectar(kAdmin);
        ASSERT_EQ(enviar(sobre("producto", producto("a", 10000), en(-2 * 60 * kMinuto))), "sin error");
        conectar(kCajero);
        EXPECT_EQ(enviar(sobre("venta", venta("v1", 3000, 10000, c.primera), c.primera)), "sin error");
        EXPECT_EQ(enviar(sobre("venta", venta("v2", 1000, 7000, c.segunda), c.segunda, c.cajaSegunda)), "sin error");
        EXPECT_EQ(stockNube(), 6000);
        EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from movimientos_stock")), 2);
    }
}

TEST_F(ReglasNubeTest, NingunCierreDeTurnoQueLlegaSePierde) {
    for (const QString& cuenta : {kCajero, kAdmin}) {
        SCOPED_TRACE(cuenta.toStdString());
        vaciar();
        conectar(cuenta);
        // Someone with the till's session reads the open shift and closes it first, counting what was expected;
        // the till's real close (5 000 short) comes after it and is kept too, not refused.
        ASSERT_EQ(enviar(sobre("turno", turno("t", std::nullopt), en(0))), "sin error");
        EXPECT_EQ(enviar(sobre("turno", turno("t", 30000), en(0))), "sin error");
        const Json real = sobre("turno", turno("t", 25000), en(0));
        EXPECT_EQ(enviar(real), "sin error");
        EXPECT_EQ(enviar(real), "sin error");  // sent again: it was applied once
        EXPECT_EQ(gNube->sql(QStringLiteral("select diferencia, cuenta_id::text from turnos_cierres where turno_id = 't' "
                                            "order by id")),
                  (Json{{0, gCuentas[cuenta].toStdString()}, {-5000, gCuentas[cuenta].toStdString()}}));
        EXPECT_EQ(gNube->sql(QStringLiteral("select estado, cierres, cierres_distintos from turnos where id = 't'")),
                  (Json{{"cerrado", 2, true}}));

        // A shift closed once, or twice with the same figures, is not marked.
        ASSERT_EQ(enviar(sobre("turno", turno("u", std::nullopt), en(0))), "sin error");
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(enviar(sobre("turno", turno("u", 30000), en(0))), "sin error");
            EXPECT_EQ(gNube->sql(QStringLiteral("select cierres, cierres_distintos from turnos where id = 'u'")),
                      (Json{{i + 1, false}}));
        }
    }
    // A cashier account still cannot open a closed shift again: refused and set aside.
    conectar(kCajero);
    const QString antes = foto();
    bool apartable = false;
    EXPECT_EQ(enviar(sobre("turno", turno("u", std::nullopt), en(0)), &apartable),
              kProhibido + QStringLiteral("Con rol cajero no se puede cambiar un turno cerrado."));
    EXPECT_TRUE(apartable);
    EXPECT_EQ(foto(), antes);
}

TEST_F(ReglasNubeTest, UnaVentaDeCajeroCuadraYNingunMontoEsNegativo) {
    conectar(kAdmin);
    ASSERT_EQ(enviar(sobre("producto", producto("a", 10000), en(-kMinuto))), "sin error");
    const auto cambiada = [](const std::function<void(Json&)>& cambio) {
        Json d = venta("v-x", 1000, 10000, en(0));
        cambio(d);
        return d;
    };
    const auto negativa = [](Json& d) {
        for (Json* v : {&d["venta"]["subtotal"], &d["venta"]["total"], &d["items"][0]["precio_unitario"],
                        &d["items"][0]["total_linea"], &d["pago"]["monto"]})
            *v = -v->get<qint64>();
    };
    const struct {
        const char* que;
        QString cuenta;
        Json datos;
        QString mensaje;
    } casos[] = {
        {"precios y total negativos", kCajero, cambiada(negativa),
         kRechazo + "new row for relation \"ventas\" violates check constraint \"subtotal_no_negativo\""},
        {"precios y total negativos", kAdmin, cambiada(negativa),
         kRechazo + "new row for relation \"ventas\" violates check constraint \"subtotal_no_negativo\""},
        {"un pago negativo", kCajero, cambiada([](Json& d) { d["pago"]["monto"] = -1990; }),
         kRechazo + "El pago de la venta (-1990) no es su total (1990)."},
        {"un pago negativo", kAdmin, cambiada([](Json& d) { d["pago"]["monto"] = -1990; }),
         kRechazo + "new row for relation \"pagos\" violates check constraint \"monto_no_negativo\""},
        {"un vuelto negativo", kCajero,
         cambiada([](Json& d) {
             d["pago"]["medio"] = "efectivo";
             d["pago"]["recibido"] = 1000;
             d["pago"]["vuelto"] = -990;
         }),
         kRechazo + "new row for relation \"pagos\" violates check constraint \"vuelto_no_negativo\""},
        {"líneas que no suman el subtotal", kCajero, cambiada([](Json& d) { d["items"][0]["total_linea"] = 1; }),
         kRechazo + "Las líneas de la venta suman 1 y su subtotal es 1990."},
        {"un total que no es subtotal más ajuste", kCajero,
         cambiada([](Json& d) { d["venta"]["total"] = d["pago"]["monto"] = 990; }),
         kRechazo + "El total de la venta (990) no es el subtotal (1990) más el ajuste (0)."},
        {"un pago que no es el total", kCajero, cambiada([](Json& d) { d["pago"]["monto"] = 1; }),
         kRechazo + "El pago de la venta (1) no es su total (1990)."},
    };
    const QString antes = foto();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.que) + " como " + c.cuenta.toStdString());
        conectar(c.cuenta);
        bool apartable = false;
        EXPECT_EQ(enviar(sobre("venta", c.datos, en(0)), &apartable), c.mensaje);
        EXPECT_TRUE(apartable);  // class 23: the queue sets it aside and the rest goes on
        EXPECT_EQ(foto(), antes);
    }
}

TEST_F(ReglasNubeTest, LasVentasDeLaCajaPasanConSuRedondeoComoCajeroYComoAdmin) {
    // The owner set up the products with the admin account.
    RepoProductos productos(*base);
    RepoTurnos turnos(*base);
    RepoVentas ventas(*base);
    const Usuario ana{carrito::nuevoId(), QStringLiteral("Ana"), Rol::admin};
    const auto nuevo = [&](int precio, Unidad unidad) {
        Producto x;
        x.id = carrito::nuevoId();
        x.sku = QStringLiteral("P%1").arg(precio);
        x.nombre = QStringLiteral("Producto %1").arg(precio);
        x.unidad = unidad;
        x.precio = precio;
        x.stockMilesimas = 100000;
        return productos.guardar(x, ana);
    };
    const Producto pan = nuevo(1993, Unidad::unid()), queso = nuevo(8997, Unidad::kilo());
    conectar(kAdmin);
    ASSERT_EQ(enviarCola(), QStringList());
    for (const QString& cuenta : {kCajero, kAdmin}) {
        SCOPED_TRACE(cuenta.toStdString());
        conectar(cuenta);
        turnos.abrir(10000, ana);
        // Cash rounded up (3 986 -> 3 990) and down (13 122 -> 13 120, with a weighed line), card and transfer
        // (never rounded).
        Carrito k1;
        k1.agregar(pan, 2000);
        ventas.confirmar(k1, MedioPago::efectivo, 5000, true, ana);
        Carrito k2;
        k2.agregar(queso, 1237);
        k2.agregar(pan);
        ventas.confirmar(k2, MedioPago::efectivo, 20000, true, ana);
        Carrito k3;
        k3.agregar(pan);
        k3.agregar(queso, 333);
        ventas.confirmar(k3, MedioPago::tarjeta, std::nullopt, true, ana);
        Carrito k4;
        k4.agregar(pan, 3000);
        ventas.confirmar(k4, MedioPago::transferencia, std::nullopt, true, ana);
        turnos.cerrar(30000, ana);
        EXPECT_EQ(enviarCola(), QStringList());
    }
    Sentencia s(base->db(), "SELECT SUM(monto) AS m, SUM(CASE WHEN medio = 'efectivo' THEN 1 ELSE 0 END) AS e FROM pagos");
    ASSERT_TRUE(s.paso());
    EXPECT_EQ(s.entero("e"), 4);
    EXPECT_EQ(gNube->numero(QStringLiteral("select sum(monto) from pagos")), s.entero("m"));
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from ventas where ajuste_redondeo < 0")), 2);
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from ventas where ajuste_redondeo > 0")), 2);
    EXPECT_EQ(gNube->numero(QStringLiteral("select count(*) from turnos where estado = 'cerrado' and cierres = 1")), 2);
}

TEST_F(ReglasNubeTest, LaCajaCierraConSuCuentaCajeroElTurnoQueAbrioConUnaCuentaAdmin) {
    RepoTurnos turnos(*base);
    const Usuario ana{carrito::nuevoId(), QStringLiteral("Ana"), Rol::admin};
    // Opened while the till's clock ran a year ahead and its account was the owner's; closed after the clock
    // was put right and the till was connected with a cashier account.
    const QDateTime adelantado = QDateTime::currentDateTimeUtc().addYears(1);
    HoraChile::reloj = [=] { return adelantado; };
    const Turno t = turnos.abrir(10000, ana);
    HoraChile::relojDelSistema();
    conectar(kAdmin);
    ASSERT_EQ(enviarCola(), QStringList());
    conectar(kCajero);
    turnos.cerrar(9000, ana);
    EXPECT_EQ(enviarCola(), QStringList());
    EXPECT_EQ(gNube->sql(QStringLiteral("select estado, efectivo_contado, cierres from turnos where id = '%1'").arg(t.id)),
              (Json{{"cerrado", 9000, 1}}));

    // Another account on another till still cannot close it.
    conectar(kOtroCajero);
    const QString antes = foto();
    bool apartable = false;
    EXPECT_EQ(enviar(sobre("turno", turno(t.id.toStdString(), 30000), en(0), kOtraCaja), &apartable),
              kProhibido + QStringLiteral("Con rol cajero solo se pueden abrir y cerrar los turnos propios."));
    EXPECT_TRUE(apartable);
    EXPECT_EQ(foto(), antes);
}

TEST(ReglasNubeActualizacion, CargarElEsquemaSobreLaVersionAnteriorConservaLosDatos) {
    QString porque;
    auto nube =
        NubePrueba::iniciar(&porque, pruebas::fuentes() + QStringLiteral("/app/tests/nube/esquema_anterior.sql"));
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    const QString admin = nube->crearUsuario(kAdmin, kClave, QStringLiteral("admin"));
    const QString cajero = nube->crearUsuario(kCajero, kClave, QStringLiteral("cajero"));
    // What the old rules let in, sent through the old pos_sync: a stock stamped a year ahead, a cashier's honest
    // sale and one with negative money, a cashier's shift closed, an admin's shift closed twice differently.
    const auto pos = [&](const QString& cuenta, const Json& s) {
        nube->sql(QStringLiteral("begin; set local role authenticated; "
                                 "select set_config('request.jwt.claims', '{\"sub\":\"%1\"}', true); "
                                 "select public.pos_sync($j$%2$j$::jsonb); commit")
                      .arg(cuenta, QString::fromStdString(s.dump())));
    };
    pos(admin, sobre("producto", producto("a", 10000), en(kAnio)));
    pos(cajero, sobre("venta", venta("v1", 1000, 10000, en(0)), en(0)));
    Json negativa = venta("v2", 1000, 9000, en(0));
    negativa["venta"]["subtotal"] = negativa["venta"]["total"] = negativa["items"][0]["total_linea"] = -1990;
    negativa["pago"]["monto"] = -1990;
    pos(cajero, sobre("venta", negativa, en(0)));
    pos(cajero, sobre("turno", turno("t", std::nullopt), en(0)));
    pos(cajero, sobre("turno", turno("t", 30000), en(0)));
    pos(admin, sobre("turno", turno("u", std::nullopt), en(0)));
    pos(admin, sobre("turno", turno("u", 30000), en(0)));
    pos(admin, sobre("turno", turno("u", 25000), en(0)));
    // Every table whole, except the columns the new version adds or repairs.
    const auto guardado = [&] {
        QStringList r;
        for (const char* t : {"productos_costos", "clientes", "ventas", "venta_items", "pagos", "movimientos_stock",
                              "operaciones", "perfiles"})
            r << QString::fromStdString(
                nube->sql(QStringLiteral("select coalesce(string_agg(x::text, '|' order by x::text), '') from %1 x")
                              .arg(QLatin1String(t)))
                    .dump());
        for (const char* t : {"select id, sku, nombre, precio, stock_milesimas, tarvo_id, actualizado_en from productos",
                              "select id, numero, estado, abierto_en, fondo_inicial, cerrado_en, efectivo_contado, "
                              "diferencia, tarvo_id, cuenta_id, actualizado_en from turnos order by id"})
            r << QString::fromStdString(nube->sql(QString::fromLatin1(t)).dump());
        return r.join(QLatin1Char('\n'));
    };
    const QString antes = guardado();

    QFile archivo(pruebas::fuentes() + QStringLiteral("/nube/esquema.sql"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString esquema = QString::fromUtf8(archivo.readAll());
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        nube->sql(esquema);
        // Every row kept; only the frozen stock instant moved back to the server's clock.
        EXPECT_EQ(guardado(), antes);
        EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from productos where stock_en <= now()")), 1);
        // The closes the cloud had received are in turnos_cierres, once, and the shift closed twice is marked.
        EXPECT_EQ(nube->sql(QStringLiteral("select turno_id, efectivo_contado, cuenta_id::text from turnos_cierres "
                                           "order by id")),
                  (Json{{"t", 30000, cajero.toStdString()}, {"u", 30000, admin.toStdString()},
                        {"u", 25000, admin.toStdString()}}));
        EXPECT_EQ(nube->sql(QStringLiteral("select id, cierres, cierres_distintos from turnos order by id")),
                  (Json{{"t", 1, false}, {"u", 2, true}}));
        // The rule on negative payments holds for what comes, and waits unvalidated over the old negative row.
        EXPECT_EQ(nube->sql(QStringLiteral("select convalidated from pg_constraint where conname = 'monto_no_negativo' "
                                           "and conrelid = 'public.pagos'::regclass")),
                  (Json{{false}}));
    }
    // The new rules apply: the owner's count reaches the stock that the old rules had frozen.
    pos(admin, sobre("producto", producto("a", 7000), en(0)));
    EXPECT_EQ(nube->numero(QStringLiteral("select stock_milesimas from productos where id = 'a'")), 7000);
}

}  // namespace test_sync_nube_reglas

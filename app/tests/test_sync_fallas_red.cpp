// Network faults between the till and the cloud, served by the stand-in in front of the real SQL: resets,
// 5xx answers with and without a PostgREST code, bodies that are no JSON or come cut short, answers after the
// till's time-out, operations applied whose answer is lost. Through all of them every operation must reach
// the server exactly once, nothing but a real refusal is set aside, the queue drains once the faults stop and
// the till sells on meanwhile.
#include "apoyo_fallas_red.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "esperar.h"

namespace test_sync_fallas_red {

using namespace fallas_red;

TEST_F(FallasRed, CadaOperacionLlegaUnaVezYLaCajaSigueVendiendo) {
    QString porque;
    auto nube = NubePrueba::iniciar(&porque);
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    nube->crearUsuario(kCorreo, kClave, QStringLiteral("admin"));
    // "tarde" and "lenta" hold their answer until the till has given up waiting.
    const QStringList servidor{QStringLiteral("--expira-s"), QStringLiteral("86400"), QStringLiteral("--espera-falla-ms"),
                               QString::number(pruebas::limiteEsperaMs)};
    nube->iniciarHttp(0, servidor);

    auto almacen = std::make_shared<AlmacenMemoria>();
    DestinoSupabase destino(*base, almacen);
    sinApuro(destino);
    ColaSync cola(*base);
    MotorSync motor(cola, destino);
    pruebas::esperar(destino.conectar(nube->url(), NubePrueba::kClaveAnon, kCorreo, kClave));

    RepoProductos productos(*base);
    RepoTurnos turnos(*base);
    RepoVentas ventas(*base);
    QList<Producto> p;
    for (int i = 0; i < 4; ++i) {
        Producto x;
        x.id = carrito::nuevoId();
        x.sku = QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        x.nombre = QStringLiteral("Producto %1").arg(i);
        x.unidad = i == 0 ? Unidad::kilo() : Unidad::unid();
        x.precio = 1000 + i;
        x.stockMilesimas = 1000000;
        p << productos.guardar(x, ana);
    }
    turnos.abrir(20000, ana);
    EXPECT_EQ(pruebas::esperar(motor.sincronizar()), 5);
    ASSERT_EQ(cola.pendientes(), 0);

    int fallasServidas = 0, pasadas = 0, ventasSinConexion = 0;
    qint64 precio = 2000;
    for (const Modo& m : kModos) {
        SCOPED_TRACE(m.falla);
        // What the till has to send: two price changes (one batch) and a sale.
        productos.guardar(p[0].copyWith({.precio = ++precio}), ana);
        productos.guardar(p[1].copyWith({.precio = ++precio}), ana);
        Carrito k;
        k.agregar(p[2], 1000);
        ventas.confirmar(k, MedioPago::efectivo, 5000, true, ana);

        // The fault lasts until the test lifts it: every call meets it, however Qt resends or the calls of a
        // batch interleave. The till's time-out is short only while late answers are served ("tarde", "lenta":
        // their cost is this wait); otherwise it is the ceiling of the tests' waits, so that a busy machine's slow
        // answer is never taken for a fault it is not.
        const QString falla = QString::fromLatin1(m.falla);
        if (falla == QLatin1String("tarde") || falla == QLatin1String("lenta"))
            destino.limiteRpcMs = 3000;
        nube->iniciarHttp(nube->puerto(), servidor + QStringList{QStringLiteral("--falla-siempre"), falla});

        // The first pass meets the fault: nothing is taken as delivered and nothing is set aside.
        const int pendientes = cola.pendientes();
        ++pasadas;
        EXPECT_EQ(pruebas::esperar(motor.sincronizar()), 0);
        ASSERT_EQ(cola.apartadas(), 0) << motor.ultimoError().value_or(QString()).toStdString();
        EXPECT_EQ(cola.pendientes(), pendientes);
        EXPECT_EQ(motor.info().estado, m.estado) << motor.ultimoError().value_or(QString()).toStdString();
        ASSERT_FALSE(nube->lineas(QStringLiteral("FALLA ") + falla, 1).isEmpty()) << "the fault was never served";

        // The till sells on while the cloud fails: the sale is stored with the next folio and queued.
        const qint64 folio = ventas.ultimoFolio();
        Carrito otro;
        otro.agregar(p[3], 2000);
        otro.agregar(p[0], 250);
        const Venta v = ventas.confirmar(otro, MedioPago::tarjeta, std::nullopt, true, ana);
        ++ventasSinConexion;
        EXPECT_EQ(v.folio, folio + 1);
        ASSERT_TRUE(ventas.detalle(v.id));
        EXPECT_EQ(ventas.detalle(v.id)->lineas.size(), 2);
        EXPECT_EQ(cola.pendientes(), pendientes + 1);
        // Back-off: before the wait is over a pass sends nothing and changes no outbox row.
        const QString antes = outbox();
        EXPECT_EQ(pruebas::esperar(motor.sincronizar()), 0);
        EXPECT_EQ(outbox(), antes);
        // After it the till tries again and meets the fault again: still nothing delivered, nothing set aside.
        esperarReintento();
        ++pasadas;
        EXPECT_EQ(pruebas::esperar(motor.sincronizar()), 0);
        ASSERT_EQ(cola.apartadas(), 0) << motor.ultimoError().value_or(QString()).toStdString();
        EXPECT_EQ(cola.pendientes(), pendientes + 1);
        EXPECT_EQ(motor.info().estado, m.estado) << motor.ultimoError().value_or(QString()).toStdString();
        fallasServidas += static_cast<int>(nube->lineas(QStringLiteral("FALLA ")).size());

        // The fault stops: the queue drains.
        sinApuro(destino);
        nube->iniciarHttp(nube->puerto(), servidor);
        for (int i = 0; i < 30 && cola.pendientes() > 0; ++i) {
            ++pasadas;
            esperarReintento();
            pruebas::esperar(motor.sincronizar());
            ASSERT_EQ(cola.apartadas(), 0) << motor.ultimoError().value_or(QString()).toStdString();
        }
        ASSERT_EQ(cola.pendientes(), 0) << motor.ultimoError().value_or(QString()).toStdString();
        EXPECT_EQ(motor.info().estado, EstadoSync::sincronizado);
    }

    // A real refusal (a negative price the server's check refuses) among good operations: only it is set
    // aside, after its five attempts, and what came after it still goes.
    sinApuro(destino);
    nube->iniciarHttp(nube->puerto(), servidor);
    base->encolar(QStringLiteral("producto"), QStringLiteral("malo"),
                  {{"producto",
                    {{"id", "malo"}, {"sku", "M1"}, {"codigo_barras", nullptr}, {"nombre", "Malo"},
                     {"categoria", "General"}, {"unidad", "unidad"}, {"precio", -1}, {"costo", nullptr},
                     {"stock_milesimas", 0}, {"stock_minimo_milesimas", 0}, {"activo", true}}},
                   {"movimiento", nullptr}});
    const QString malo = [&] {
        Sentencia s(base->db(), "SELECT op_id FROM sync_outbox WHERE entidad_id = 'malo'");
        s.paso();
        return s.texto(0);
    }();
    productos.guardar(p[3].copyWith({.precio = 777}), ana);
    Carrito k;
    k.agregar(p[1], 3000);
    ventas.confirmar(k, MedioPago::transferencia, std::nullopt, true, ana);
    for (int i = 0; i < 30 && cola.pendientes() > cola.apartadas(); ++i) {
        ++pasadas;
        pruebas::esperar(motor.sincronizar());
        esperarReintento();
    }
    EXPECT_EQ(cola.pendientes(), 1);
    EXPECT_EQ(cola.apartadas(), 1);
    EXPECT_EQ(numero("SELECT intentos FROM sync_outbox WHERE entidad_id = 'malo'"), ColaSync::kIntentosApartar);
    EXPECT_EQ(motor.info().estado, EstadoSync::error);

    // Exactly once: every operation but the refused one is in the server's log of applied operations, once
    // (op_id is its key), and their effects are there once: the sales, their lines, payments and movements.
    const qint64 total = numero("SELECT COUNT(*) FROM sync_outbox");
    QStringList ids;
    {
        Sentencia s(base->db(), "SELECT op_id FROM sync_outbox WHERE entidad_id <> 'malo'");
        while (s.paso())
            ids << QStringLiteral("'") + s.texto(0) + QStringLiteral("'");
    }
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones")), total - 1);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones where op_id::text in (%1)").arg(ids.join(','))),
              total - 1);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones where op_id::text = '%1'").arg(malo)), 0);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from productos where id = 'malo'")), 0);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from ventas")), numero("SELECT COUNT(*) FROM ventas WHERE folio IS NOT NULL"));
    EXPECT_EQ(nube->numero(QStringLiteral("select max(folio) from ventas")), ventas.ultimoFolio());
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from venta_items")),
              numero("SELECT COUNT(*) FROM venta_items i JOIN ventas v ON v.id = i.venta_id WHERE v.folio IS NOT NULL"));
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from pagos")), numero("SELECT COUNT(*) FROM pagos"));
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from movimientos_stock")), numero("SELECT COUNT(*) FROM movimientos_stock"));
    Sentencia s(base->db(), "SELECT id, stock_milesimas, precio FROM productos");
    while (s.paso()) {
        SCOPED_TRACE(s.texto(0).toStdString());
        EXPECT_EQ(nube->numero(QStringLiteral("select stock_milesimas from productos where id = '%1'").arg(s.texto(0))),
                  s.entero(1));
        EXPECT_EQ(nube->numero(QStringLiteral("select precio from productos where id = '%1'").arg(s.texto(0))), s.entero(2));
    }

    fiabilidad::anotarCifra(
        QStringLiteral("red"),
        QStringLiteral("red: %1 modos de falla, cada uno en dos pasadas: %2 fallas servidas en %3 pasadas; %4 "
                       "operaciones, cada una aplicada una vez en la nube (por op_id); %5 ventas hechas sin conexión; "
                       "1 rechazo real apartado, ninguna operación apartada de más")
            .arg(std::size(kModos))
            .arg(fallasServidas)
            .arg(pasadas)
            .arg(total - 1)
            .arg(ventasSinConexion));
}

// A session refresh that fails on the way. When the server rotated the refresh token but its answer never
// arrived, the till presents the old token again; the auth server takes it as the parent of the active one
// and hands that back, so the till goes on without a new sign-in and without setting anything aside.
TEST_F(FallasRed, UnaRenovacionDeSesionPerdidaNoDejaLaCajaSinSesion) {
    QString porque;
    auto nube = NubePrueba::iniciar(&porque);
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    nube->crearUsuario(kCorreo, kClave, QStringLiteral("admin"));
    const QStringList servidor{QStringLiteral("--fallas-en"), QStringLiteral("refresco")};
    nube->iniciarHttp(0, servidor);
    auto almacen = std::make_shared<AlmacenMemoria>();
    {
        DestinoSupabase d(*base, almacen);
        sinApuro(d);
        pruebas::esperar(d.conectar(nube->url(), NubePrueba::kClaveAnon, kCorreo, kClave));
    }
    ColaSync cola(*base);
    RepoProductos productos(*base);
    const Modo modos[] = {{"perdida", kRed}, {"cortada", kRed}, {"502_tras", kRed}, {"corte_antes", kRed},
                          {"503_vacio", kRed}, {"504_pgrst", kRed}};
    int n = 0;
    for (const Modo& m : modos) {
        SCOPED_TRACE(m.falla);
        Producto x;
        x.id = carrito::nuevoId();
        x.sku = QStringLiteral("R%1").arg(++n, 5, 10, QLatin1Char('0'));
        x.nombre = QStringLiteral("Producto %1").arg(n);
        x.precio = 990;
        productos.guardar(x, ana);
        // The stored session has run out: the next pass starts with a refresh, which meets the fault.
        auto s = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
        s.expiraEn = gAhora / 1000 - 10;
        almacen->datos.begin().value() = s.aJson();
        DestinoSupabase destino(*base, almacen);
        sinApuro(destino);
        MotorSync motor(cola, destino);
        // Every refresh meets the fault until the test lifts it, however often Qt sends it again.
        const QString f = QString::fromLatin1(m.falla);
        nube->iniciarHttp(nube->puerto(), servidor + QStringList{QStringLiteral("--falla-siempre"), f});

        EXPECT_EQ(pruebas::esperar(motor.sincronizar()), 0);
        EXPECT_EQ(motor.info().estado, m.estado) << motor.ultimoError().value_or(QString()).toStdString();
        ASSERT_EQ(cola.apartadas(), 0);
        ASSERT_FALSE(nube->lineas(QStringLiteral("FALLA ") + f, 1).isEmpty()) << "the fault was never served";
        // Once more after the back-off, the fault still there.
        esperarReintento();
        EXPECT_EQ(pruebas::esperar(motor.sincronizar()), 0);
        EXPECT_EQ(motor.info().estado, m.estado) << motor.ultimoError().value_or(QString()).toStdString();
        ASSERT_EQ(cola.apartadas(), 0);

        // The fault stops: the next passes refresh with the token the till still holds and send the queue.
        nube->iniciarHttp(nube->puerto(), servidor);
        for (int i = 0; i < 10 && cola.pendientes() > 0; ++i) {
            esperarReintento();
            pruebas::esperar(motor.sincronizar());
            ASSERT_EQ(cola.apartadas(), 0) << motor.ultimoError().value_or(QString()).toStdString();
        }
        EXPECT_EQ(cola.pendientes(), 0) << motor.ultimoError().value_or(QString()).toStdString();
        // One live refresh token on the server, and it is the one the till keeps.
        const auto guardada = *supabase::Sesion::desdeJson(almacen->datos.begin().value().toUtf8());
        EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from auth.refresh_tokens where not revocado")), 1);
        EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from auth.refresh_tokens where not revocado and token = '%1'")
                                   .arg(guardada.refreshToken)),
                  1);
    }
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones")), numero("SELECT COUNT(*) FROM sync_outbox"));
}

}  // namespace test_sync_fallas_red

// The whole road: the repositories' outbox rows -> engine -> DestinoSupabase -> stand-in -> pos_sync in
// PostgreSQL, including a server lost in the middle of a batch.
#include "apoyo_nube.h"
#include "carrito.h"
#include "db/clientes.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "esperar.h"
#include "sync/motor.h"
#include "sync_supabase.h"

#include <gtest/gtest.h>

namespace test_sync_repos {

namespace {
const QString kCorreo = QStringLiteral("caja@tienda.cl");
const QString kClave = QStringLiteral("una-clave");

// Runs sql and returns the first column of its rows as quoted values joined by commas, such as
// 'a','b', ready for an SQL in (...). The values are not escaped, so this suits ids and not free
// text; with no rows the result is an empty string.
QString lista(BaseLocal& base, const char* sql) {
    Sentencia s(base.db(), sql);
    QStringList r;
    while (s.paso())
        r << QStringLiteral("'") + s.texto(0) + QStringLiteral("'");
    return r.join(QLatin1Char(','));
}
}  // namespace

TEST(SyncExtremo, LoGuardadoEnLaCajaLlegaUnaVezAunqueElServidorMueraAMitadDeUnLote) {
    QString porque;
    auto nube = NubePrueba::iniciar(&porque);
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    // The account is an admin because this day changes products and deletes a sale, which the
    // cloud refuses to a cajero.
    nube->crearUsuario(kCorreo, kClave, QStringLiteral("admin"));
    nube->iniciarHttp();

    auto base = BaseLocal::abrir(QStringLiteral(":memory:"));
    auto almacen = std::make_shared<AlmacenMemoria>();
    DestinoSupabase destino(*base, almacen);
    sinApuro(destino);
    ColaSync cola(*base);
    MotorSync motor(cola, destino);
    pruebas::esperar(destino.conectar(nube->url(), NubePrueba::kClaveAnon, kCorreo, kClave));

    // The till's day: twelve products, a shift, a customer, three sales (one deleted again), a product and a
    // customer deleted, a price changed, the shift closed.
    RepoProductos productos(*base);
    RepoClientes clientes(*base);
    RepoTurnos turnos(*base);
    RepoVentas ventas(*base);
    const Usuario ana{carrito::nuevoId(), QStringLiteral("Ana"), Rol::admin};
    QList<Producto> p;
    for (int i = 0; i < 12; ++i) {
        Producto x;
        x.id = carrito::nuevoId();
        x.sku = QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        x.nombre = QStringLiteral("Producto ñandú %1").arg(i);
        x.unidad = i % 3 == 0 ? Unidad::kilo() : Unidad::unid();
        x.precio = 1000 + i;
        x.stockMilesimas = 10000;
        // The six odd-numbered products get a cost. p[11] is one of them and is deleted below,
        // which leaves the 5 rows expected in productos_costos.
        if (i % 2)
            x.costo = 500 + i;
        p << productos.guardar(x, ana);
    }
    turnos.abrir(25500, ana);
    Cliente c = RepoClientes::nuevo();
    c.nombre = QStringLiteral("Ana Pérez");
    c.rut = QStringLiteral("15.432.109-8");
    c = clientes.guardar(c, ana);
    Carrito k1;
    k1.agregar(p[0], 1500);
    k1.cliente = c;
    ventas.confirmar(k1, MedioPago::efectivo, 5000, true, ana);
    Carrito k2;
    k2.agregar(p[1], 2000);
    k2.agregar(p[2]);
    ventas.confirmar(k2, MedioPago::tarjeta, std::nullopt, true, ana);
    Carrito k3;
    k3.agregar(p[4]);
    const Venta v3 = ventas.confirmar(k3, MedioPago::transferencia, std::nullopt, true, ana);
    ventas.eliminar(v3.id, ana);
    productos.eliminar(p[11].id, ana);
    productos.guardar(p[5].copyWith({.precio = 4990}), ana);
    Cliente otro = RepoClientes::nuevo();
    otro.nombre = QStringLiteral("De paso");
    otro = clientes.guardar(otro, ana);
    clientes.eliminar(otro.id, ana);
    turnos.cerrar(30000, ana);
    // Counted after the last local write and before the first send, while the operations are still
    // pending; it is the number of rows operaciones must end up with.
    const int total = cola.pendientes();

    // The server dies right after committing the third operation of the first batch, before answering.
    nube->iniciarHttp(nube->puerto(), {QStringLiteral("--morir-tras"), QStringLiteral("3")});
    pruebas::esperar(motor.sincronizar());
    EXPECT_EQ(motor.info().estado, EstadoSync::sinConexion);
    // The till got no answer for the third operation although the server committed it, so it stays
    // pending and is sent again later. The final counts show whether its op_id kept it from being
    // applied twice.
    EXPECT_GE(nube->numero(QStringLiteral("select count(*) from operaciones")), 3);

    // Same port, because destino saved the address of the first server, and without the option
    // that killed it.
    nube->iniciarHttp(nube->puerto());
    // At most five passes, so a queue that does not drain fails at the ASSERT below instead of
    // looping forever.
    for (int i = 0; i < 5 && cola.pendientes() > 0; ++i)
        pruebas::esperar(motor.sincronizar(true));
    ASSERT_EQ(cola.pendientes(), 0);
    EXPECT_EQ(motor.info(), (InfoSync{EstadoSync::sincronizado, 0, std::nullopt, cola.ultimoEnvioMs()}));

    // Every op_id applied once, and nothing else.
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones")), total);
    // The total alone could hide one lost operation and one foreign one, so the ids are matched as
    // well. This relies on sync_outbox keeping its rows after they are delivered, when
    // pendientes() is already 0.
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones where op_id::text in (%1)")
                               .arg(lista(*base, "SELECT op_id FROM sync_outbox"))),
              total);
    // The server's products and stock are the till's.
    Sentencia s(base->db(), "SELECT id, stock_milesimas, precio FROM productos");
    // Counts the rows compared, so that an empty local table cannot pass unnoticed: 12 saved less
    // 1 deleted is 11.
    int n = 0;
    while (s.paso()) {
        ++n;
        SCOPED_TRACE(s.texto(0).toStdString());
        EXPECT_EQ(nube->numero(QStringLiteral("select stock_milesimas from productos where id = '%1'").arg(s.texto(0))),
                  s.entero(1));
        EXPECT_EQ(nube->numero(QStringLiteral("select precio from productos where id = '%1'").arg(s.texto(0))), s.entero(2));
    }
    EXPECT_EQ(n, 11);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from productos")), 11);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from productos_costos")), 5);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from ventas")), 2);
    // One line from k1 and two from k2; the line of k3 went away with its sale.
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from venta_items")), 3);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from pagos")), 2);
    EXPECT_EQ(nube->numero(QStringLiteral("select max(folio) from ventas")), 2);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from ventas where cliente_nombre = 'Ana Pérez'")), 1);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from clientes")), 1);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from clientes where rut = '15.432.109-8'")), 1);
    // One shift was opened and closed above, so the first of the history is that one.
    const auto turno = turnos.historial().value(0);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from turnos where estado = 'cerrado' and efectivo_contado = 30000 "
                                          "and id = '%1'")
                               .arg(turno.id)),
              1);
}

}  // namespace test_sync_repos

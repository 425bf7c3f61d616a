// The whole road: outbox rows -> engine -> DestinoSupabase -> stand-in -> pos_sync in PostgreSQL, including a
// server lost in the middle of a batch.
#include "apoyo_nube.h"
#include "esperar.h"
#include "sync/motor.h"
#include "sync_supabase.h"
#include "tiempo.h"

#include <gtest/gtest.h>
#include <map>

namespace test_sync_extremo {

namespace {
// The test queues a small till history in an in-memory base, then pushes it through MotorSync to a
// server told to die partway. The server is restarted on the same port and the engine runs again
// until the queue drains. The cloud tables are then compared with the local outbox and with the
// stock map kept while queueing. The order matters: destino is connected before anything is
// queued, and the total is read before the first send. The two helpers build the JSON for stock
// movements and shifts.
const QString kCorreo = QStringLiteral("caja@tienda.cl");
const QString kClave = QStringLiteral("una-clave");

// The delta is derived from the two stock levels, so a sale from 10000 to 8500 yields -1500. An
// empty referencia is sent as JSON null rather than as an empty string.
Json movimiento(const std::string& producto, qint64 antes, qint64 despues, const std::string& tipo,
                const std::string& referencia) {
    // The counter outlives each call, giving m1, m2 and so on, so no two movements built in one
    // run share an id.
    static int n = 0;
    return {{"id", "m" + std::to_string(++n)}, {"producto_id", producto}, {"tipo", tipo},
            {"delta_milesimas", despues - antes}, {"stock_anterior_milesimas", antes},
            {"stock_nuevo_milesimas", despues}, {"origen", "prueba"},
            {"referencia_id", referencia.empty() ? Json() : Json(referencia)},
            {"creado_en", HoraChile::isoUtc(HoraChile::ahoraMs()).toStdString()}};  // as the till stamps it
}

// Open and closed shifts carry the same set of keys; an open one sends the closing fields as
// explicit nulls.
Json turno(const std::string& id, bool cerrado) {
    Json t = {{"id", id}, {"numero", 1}, {"estado", cerrado ? "cerrado" : "abierto"},
              {"abierto_en", "2025-01-05T12:00:00.000Z"}, {"abierto_por", "Ana"}, {"fondo_inicial", 25500},
              {"cerrado_en", nullptr}, {"cerrado_por", nullptr}, {"efectivo_contado", nullptr},
              {"ventas_efectivo", nullptr}, {"ventas_tarjeta", nullptr}, {"ventas_transferencia", nullptr},
              {"numero_ventas", nullptr}, {"efectivo_esperado", nullptr}, {"diferencia", nullptr}};
    if (cerrado) {
        t["cerrado_en"] = "2025-01-05T20:00:00.000Z";
        t["cerrado_por"] = "Ana";
        t["efectivo_contado"] = 49500;
        t["ventas_efectivo"] = 24960;
        t["ventas_tarjeta"] = 0;
        t["ventas_transferencia"] = 0;
        t["numero_ventas"] = 2;
        // Expected cash is the opening float plus cash sales, 25500 + 24960 = 50460. The counted
        // 49500 falls short of it by 960, hence the negative difference below. These are fixed
        // figures, not sums of the sales queued in the test.
        t["efectivo_esperado"] = 50460;
        t["diferencia"] = -960;
    }
    return t;
}
}  // namespace

TEST(SyncExtremo, TodoLlegaUnaVezAunqueElServidorMueraAMitadDeUnLote) {
    QString porque;
    auto nube = NubePrueba::iniciar(&porque);
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    nube->crearUsuario(kCorreo, kClave, QStringLiteral("admin"));
    nube->iniciarHttp();

    auto base = BaseLocal::abrir(QStringLiteral(":memory:"));
    auto almacen = std::make_shared<AlmacenMemoria>();
    DestinoSupabase destino(*base, almacen);
    sinApuro(destino);
    ColaSync cola(*base);
    MotorSync motor(cola, destino);
    pruebas::esperar(destino.conectar(nube->url(), NubePrueba::kClaveAnon, kCorreo, kClave));

    // The till: twelve products, a shift, two sales, a customer, the shift closed.
    std::map<std::string, qint64> stock;
    base->transaccion([&] {
        for (int i = 0; i < 12; ++i) {
            const std::string id = "p" + std::to_string(i);
            stock[id] = 10000;
            // Stock is in thousandths, so 10000 is ten units, and the accompanying movement
            // explains it as a rise from 0.
            base->encolar(QStringLiteral("producto"), QString::fromStdString(id),
                          {{"producto",
                            {{"id", id}, {"sku", "P0000" + std::to_string(i)}, {"codigo_barras", nullptr},
                             {"nombre", "Producto " + std::to_string(i)}, {"categoria", "General"},
                             {"unidad", "unidad"}, {"precio", 1000 + i}, {"costo", nullptr},
                             {"stock_milesimas", 10000}, {"stock_minimo_milesimas", 0}, {"activo", true}}},
                           {"movimiento", movimiento(id, 0, 10000, "alta", "")}});
        }
        base->encolar(QStringLiteral("turno"), QStringLiteral("t1"), {{"turno", turno("t1", false)}});
        for (int v = 1; v <= 2; ++v) {
            const std::string id = "v" + std::to_string(v), prod = "p" + std::to_string(v);
            // The old level must be read before the subtraction, because the movement queued below
            // needs both ends: 10000 before and 8500 after.
            const qint64 antes = stock[prod];
            stock[prod] -= 1500;
            base->encolar(QStringLiteral("venta"), QString::fromStdString(id),
                          {{"venta",
                            {{"id", id}, {"folio", v}, {"turno_id", "t1"}, {"usuario_nombre", "Ana"},
                             {"confirmada_en", "2025-01-05T14:03:09.123Z"}, {"subtotal", 1500}, {"ajuste_redondeo", 0},
                             {"total", 1500}, {"cliente_id", nullptr}, {"cliente_nombre", nullptr}}},
                           {"items",
                            {{{"id", "l" + id}, {"venta_id", id}, {"orden", 0}, {"producto_id", prod},
                              {"sku", "P"}, {"nombre", "Producto"}, {"unidad", "unidad"}, {"precio_unitario", 1000},
                              {"cantidad_milesimas", 1500}, {"total_linea", 1500}}}},
                           {"pago", {{"id", "pg" + id}, {"medio", "efectivo"}, {"monto", 1500}, {"recibido", 2000}, {"vuelto", 500}}},
                           {"movimientos", {movimiento(prod, antes, stock[prod], "venta", id)}}});
        }
        base->encolar(QStringLiteral("cliente"), QStringLiteral("c1"),
                      {{"cliente", {{"id", "c1"}, {"nombre", "Ana Pérez"}, {"rut", "15.432.109-8"}, {"telefono", nullptr}, {"activo", true}}}});
        // The same shift id is queued a second time, now closed, so the cloud has to end with one
        // row updated by the later operation.
        base->encolar(QStringLiteral("turno"), QStringLiteral("t1"),
                      {{"turno", turno("t1", true)}, {"ventas_pendientes", 0}});
    });
    // Taken while nothing has been sent, as pendientes drops to 0 later and the final counts need
    // the original figure.
    const int total = cola.pendientes();

    // The server dies right after committing the third operation of the first batch, before answering.
    nube->iniciarHttp(nube->puerto(), {QStringLiteral("--morir-tras"), QStringLiteral("3")});
    // The lost server must not surface as an exception here; the engine absorbs it and reports it
    // through its state.
    pruebas::esperar(motor.sincronizar());
    EXPECT_EQ(motor.info().estado, EstadoSync::sinConexion);
    // These operations are committed although the till never got an answer, so it still has to
    // send them again; the exact counts further down show that the repeat adds nothing.
    EXPECT_GE(nube->numero(QStringLiteral("select count(*) from operaciones")), 3);

    // The port must be the same one, because destino keeps the address it was given when
    // connecting.
    nube->iniciarHttp(nube->puerto());
    // The limit of five rounds makes a queue that never drains fail at the assertion below instead
    // of hanging the test.
    for (int i = 0; i < 5 && cola.pendientes() > 0; ++i)
        pruebas::esperar(motor.sincronizar(true));
    ASSERT_EQ(cola.pendientes(), 0);
    // The last send time is taken from the queue itself, so this checks that engine and queue
    // agree, not a particular moment.
    EXPECT_EQ(motor.info(), (InfoSync{EstadoSync::sincronizado, 0, std::nullopt, cola.ultimoEnvioMs()}));

    // Every op_id once, and nothing else.
    Sentencia s(base->db(), "SELECT op_id FROM sync_outbox ORDER BY seq");
    // The ids are read after the queue has drained, which relies on sent rows staying in
    // sync_outbox.
    QStringList ids;
    while (s.paso())
        ids << QStringLiteral("'") + s.texto(0) + QStringLiteral("'");
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones")), total);
    // The previous count would expose surplus rows; this one would expose a local operation
    // missing from the cloud.
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from operaciones where op_id in (%1)").arg(ids.join(','))), total);
    // p1 and p2 should end at 8500 and the other ten at 10000; a sale applied twice would leave
    // 7000.
    for (const auto& [id, esperado] : stock)
        EXPECT_EQ(nube->numero(QStringLiteral("select stock_milesimas from productos where id = '%1'")
                                   .arg(QString::fromStdString(id))),
                  esperado)
            << id;
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from ventas")), 2);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from venta_items")), 2);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from pagos where medio = 'efectivo'")), 2);
    // Twelve opening movements plus one for each of the two sales.
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from movimientos_stock")), 14);
    // Only the closing operation carries a difference, so -960 proves that it took effect over the
    // open shift.
    EXPECT_EQ(nube->numero(QStringLiteral("select diferencia from turnos where id = 't1' and estado = 'cerrado'")), -960);
    EXPECT_EQ(nube->numero(QStringLiteral("select count(*) from clientes where rut = '15.432.109-8'")), 1);
}

}  // namespace test_sync_extremo

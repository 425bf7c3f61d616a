/*
 * Checks sales from cart to history: confirming, parking and resuming, deleting, folio numbers and
 * filters. Confirming writes the sale, its lines, the payment, the stock movements, the last folio
 * and one sync message as a single unit, so the tests compare counts taken before and after a
 * failure. Parking stores only the sale and its lines, under the cart's id, and confirming later
 * replaces that row. Deleting a confirmed sale returns its stock and keeps its folio used.
 */
#include "apoyo_tienda.h"
#include "db/clientes.h"
#include "db/turnos.h"
#include "db/ventas.h"

#include <gtest/gtest.h>

namespace test_ventas {

using tienda::Tienda;

namespace {
// Turns the outcome of f into text: the message of an ErrorPos, or a fixed text when nothing is
// thrown. Other exceptions go on and fail the test.
QString mensajeDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorPos& e) {
        return e.mensaje();
    }
    return QStringLiteral("(sin error)");
}

// A shop with an open shift and two products.
struct Caja : Tienda {
    // These members are built in the order written, after the Tienda base that owns the database.
    // The repositories must come before turno, which uses turnos.
    RepoTurnos turnos{*base};
    RepoVentas ventas{*base};
    // Quantities are in thousandths: 10000 is 10 units of rice, and the 2500 below is 2.5 kilos of
    // cheese at 8990 a kilo.
    Producto arroz = producto(QStringLiteral("A1"), QStringLiteral("Arroz"), 23456, 10000);
    Producto queso = producto(QStringLiteral("Q1"), QStringLiteral("Queso"), 8990, 2500, Unidad::kilo());
    Turno turno = turnos.abrir(0, cajero);

    // Sells one product in a new cart, so each call is a different sale. The default is card,
    // which needs no amount received.
    Venta vender(const Producto& p, qint64 milesimas = 1000, MedioPago medio = MedioPago::tarjeta,
                 std::optional<qint64> recibido = std::nullopt) {
        Carrito c;
        c.agregar(p, milesimas);
        // The fourth argument turns on rounding of the total for cash payments.
        return ventas.confirmar(c, medio, recibido, true, cajero);
    }
    std::optional<QString> ultimoFolioGuardado() { return base->leerConfig(QStringLiteral("ultimo_folio")); }
    // Everything a confirmation writes, as one comparable tuple.
    std::vector<qint64> huella() {
        // The last value is -1 when no folio was ever saved, which keeps that state apart from any
        // real folio.
        return {contar("SELECT COUNT(*) FROM ventas"),        contar("SELECT COUNT(*) FROM venta_items"),
                contar("SELECT COUNT(*) FROM pagos"),         contar("SELECT COUNT(*) FROM movimientos_stock"),
                contar("SELECT COUNT(*) FROM sync_outbox"),   stock(arroz),
                stock(queso),                                 ultimoFolioGuardado().value_or("-1").toLongLong()};
    }
};
}  // namespace

TEST(Ventas, VentaEnEfectivoConRedondeoGuardaTodoYEncolaUnaVenta) {
    Caja c;
    Cliente cliente{QStringLiteral("c-1"), QStringLiteral("José Núñez"), std::nullopt, std::nullopt, true};
    Carrito carro;
    carro.agregar(c.arroz);
    carro.cliente = cliente;
    // 23456 is rounded to 23460 for cash, an adjustment of 4, and 25000 received gives 25000 -
    // 23460 = 1540 in change.
    const Venta v = c.ventas.confirmar(carro, MedioPago::efectivo, 25000, true, c.cajero);

    // The sale keeps the cart's id. That is how a second charge of the same cart is noticed and
    // how a parked sale becomes the confirmed one.
    EXPECT_EQ(v.id, carro.id);
    EXPECT_EQ(v.folio, 1);
    EXPECT_EQ(c.ultimoFolioGuardado(), "1");
    EXPECT_EQ(v.estado, EstadoVenta::confirmada);
    EXPECT_EQ(v.turnoId, c.turno.id);
    EXPECT_EQ(v.subtotal, 23456);
    EXPECT_EQ(v.ajusteRedondeo, 4);
    EXPECT_EQ(v.total, 23460);
    EXPECT_EQ(v.medio, MedioPago::efectivo);
    EXPECT_EQ(v.recibido, 25000);
    EXPECT_EQ(v.vuelto, 1540);
    EXPECT_EQ(v.clienteNombre, "José Núñez");
    ASSERT_EQ(v.lineas.size(), 1);
    EXPECT_EQ(v.lineas[0].nombre, "Arroz");
    EXPECT_FALSE(v.lineas[0].stockRegistrado.has_value());
    EXPECT_EQ(c.stock(c.arroz), 9000);

    Sentencia pago(c.base->db(), "SELECT monto, recibido, vuelto FROM pagos WHERE venta_id = ?");
    pago.args(v.id);
    ASSERT_TRUE(pago.paso());
    EXPECT_EQ(pago.entero(0), 23460);
    EXPECT_EQ(pago.entero(1), 25000);
    EXPECT_EQ(pago.entero(2), 1540);

    Sentencia mov(c.base->db(), "SELECT * FROM movimientos_stock WHERE tipo = 'venta'");
    ASSERT_TRUE(mov.paso());
    EXPECT_EQ(mov.texto("origen"), "Venta folio 1");
    EXPECT_EQ(mov.texto("referencia_id"), v.id);
    EXPECT_EQ(mov.entero("delta_milesimas"), -1000);
    EXPECT_EQ(mov.texto("usuario_id"), "u-caja");
    // The ids of the movement, the line and the payment are generated while confirming, so they
    // are read back to build the expected message.
    const QString movId = mov.texto("id");

    const auto datos = c.datos("venta");
    // One message carries the sale with its lines, payment and movements, instead of one message
    // per table.
    ASSERT_EQ(datos.size(), 1);
    const Json& d = datos[0];
    Sentencia item(c.base->db(), "SELECT id FROM venta_items WHERE venta_id = ?");
    item.args(v.id);
    item.paso();
    Sentencia pagoId(c.base->db(), "SELECT id FROM pagos");
    pagoId.paso();
    const std::string id = v.id.toStdString();
    EXPECT_EQ(d.dump(),
              "{\"venta\":{\"id\":\"" + id + "\",\"folio\":1,\"turno_id\":\"" + c.turno.id.toStdString() +
                  "\",\"usuario_nombre\":\"Carlos\",\"confirmada_en\":\"2025-01-15T15:00:00.000Z\","
                  "\"subtotal\":23456,\"ajuste_redondeo\":4,\"total\":23460,\"cliente_id\":\"c-1\","
                  "\"cliente_nombre\":\"José Núñez\"},"
                  "\"items\":[{\"id\":\"" + item.texto(0).toStdString() + "\",\"venta_id\":\"" + id +
                  "\",\"orden\":0,\"producto_id\":\"" + c.arroz.id.toStdString() +
                  "\",\"sku\":\"A1\",\"nombre\":\"Arroz\",\"unidad\":\"unidad\",\"precio_unitario\":23456,"
                  "\"cantidad_milesimas\":1000,\"total_linea\":23456}],"
                  "\"pago\":{\"id\":\"" + pagoId.texto(0).toStdString() +
                  "\",\"medio\":\"efectivo\",\"monto\":23460,\"recibido\":25000,\"vuelto\":1540},"
                  "\"movimientos\":[{\"id\":\"" + movId.toStdString() + "\",\"producto_id\":\"" +
                  c.arroz.id.toStdString() +
                  "\",\"tipo\":\"venta\",\"delta_milesimas\":-1000,\"stock_anterior_milesimas\":10000,"
                  "\"stock_nuevo_milesimas\":9000,\"origen\":\"Venta folio 1\",\"referencia_id\":\"" + id +
                  "\",\"creado_en\":\"2025-01-15T15:00:00.000Z\"}]}");
}

TEST(Ventas, TarjetaNoGuardaRecibidoNiVueltoYElStockPuedeQuedarNegativo) {
    Caja c;
    Carrito carro;
    carro.agregar(c.queso, 3000);
    carro.agregar(c.arroz);
    // An amount received is passed on purpose with a card payment: it must be dropped, not stored,
    // and give no change.
    const Venta v = c.ventas.confirmar(carro, MedioPago::tarjeta, 99999, true, c.cajero);
    // 3000 thousandths of cheese at 8990 come to 26970.
    EXPECT_EQ(v.total, 23456 + 26970);  // no rounding off cash
    EXPECT_EQ(v.ajusteRedondeo, 0);
    EXPECT_FALSE(v.recibido.has_value());
    EXPECT_FALSE(v.vuelto.has_value());
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM pagos WHERE recibido IS NULL AND vuelto IS NULL"), 1);
    // 2500 - 3000 = -500: missing stock does not block a sale.
    EXPECT_EQ(c.stock(c.queso), -500);
    ASSERT_EQ(v.lineas.size(), 2);
    // Lines stay in the order they were added to the cart.
    EXPECT_EQ(v.lineas[0].sku, "Q1");
    EXPECT_EQ(v.lineas[0].unidad, Unidad::kilo());
    EXPECT_EQ(v.lineas[1].sku, "A1");
}

TEST(Ventas, RechazosAntesDeEscribir) {
    Caja c;
    const auto antes = c.huella();
    Carrito vacio;
    EXPECT_EQ(mensajeDe([&] { c.ventas.confirmar(vacio, MedioPago::efectivo, 100, true, c.cajero); }),
              "La venta está vacía.");
    EXPECT_EQ(mensajeDe([&] { c.ventas.guardarPendiente(vacio, c.cajero); }), "La venta está vacía.");
    Carrito corto;
    corto.agregar(c.arroz);
    // The shortfall is measured against the rounded total: 23460 - 15500 = 7960.
    EXPECT_EQ(mensajeDe([&] { c.ventas.confirmar(corto, MedioPago::efectivo, 15500, true, c.cajero); }),
              "Falta dinero: faltan $7.960 para completar el pago.");
    // No amount received counts as zero, and with rounding off the missing money is the exact
    // 23456.
    EXPECT_EQ(mensajeDe([&] { c.ventas.confirmar(corto, MedioPago::efectivo, std::nullopt, false, c.cajero); }),
              "Falta dinero: faltan $23.456 para completar el pago.");

    // A line whose product was deleted meanwhile fails the whole sale with its name.
    Carrito perdido;
    // Rice goes first, so a valid line comes before the one that fails and must leave no trace
    // either.
    perdido.agregar(c.arroz);
    perdido.agregar(c.queso);
    c.base->db()->ejecutar("DELETE FROM productos WHERE sku = 'Q1'");
    // Taken again after the direct DELETE, so the comparison below sees only what the failed
    // confirmation might have written.
    const auto sinQueso = c.huella();
    EXPECT_EQ(mensajeDe([&] { c.ventas.confirmar(perdido, MedioPago::tarjeta, std::nullopt, true, c.cajero); }),
              "El producto «Queso» ya no existe.");
    EXPECT_EQ(c.huella(), sinQueso);
    EXPECT_EQ(antes[0], 0);
}

TEST(Ventas, SinTurnoAbiertoNoSeEscribeNiElFolio) {
    Caja c;
    c.turnos.cerrar(0, c.cajero);
    Carrito carro;
    carro.agregar(c.arroz);
    // Taken after closing the shift, because the closing itself queues a message.
    const auto antes = c.huella();
    EXPECT_EQ(mensajeDe([&] { c.ventas.confirmar(carro, MedioPago::tarjeta, std::nullopt, true, c.cajero); }),
              "Abre un turno antes de cobrar.");
    EXPECT_EQ(c.huella(), antes);
    // The folio must not be used up by a sale that was refused.
    EXPECT_FALSE(c.ultimoFolioGuardado().has_value());
}

TEST(Ventas, ElMismoCarritoNoSeCobraDosVeces) {
    Caja c;
    Carrito carro;
    carro.agregar(c.arroz);
    c.ventas.confirmar(carro, MedioPago::tarjeta, std::nullopt, true, c.cajero);
    const auto antes = c.huella();
    EXPECT_EQ(mensajeDe([&] { c.ventas.confirmar(carro, MedioPago::tarjeta, std::nullopt, true, c.cajero); }),
              "Esta venta ya fue cobrada.");
    // A charged cart cannot be parked either, which would otherwise turn a confirmed sale back
    // into a pending one.
    EXPECT_EQ(mensajeDe([&] { c.ventas.guardarPendiente(carro, c.cajero); }), "Esta venta ya fue cobrada.");
    EXPECT_EQ(c.huella(), antes);
}

TEST(Ventas, FoliosNuncaSeReusan) {
    Caja c;
    QString septima;
    for (int i = 1; i <= 7; ++i) {
        const Venta v = c.vender(c.arroz);
        EXPECT_EQ(v.folio, i);
        septima = v.id;
    }
    c.ventas.eliminar(septima, c.admin);
    // The sale with folio 7 is gone, yet the next one gets 8. Taking the highest folio left in the
    // table would give 7 again.
    EXPECT_EQ(c.ventas.ultimoFolio(), 7);
    EXPECT_EQ(c.vender(c.arroz).folio, 8);

    // A setting behind the table (an old file) does not give a used folio again.
    c.base->guardarConfig(QStringLiteral("ultimo_folio"), QStringLiteral("no es número"));
    // The setting is not a number, so the answer comes from the highest folio in the table, which
    // is 8.
    EXPECT_EQ(c.ventas.ultimoFolio(), 8);
    EXPECT_EQ(c.vender(c.arroz).folio, 9);

    c.ventas.subirUltimoFolio(120);
    c.ventas.subirUltimoFolio(50);  // never lowers it
    EXPECT_EQ(c.ultimoFolioGuardado(), "120");
    // Numbering continues from the raised value, not from the 9 in the table.
    EXPECT_EQ(c.vender(c.arroz).folio, 121);
}

TEST(Ventas, EstacionarRetomarYCobrarDejaUnaSolaVenta) {
    Caja c;
    RepoClientes clientes(*c.base);
    Cliente cliente = RepoClientes::nuevo();
    cliente.nombre = QStringLiteral("Marta Díaz");
    cliente = clientes.guardar(cliente, c.admin);
    const Producto pan = c.producto(QStringLiteral("P1"), QStringLiteral("Pan"), 1200);

    Carrito carro;
    carro.agregar(c.queso, 1500);
    carro.agregar(pan);
    carro.agregar(c.arroz);
    carro.cliente = cliente;
    c.ventas.guardarPendiente(carro, c.cajero);
    RelojFijo::poner(tienda::kAhora + 1000);
    c.ventas.guardarPendiente(carro, c.cajero);  // parking again replaces the row
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM ventas"), 1);
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM venta_items"), 3);
    // Parking queues no sync message, and as the next check shows, it does not touch stock.
    EXPECT_EQ(c.datos("venta").size(), 0);
    EXPECT_EQ(c.stock(c.arroz), 10000);

    const QList<Venta> p = c.ventas.pendientes();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].estado, EstadoVenta::pendiente);
    // Parking again also renews the creation time.
    EXPECT_EQ(p[0].creadaMs, tienda::kAhora + 1000);
    EXPECT_EQ(p[0].total, carro.total());
    EXPECT_EQ(p[0].lineas.size(), 3);
    EXPECT_FALSE(p[0].folio.has_value());

    // Meanwhile: bread goes off sale, the cheese price changes and the customer is deleted.
    c.base->db()->ejecutar("UPDATE productos SET activo = 0 WHERE sku = 'P1'");
    c.base->db()->ejecutar("UPDATE productos SET precio = 9500, nombre = 'Queso mantecoso' WHERE sku = 'Q1'");
    clientes.eliminar(cliente.id, c.admin);

    // The cart is rebuilt from the products as they are now: bread is left out because it is no
    // longer on sale, and cheese takes its new name and price but keeps the parked quantity of
    // 1500.
    Carrito retomado = c.ventas.retomar(carro.id);
    EXPECT_EQ(retomado.id, carro.id);
    ASSERT_EQ(retomado.lineas.size(), 2);
    EXPECT_EQ(retomado.lineas[0].nombre, "Queso mantecoso");
    EXPECT_EQ(retomado.lineas[0].precioUnitario, 9500);
    EXPECT_EQ(retomado.lineas[0].cantidadMilesimas, 1500);
    EXPECT_EQ(retomado.lineas[1].sku, "A1");
    ASSERT_TRUE(retomado.cliente.has_value());
    // The customer was deleted, so it is put together from the id and name stored with the sale;
    // its other details are empty.
    EXPECT_EQ(*retomado.cliente, (Cliente{cliente.id, QStringLiteral("Marta Díaz"), std::nullopt, std::nullopt, true}));
    EXPECT_EQ(c.ventas.pendientes().size(), 1);  // the parked row stays until confirmed

    RelojFijo::poner(tienda::kAhora + 5000);
    const Venta v = c.ventas.confirmar(retomado, MedioPago::transferencia, std::nullopt, true, c.cajero);
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM ventas"), 1);
    // The three parked lines are replaced by the two of the resumed cart, not added to them.
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM venta_items"), 2);
    EXPECT_EQ(v.id, carro.id);
    // The creation time becomes the moment of charging, not that of parking.
    EXPECT_EQ(v.creadaMs, tienda::kAhora + 5000);
    EXPECT_EQ(v.confirmadaMs, tienda::kAhora + 5000);
    EXPECT_TRUE(c.ventas.pendientes().isEmpty());
    // A charged sale gives the same message as an id that never existed.
    EXPECT_EQ(mensajeDe([&] { c.ventas.retomar(carro.id); }), "La venta pendiente ya no existe.");
    EXPECT_EQ(mensajeDe([&] { c.ventas.retomar(QStringLiteral("otra")); }), "La venta pendiente ya no existe.");
}

TEST(Ventas, PendientesDelMasAntiguoYEliminarPendiente) {
    Caja c;
    Carrito uno, dos;
    uno.agregar(c.arroz);
    dos.agregar(c.queso);
    RelojFijo::poner(tienda::kAhora + 2000);
    c.ventas.guardarPendiente(uno, c.cajero);
    // The clock goes back, so the second cart parked has the earlier time. This shows that the
    // list is ordered by time and not by insertion.
    RelojFijo::poner(tienda::kAhora + 1000);
    c.ventas.guardarPendiente(dos, c.cajero);
    const QList<Venta> p = c.ventas.pendientes();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].id, dos.id);
    EXPECT_EQ(p[1].id, uno.id);

    c.ventas.eliminarPendiente(dos.id);
    // The lines of the removed sale go with it, leaving only the one of the other cart.
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM venta_items"), 1);
    // A confirmed sale is not a parked one: eliminarPendiente leaves it.
    const Venta v = c.vender(c.arroz);
    c.ventas.eliminarPendiente(v.id);
    EXPECT_TRUE(c.ventas.detalle(v.id).has_value());
}

TEST(Ventas, CualquierFallaDentroDeConfirmarNoDejaNada) {
    // Count the statements of one confirmation, then make each of them fail in turn.
    int pasos = 0;
    {
        Caja c;
        Carrito carro;
        carro.agregar(c.arroz);
        carro.agregar(c.queso, 500);
        // A step number far too high to be reached: nothing fails and the steps are only counted.
        sqlite::fallarPaso(1 << 30, SQLITE_IOERR);
        c.ventas.confirmar(carro, MedioPago::efectivo, 50000, true, c.cajero);
        // Read before the counter is reset on the next line.
        pasos = sqlite::pasosContados();
        sqlite::fallarPaso(0, 0);
    }
    // Without this check, a counter stuck at zero would skip the loop below and the test would
    // pass without trying anything.
    ASSERT_GT(pasos, 10);
    for (int k = 1; k <= pasos; ++k) {
        Caja c;
        Carrito carro;
        carro.agregar(c.arroz);
        carro.agregar(c.queso, 500);
        // Parked first, so a failure must also bring back the pending sale that confirming was
        // replacing.
        c.ventas.guardarPendiente(carro, c.cajero);
        const auto antes = c.huella();
        sqlite::fallarPaso(k, SQLITE_FULL);
        EXPECT_THROW(c.ventas.confirmar(carro, MedioPago::efectivo, 50000, true, c.cajero), ErrorSqlite) << k;
        // The fault is switched off before the state is read, so the queries that follow run
        // normally.
        sqlite::fallarPaso(0, 0);
        EXPECT_EQ(c.huella(), antes) << "falla en el paso " << k;
        EXPECT_EQ(c.ventas.pendientes().size(), 1) << k;
        // A transaction left open would make the next operation part of the failed one.
        EXPECT_FALSE(c.base->enTransaccion());
        // And the till still works afterwards.
        EXPECT_EQ(c.ventas.confirmar(carro, MedioPago::efectivo, 50000, true, c.cajero).folio, 1);
    }
}

TEST(Ventas, EliminarDevuelveStockYQuemaElFolio) {
    Caja c;
    Carrito carro;
    carro.agregar(c.arroz, 2000);
    carro.agregar(c.queso, 500);
    const Venta v = c.ventas.confirmar(carro, MedioPago::tarjeta, std::nullopt, true, c.cajero);
    EXPECT_EQ(mensajeDe([&] { c.ventas.eliminar(v.id, c.cajero); }), "Solo un administrador puede eliminar ventas.");

    c.base->db()->ejecutar("DELETE FROM movimientos_stock WHERE producto_id IN (SELECT id FROM productos WHERE sku = 'Q1');"
                           "DELETE FROM productos WHERE sku = 'Q1'");
    // With the setting gone, deleting the sale must itself record folio 1 as used, or the next
    // sale would get it again.
    c.base->guardarConfig(QStringLiteral("ultimo_folio"), std::nullopt);
    RelojFijo::poner(tienda::kAhora + 60000);
    // Returns the sale as it was, with both lines, although the cheese product no longer exists.
    const Venta borrada = c.ventas.eliminar(v.id, c.admin);
    EXPECT_EQ(borrada.folio, 1);
    EXPECT_EQ(borrada.lineas.size(), 2);
    // 10000 - 2000 when sold, then 2000 returned.
    EXPECT_EQ(c.stock(c.arroz), 10000);
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM ventas"), 0);
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM venta_items"), 0);
    EXPECT_EQ(c.contar("SELECT COUNT(*) FROM pagos"), 0);
    EXPECT_EQ(c.ultimoFolioGuardado(), "1");

    Sentencia mov(c.base->db(), "SELECT * FROM movimientos_stock WHERE tipo = 'ajuste'");
    ASSERT_TRUE(mov.paso());
    EXPECT_EQ(mov.texto("origen"), "Venta folio 1 eliminada");
    EXPECT_EQ(mov.entero("delta_milesimas"), 2000);
    EXPECT_EQ(mov.texto("referencia_id"), v.id);
    // There is no second adjustment: the cheese has no product left to return stock to, and that
    // does not stop the deletion.
    EXPECT_FALSE(mov.paso());

    const auto datos = c.datos("venta");
    ASSERT_EQ(datos.size(), 2);
    const Json& d = datos[1];
    // The message for a deletion identifies the sale by id and folio only, without its amounts.
    EXPECT_EQ(d["venta"].dump(), "{\"id\":\"" + v.id.toStdString() + "\",\"folio\":1}");
    EXPECT_EQ(d["eliminada"], true);
    ASSERT_EQ(d["movimientos"].size(), 1u);
    EXPECT_EQ(d["movimientos"][0]["origen"], "Venta folio 1 eliminada");
    EXPECT_EQ(d["movimientos"][0]["tipo"], "ajuste");
    // Keys keep the order in which they were written. Sorted alphabetically, "eliminada" would
    // come first.
    EXPECT_EQ(d.begin().key(), "venta");

    EXPECT_EQ(mensajeDe([&] { c.ventas.eliminar(v.id, c.admin); }), "Esa venta ya no existe.");
    Carrito estacionado;
    estacionado.agregar(c.arroz);
    c.ventas.guardarPendiente(estacionado, c.cajero);
    // A parked sale is not found by eliminar; eliminarPendiente is the way to remove it.
    EXPECT_EQ(mensajeDe([&] { c.ventas.eliminar(estacionado.id, c.admin); }), "Esa venta ya no existe.");
    EXPECT_EQ(c.vender(c.arroz).folio, 2);
}

TEST(Ventas, HistorialYResumenSegunFiltro) {
    Caja c;
    RepoClientes clientes(*c.base);
    Cliente jose = RepoClientes::nuevo();
    jose.nombre = QStringLiteral("José Núñez");
    jose = clientes.guardar(jose, c.admin);
    Cliente rut = RepoClientes::nuevo();
    rut.nombre = QStringLiteral("Pedro Soto");
    rut.rut = QStringLiteral("7.654.321-6");
    rut = clientes.guardar(rut, c.admin);

    // Sells one kilo of cheese at a given instant. Its 8990 is already a multiple of ten, so cash
    // and card totals are the same and 9000 is enough.
    auto venderEn = [&](qint64 ms, MedioPago medio, const std::optional<Cliente>& cliente) {
        RelojFijo::poner(ms);
        Carrito carro;
        carro.agregar(c.queso, 1000);
        carro.cliente = cliente;
        return c.ventas.confirmar(carro, medio, 9000, true, c.cajero);
    };
    // 20 Jan 2025 23:30 in Santiago (UTC-3) is 21 Jan 02:30 UTC.
    const Venta v1 = venderEn(tienda::ms(2025, 1, 20, 15), MedioPago::efectivo, jose);   // total 8990
    const Venta v2 = venderEn(tienda::ms(2025, 1, 21, 2, 30), MedioPago::tarjeta, rut);  // 8990
    // 03:30 UTC is 00:30 on the 21st in Santiago, the first sale of that local day.
    const Venta v3 = venderEn(tienda::ms(2025, 1, 21, 3, 30), MedioPago::efectivo, std::nullopt);
    clientes.eliminar(jose.id, c.admin);  // the sale keeps "José Núñez"

    auto folios = [&](const FiltroVentas& f) {
        QList<qint64> r;
        // Reading the folio without a check relies on the history holding confirmed sales only,
        // since a parked sale has none.
        for (const Venta& v : c.ventas.historial(f))
            r << *v.folio;
        return r;
    };
    using L = QList<qint64>;
    EXPECT_EQ(folios({}), (L{3, 2, 1}));
    // The list comes without lines; detalle is the call that reads them.
    EXPECT_TRUE(c.ventas.historial({}).front().lineas.isEmpty());
    EXPECT_EQ(c.ventas.historial({}).front().medio, MedioPago::efectivo);

    FiltroVentas hasta20;
    hasta20.hasta = QDate(2025, 1, 20);
    // The end date is included and follows the local day: the sale at 23:30 on the 20th belongs to
    // it although in UTC it is already the 21st.
    EXPECT_EQ(folios(hasta20), (L{2, 1}));
    FiltroVentas desde21;
    desde21.desde = QDate(2025, 1, 21);
    EXPECT_EQ(folios(desde21), (L{3}));
    FiltroVentas tarjeta;
    tarjeta.medio = MedioPago::tarjeta;
    EXPECT_EQ(folios(tarjeta), (L{2}));
    FiltroVentas folio;
    folio.folio = 1;
    EXPECT_EQ(folios(folio), (L{1}));

    // Customer text: by RUT with dots, and a deleted customer by the stored name in any spelling.
    const std::pair<const char*, L> porCliente[] = {
        {"7.654", L{2}}, {"76543216", L{2}}, {"nunez", L{1}}, {"Núñez", L{1}}, {"JOSÉ", L{1}},
        {"jose soto", L{}}, {"   ", L{3, 2, 1}}, {"%", L{}},
    };
    // Blank text means no filter, and "%" is searched as a plain character, not as a wildcard.
    // "jose soto" mixes words of two customers and must find neither.
    for (const auto& [texto, esperado] : porCliente) {
        FiltroVentas f;
        f.cliente = QString::fromUtf8(texto);
        EXPECT_EQ(folios(f), esperado) << texto;
    }

    EXPECT_EQ(c.ventas.historial({}, 2).size(), 2);
    // An empty limit returns the whole history.
    EXPECT_EQ(c.ventas.historial({}, std::nullopt).size(), 3);

    const ResumenVentas todo = c.ventas.resumen({});
    EXPECT_EQ(todo.total, 8990 * 3);
    EXPECT_EQ(todo.n, 3);
    folio.folio = 99;
    // When nothing matches, the summary is zeros rather than an error or a missing value.
    const ResumenVentas nada = c.ventas.resumen(folio);
    EXPECT_EQ(nada.total, 0);
    EXPECT_EQ(nada.n, 0);
    (void)v1;
    (void)v2;
    (void)v3;
}

// What confirmar returns is the sale as the file holds it: every field equal to a fresh read.
TEST(Ventas, LaVentaCobradaEsLaQueQuedaGuardada) {
    Caja c;
    const Cliente cliente{QStringLiteral("c-9"), QStringLiteral("Ñuñoa «Sur»"), std::nullopt, std::nullopt, true};
    struct Caso {
        MedioPago medio;
        std::optional<qint64> recibido;
        bool conCliente;
    };
    // One case fills the optional fields (amount received, change, customer) and the other leaves
    // them empty, so both forms are compared with a fresh read.
    for (const Caso& caso : {Caso{MedioPago::efectivo, 40000, true}, Caso{MedioPago::tarjeta, std::nullopt, false}}) {
        SCOPED_TRACE(caso.medio.codigo().toStdString());
        Carrito carro;
        carro.agregar(c.arroz);
        // 1.25 kilos at 8990 is 11237.5, so the line total needs rounding to whole pesos and the
        // returned and stored figures must agree on it.
        carro.agregar(c.queso, 1250);
        if (caso.conCliente)
            carro.cliente = cliente;
        const Venta v = c.ventas.confirmar(carro, caso.medio, caso.recibido, true, c.cajero);
        const std::optional<Venta> leida = c.ventas.detalle(v.id);
        // Stops here if the sale is not found, because the lines below dereference it.
        ASSERT_TRUE(leida);
        EXPECT_EQ(v.id, leida->id);
        EXPECT_EQ(v.folio, leida->folio);
        EXPECT_EQ(v.estado, leida->estado);
        EXPECT_EQ(v.turnoId, leida->turnoId);
        EXPECT_EQ(v.usuarioNombre, leida->usuarioNombre);
        EXPECT_EQ(v.creadaMs, leida->creadaMs);
        EXPECT_EQ(v.confirmadaMs, leida->confirmadaMs);
        EXPECT_EQ(v.lineas, leida->lineas);
        EXPECT_EQ(v.subtotal, leida->subtotal);
        EXPECT_EQ(v.ajusteRedondeo, leida->ajusteRedondeo);
        EXPECT_EQ(v.total, leida->total);
        EXPECT_EQ(v.medio, leida->medio);
        EXPECT_EQ(v.recibido, leida->recibido);
        EXPECT_EQ(v.vuelto, leida->vuelto);
        EXPECT_EQ(v.clienteId, leida->clienteId);
        EXPECT_EQ(v.clienteNombre, leida->clienteNombre);
    }
}

}  // namespace test_ventas

/*
 * Checks the life of a cash shift: opening, totals by payment method, closing with counted cash,
 * and history. RepoTurnos works on the same database as RepoVentas, so sales confirmed while a
 * shift is open end up in its summary. Opening and closing each queue one sync message, whose
 * exact text is compared. A refused operation must leave both the shift row and the queue as they
 * were.
 */
#include "apoyo_tienda.h"
#include "db/turnos.h"
#include "db/ventas.h"

#include <gtest/gtest.h>
#include <limits>

namespace test_turnos {

using tienda::Tienda;

namespace {
// Returns the message of the ErrorPos that f throws, or a fixed text when it throws nothing, so
// one comparison covers both cases. Another kind of exception passes through and fails the test.
QString mensajeDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorPos& e) {
        return e.mensaje();
    }
    return QStringLiteral("(sin error)");
}
}  // namespace

TEST(Turnos, AbrirNumeraYEncolaElTurnoAbierto) {
    Tienda t;
    RepoTurnos turnos(*t.base);
    EXPECT_EQ(mensajeDe([&] { turnos.abrir(-1, t.cajero); }), "El fondo inicial no puede ser negativo.");
    EXPECT_EQ(t.contar("SELECT COUNT(*) FROM turnos"), 0);

    const Turno primero = turnos.abrir(0, t.cajero);
    EXPECT_EQ(primero.numero, 1);
    EXPECT_EQ(primero.estado, EstadoTurno::abierto);
    EXPECT_EQ(primero.abiertoPor, "Carlos");
    EXPECT_EQ(primero.abiertoMs, tienda::kAhora);
    // The summary is missing while the shift is open; closing fills it in.
    EXPECT_FALSE(primero.resumen.has_value());
    // One open shift is allowed for the whole shop, not one per person: the admin is refused while
    // the cashier's is open.
    EXPECT_EQ(mensajeDe([&] { turnos.abrir(100, t.admin); }), "Ya hay un turno abierto.");

    const auto datos = t.datos("turno");
    ASSERT_EQ(datos.size(), 1);
    // The whole text is compared, so key order matters and the closing fields must be present as
    // null.
    EXPECT_EQ(datos[0].dump(),
              "{\"turno\":{\"id\":\"" + primero.id.toStdString() +
                  "\",\"numero\":1,\"estado\":\"abierto\",\"abierto_en\":\"2025-01-15T15:00:00.000Z\","
                  "\"abierto_por\":\"Carlos\",\"fondo_inicial\":0,\"cerrado_en\":null,\"cerrado_por\":null,"
                  "\"efectivo_contado\":null,\"ventas_efectivo\":null,\"ventas_tarjeta\":null,"
                  "\"ventas_transferencia\":null,\"numero_ventas\":null,\"efectivo_esperado\":null,"
                  "\"diferencia\":null}}");

    // Numbers continue from the highest stored one.
    turnos.cerrar(0, t.cajero);
    // Raising the only row to 41 makes the next shift 42, where counting rows would give 2.
    t.base->db()->ejecutar("UPDATE turnos SET numero = 41");
    EXPECT_EQ(turnos.abrir(500, t.cajero).numero, 42);
}

TEST(Turnos, CierreConVentasPorMedioEsperadoYDiferencia) {
    Tienda t;
    RepoTurnos turnos(*t.base);
    RepoVentas ventas(*t.base);
    EXPECT_EQ(mensajeDe([&] { turnos.cerrar(0, t.cajero); }), "No hay un turno abierto.");
    const Turno abierto = turnos.abrir(25500, t.cajero);

    const Producto a = t.producto("A1", "Arroz", 23456);
    const Producto b = t.producto("B1", "Bebida", 1500);
    const Producto c = t.producto("C1", "Café", 5500);
    auto vender = [&](const Producto& p, MedioPago medio, std::optional<qint64> recibido) {
        Carrito carro;
        carro.agregar(p);
        ventas.confirmar(carro, medio, recibido, true, t.cajero);
    };
    vender(a, MedioPago::efectivo, 25000);  // charged 23460 after rounding
    vender(b, MedioPago::efectivo, 2000);
    vender(c, MedioPago::tarjeta, std::nullopt);
    // Parked sales must not enter the totals. They only appear as ventas_pendientes in the closing
    // message.
    for (int i = 0; i < 2; ++i) {
        Carrito estacionado;
        estacionado.agregar(b);
        ventas.guardarPendiente(estacionado, t.cajero);
    }

    const ResumenTurno r = turnos.resumen(abierto.id);
    // Opening cash 25500, cash sales 23460 + 1500 = 24960, card 5500, transfers 0, and 3 sales.
    // Cash counts with its rounded total.
    EXPECT_EQ(r, (ResumenTurno{25500, 24960, 5500, 0, 3}));

    EXPECT_EQ(mensajeDe([&] { turnos.cerrar(-1, t.cajero); }), "El efectivo contado no puede ser negativo.");
    // One hour later, so that the closing time in the message differs from the opening time.
    RelojFijo::poner(tienda::kAhora + 3600000);
    // Closed by someone other than the person who opened it, which is allowed and recorded.
    const Turno cerrado = turnos.cerrar(49500, t.admin);
    EXPECT_EQ(cerrado.estado, EstadoTurno::cerrado);
    EXPECT_EQ(cerrado.cerradoPor, "Ana");
    EXPECT_EQ(cerrado.efectivoContado, 49500);
    EXPECT_EQ(cerrado.resumen, r);
    EXPECT_FALSE(turnos.abierto().has_value());

    Sentencia fila(t.base->db(), "SELECT efectivo_esperado, diferencia, numero_ventas FROM turnos WHERE id = ?");
    fila.args(abierto.id);
    ASSERT_TRUE(fila.paso());
    // Expected cash is 25500 + 24960 = 50460, without the card sale. Counting 49500 gives a
    // difference of 49500 - 50460 = -960, negative when money is missing.
    EXPECT_EQ(fila.entero(0), 50460);
    EXPECT_EQ(fila.entero(1), -960);
    EXPECT_EQ(fila.entero(2), 3);

    const auto datos = t.datos("turno");
    ASSERT_EQ(datos.size(), 2);
    EXPECT_EQ(datos[1].dump(),
              "{\"turno\":{\"id\":\"" + abierto.id.toStdString() +
                  "\",\"numero\":1,\"estado\":\"cerrado\",\"abierto_en\":\"2025-01-15T15:00:00.000Z\","
                  "\"abierto_por\":\"Carlos\",\"fondo_inicial\":25500,\"cerrado_en\":\"2025-01-15T16:00:00.000Z\","
                  "\"cerrado_por\":\"Ana\",\"efectivo_contado\":49500,\"ventas_efectivo\":24960,"
                  "\"ventas_tarjeta\":5500,\"ventas_transferencia\":0,\"numero_ventas\":3,"
                  "\"efectivo_esperado\":50460,\"diferencia\":-960},\"ventas_pendientes\":2}");

    // The parked sales stay for the next shift; a closed shift's totals never change afterwards.
    EXPECT_EQ(ventas.pendientes().size(), 2);
    turnos.abrir(0, t.cajero);
    // Deletes a sale that belonged to the closed shift. The summary must come from the stored
    // closing figures, not from adding up the sales again.
    ventas.eliminar(ventas.historial({}).front().id, t.admin);
    EXPECT_EQ(turnos.porId(abierto.id)->resumen, r);
}

TEST(Turnos, CierreQueNoCabeSeRechazaSinGuardarNada) {
    Tienda t;
    RepoTurnos turnos(*t.base);
    RepoVentas ventas(*t.base);
    // Opening cash 500 below the largest qint64, so adding a cash sale of 1000 overflows the
    // expected cash at closing.
    turnos.abrir(std::numeric_limits<qint64>::max() - 500, t.cajero);
    Carrito carro;
    carro.agregar(t.producto("A1", "Arroz", 1000));
    ventas.confirmar(carro, MedioPago::efectivo, 1000, false, t.cajero);
    EXPECT_EQ(mensajeDe([&] { turnos.cerrar(0, t.admin); }),
              "El total es demasiado grande. Revisa los precios y las cantidades.");
    ASSERT_TRUE(turnos.abierto().has_value());
    EXPECT_EQ(t.contar("SELECT COUNT(*) FROM turnos WHERE efectivo_esperado IS NOT NULL"), 0);
    // The one message is from the opening; the failed closing queued none.
    EXPECT_EQ(t.datos("turno").size(), 1);
}

TEST(Turnos, ResumenDeTurnoDesconocidoEHistorial) {
    Tienda t;
    RepoTurnos turnos(*t.base);
    EXPECT_EQ(mensajeDe([&] { turnos.resumen(QStringLiteral("no-existe")); }), "Turno no encontrado.");
    // Shift number i + 1 opens with i pesos, so the number and the opening cash can be checked
    // against each other.
    for (int i = 0; i < 62; ++i) {
        turnos.abrir(i, t.cajero);
        turnos.cerrar(i, t.cajero);
    }
    const QList<Turno> h = turnos.historial();
    // The history stops at the 60 newest, latest first: of 62 shifts, 62 down to 3.
    ASSERT_EQ(h.size(), 60);
    EXPECT_EQ(h.front().numero, 62);
    EXPECT_EQ(h.back().numero, 3);
    // A closed shift with no sales has a summary of zeros, not a missing one.
    EXPECT_EQ(h.front().resumen, (ResumenTurno{61, 0, 0, 0, 0}));
}

}  // namespace test_turnos

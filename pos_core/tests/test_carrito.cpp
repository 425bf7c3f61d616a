/*
 * Tests the cart, the cash calculation and the generation of ids. Carrito keeps one line per
 * product, found by product id, and turns quantities in thousandths (1000 is one unit) into a
 * total in pesos. CalculoCobro takes a total, a means of payment, whether cash is rounded and the
 * amount received, and derives the charge, the change, the shortfall and whether the sale can be
 * confirmed.
 */
#include "carrito.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace test_carrito {

namespace {
// The sku and name come from the id, so different ids give distinguishable products. The default
// stock of 5000 thousandths is 5 kilos.
Producto producto(const char* id, qint64 precio, qint64 stock = 5000) {
    Producto p;
    p.id = QString::fromUtf8(id);
    p.sku = QStringLiteral("P-") + p.id;
    p.nombre = QStringLiteral("Producto ") + p.id;
    p.unidad = Unidad::kilo();
    p.precio = precio;
    p.stockMilesimas = stock;
    return p;
}

// Catches by hand instead of using EXPECT_THROW because the message is checked as well as the
// type.
void esperaNoEsta(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no lanzó";
    } catch (const ErrorPos& e) {
        EXPECT_EQ(e.mensaje(), "El producto no está en la venta");
    }
}
} // namespace

TEST(Carrito, AgregarJuntaLineasDelMismoProducto) {
    Carrito c;
    c.agregar(producto("a", 1000, 7000));
    // Without a quantity, agregar adds 1000, so the second call brings the existing line to 2000
    // instead of making a new one.
    auto l = c.agregar(producto("a", 1200, 6000));
    ASSERT_EQ(c.lineas.size(), 1);
    EXPECT_EQ(l.cantidadMilesimas, 2000);
    EXPECT_EQ(c.lineas[0].precioUnitario, 1000);  // the first price stays
    EXPECT_EQ(c.lineas[0].stockRegistrado, 6000); // the stock is refreshed
    c.agregar(producto("a", 1000), 500);
    EXPECT_EQ(c.lineas[0].cantidadMilesimas, 2500);
    c.agregar(producto("b", 990), 1500);
    ASSERT_EQ(c.lineas.size(), 2);
    EXPECT_EQ(c.lineas[1].productoId, "b");
    EXPECT_EQ(c.lineas[1].unidad, Unidad::kilo());
    // 1000 x 2.5 = 2500 for "a", still at its first price, plus 990 x 1.5 = 1485 for "b".
    EXPECT_EQ(c.total(), 2500 + 1485);
}

TEST(Carrito, CantidadesYLineasAusentes) {
    Carrito c;
    c.agregar(producto("a", 100));
    // Decrementing takes off a whole 1000 and must leave something: at 1000 it does nothing, while
    // 1500 goes down to 500.
    EXPECT_FALSE(c.puedeDecrementar("a"));
    c.decrementar("a");
    EXPECT_EQ(c.lineas[0].cantidadMilesimas, 1000);
    c.fijarCantidad("a", 1500);
    EXPECT_TRUE(c.puedeDecrementar("a"));
    c.decrementar("a");
    EXPECT_EQ(c.lineas[0].cantidadMilesimas, 500);
    EXPECT_EQ(c.incrementar("a"), 1500);
    // Setting zero removes the line instead of keeping an empty one.
    c.fijarCantidad("a", 0);
    EXPECT_TRUE(c.vacio());
    EXPECT_EQ(c.total(), 0);

    esperaNoEsta([&] { c.incrementar("x"); });
    esperaNoEsta([&] { c.puedeDecrementar("x"); });
    esperaNoEsta([&] { c.decrementar("x"); });
    esperaNoEsta([&] { c.fijarCantidad("x", 1000); });
    // Zero on an absent product asks for what is already so, hence no error, unlike the 1000
    // above.
    EXPECT_NO_THROW(c.fijarCantidad("x", 0));
    EXPECT_NO_THROW(c.quitar("x"));
}

TEST(Carrito, CantidadCeroONegativaNoEntraALaVenta) {
    for (qint64 cantidad : {qint64{0}, qint64{-1}, qint64{-1000}}) {
        Carrito c;
        c.agregar(producto("a", 1000));
        try {
            c.agregar(producto("b", 500), cantidad);
            ADD_FAILURE() << cantidad;
        } catch (const ErrorPos& e) {
            EXPECT_EQ(e.mensaje(), "La cantidad debe ser mayor que cero.") << cantidad;
        }
        // The same holds for a product already in the cart, where a negative quantity would
        // otherwise shrink its line.
        EXPECT_THROW(c.agregar(producto("a", 1000), cantidad), ErrorPos) << cantidad;
        ASSERT_EQ(c.lineas.size(), 1) << cantidad;
        EXPECT_EQ(c.lineas[0].cantidadMilesimas, 1000) << cantidad;
    }
}

TEST(Carrito, TotalQueNoCabeSeRechazaSinEnvolver) {
    Carrito c;
    // The product is about 10^21, far beyond the 9.2 x 10^18 that a qint64 holds. Adding the line
    // is accepted; it is total() that must throw.
    c.agregar(producto("a", 999999999999), 999999999);
    EXPECT_THROW(c.total(), ErrorPos);
}

TEST(Carrito, IdNuevoOElDado) {
    // The fixed 4 is the UUID version and [89ab] its variant digit.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    Carrito a, b;
    EXPECT_TRUE(uuid.match(a.id).hasMatch()) << a.id.toStdString();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(Carrito(QStringLiteral("venta-1")).id, "venta-1");
}

TEST(CalculoCobro, RedondeoDelEfectivo) {
    struct Caso {
        qint64 total, cobro, ajuste;
    };
    // Cash is rounded to tens, with a final 5 going down: 23455 is charged 23450 and 23456 is
    // charged 23460. A total of 5 therefore becomes 0.
    for (const Caso& c : {Caso{23451, 23450, -1}, Caso{23455, 23450, -5}, Caso{23456, 23460, 4},
                          Caso{23450, 23450, 0}, Caso{23459, 23460, 1}, Caso{5, 0, -5}}) {
        CalculoCobro k(c.total, MedioPago::efectivo, true);
        EXPECT_EQ(k.montoACobrar(), c.cobro) << c.total;
        EXPECT_EQ(k.ajusteRedondeo(), c.ajuste) << c.total;
        // Rounding off, card or transfer: the total itself.
        EXPECT_EQ(CalculoCobro(c.total, MedioPago::efectivo, false).montoACobrar(), c.total);
        EXPECT_EQ(CalculoCobro(c.total, MedioPago::tarjeta, true).montoACobrar(), c.total);
        EXPECT_EQ(CalculoCobro(c.total, MedioPago::transferencia, true).ajusteRedondeo(), 0);
    }
}

TEST(CalculoCobro, VueltoYFaltante) {
    CalculoCobro sobra(23450, MedioPago::efectivo, true, 25500);
    EXPECT_EQ(sobra.vuelto(), 2050);
    EXPECT_EQ(sobra.faltante(), 0);
    EXPECT_TRUE(sobra.puedeConfirmar());

    // 23450 - 15500 = 7950 is missing. Change and shortfall are never negative: the one that does
    // not apply is 0.
    CalculoCobro falta(23450, MedioPago::efectivo, true, 15500);
    EXPECT_EQ(falta.vuelto(), 0);
    EXPECT_EQ(falta.faltante(), 7950);
    EXPECT_FALSE(falta.puedeConfirmar());

    CalculoCobro nada(23450, MedioPago::efectivo, true);
    EXPECT_EQ(nada.faltante(), 23450);
    EXPECT_FALSE(nada.puedeConfirmar());

    // Exact amount after rounding: 23454 is charged 23450.
    EXPECT_TRUE(CalculoCobro(23454, MedioPago::efectivo, true, 23450).puedeConfirmar());
    // Unrounded, the charge stays at 23454 and 4 pesos are missing.
    EXPECT_FALSE(CalculoCobro(23454, MedioPago::efectivo, false, 23450).puedeConfirmar());

    // The amount received counts for cash alone; with a card it is dropped, and the payment is
    // taken as exact.
    CalculoCobro tarjeta(23450, MedioPago::tarjeta, true, 50000);
    EXPECT_FALSE(tarjeta.recibido());
    EXPECT_EQ(tarjeta.vuelto(), 0);
    EXPECT_EQ(tarjeta.faltante(), 0);
    EXPECT_TRUE(tarjeta.puedeConfirmar());

    // A sale of 0 cannot be confirmed by any means of payment, even with money received.
    for (MedioPago m : MedioPago::valores())
        EXPECT_FALSE(CalculoCobro(0, m, true, 1000).puedeConfirmar()) << m.codigo().toStdString();
}

// Ids are version-4 UUIDs and never repeat, across the refills of the random reserve and across threads.
TEST(Carrito, NuevoIdEsUuid4SinRepetirseEntreHilos) {
    static const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const auto generar = [](std::vector<QString>* ids) {
        for (int i = 0; i < 2000; ++i)
            ids->push_back(carrito::nuevoId());
    };
    // Each thread fills its own vector, so no lock is needed; `alla` is read only after join().
    std::vector<QString> aqui, alla;
    std::thread otro(generar, &alla);
    generar(&aqui);
    otro.join();
    std::set<QString> distintos;
    for (const auto* v : {&aqui, &alla})
        for (const QString& id : *v) {
            EXPECT_TRUE(uuid4.match(id).hasMatch()) << id.toStdString();
            distintos.insert(id);
        }
    // 2000 ids from each of the two threads: a smaller set would mean a repeated id.
    EXPECT_EQ(distintos.size(), 4000u);
}

}  // namespace test_carrito

/*
 * Checks the till's plain data types with no database involved: copying and JSON output of
 * products and customers, rounding of amounts, and the text codes of the enumerations. One sample
 * product feeds the product tests, which change a few fields and look at the rest. JSON is
 * compared as a whole string, so key order is pinned as well as values.
 */
#include "error_pos.h"
#include "modelos.h"

#include <gtest/gtest.h>

namespace test_modelos {

namespace {
// activo is not set here, so the true in the expected JSON comes from its default.
Producto leche() {
    Producto p;
    p.id = "id-1";
    p.sku = "P00001";
    p.codigoBarras = "780123";
    p.nombre = "Leche Ñandú";
    p.categoria = "Lácteos";
    p.unidad = Unidad::otra("litro", true);
    p.precio = 990;
    p.stockMilesimas = 1500;
    p.stockMinimoMilesimas = 500;
    p.costo = 700;
    p.fotoPath = "fotos/leche.jpg";
    p.actualizadoMs = 42;
    return p;
}
} // namespace

TEST(Producto, CopyWithReemplazaYBorraSoloConSuMarca) {
    const Producto p = leche();
    EXPECT_EQ(p.copyWith({}), p);

    // The erase flag wins over a value given in the same call: "999" is passed, yet the barcode
    // ends up empty.
    const Producto q =
        p.copyWith({.codigoBarras = QString("999"), .precio = 1200, .borrarCodigoBarras = true});
    EXPECT_FALSE(q.codigoBarras);
    EXPECT_EQ(q.precio, 1200);
    EXPECT_EQ(q.id, p.id);
    EXPECT_EQ(q.actualizadoMs, 42);
    EXPECT_EQ(q.costo, 700);

    const Producto r = p.copyWith({.activo = false, .borrarCosto = true, .borrarFoto = true});
    EXPECT_FALSE(r.costo);
    EXPECT_FALSE(r.fotoPath);
    EXPECT_FALSE(r.activo);
    EXPECT_EQ(r.codigoBarras, "780123");
}

TEST(Producto, AJsonConOrdenFijoYNulos) {
    // fotoPath and actualizadoMs are set in the sample but absent from this text, so neither
    // belongs to the JSON.
    EXPECT_EQ(leche().aJson().dump(),
              "{\"id\":\"id-1\",\"sku\":\"P00001\",\"codigo_barras\":\"780123\",\"nombre\":\"Leche Ñandú\","
              "\"categoria\":\"Lácteos\",\"unidad\":\"otra:1:Litro\",\"precio\":990,\"costo\":700,"
              "\"stock_milesimas\":1500,\"stock_minimo_milesimas\":500,\"activo\":true}");
    const Json j =
        leche().copyWith({.activo = false, .borrarCodigoBarras = true, .borrarCosto = true}).aJson();
    // Erased optional fields stay in the object as null instead of losing their key.
    EXPECT_TRUE(j["codigo_barras"].is_null());
    EXPECT_TRUE(j["costo"].is_null());
    EXPECT_EQ(j["activo"], false);
}

TEST(Cliente, AJson) {
    Cliente c{"c1", "Ana", std::nullopt, QString("+56 9 1234 5678"), true};
    EXPECT_EQ(
        c.aJson().dump(),
        "{\"id\":\"c1\",\"nombre\":\"Ana\",\"rut\":null,\"telefono\":\"+56 9 1234 5678\",\"activo\":true}");
}

TEST(ResumenVentas, CompraPromedio) {
    struct Caso {
        qint64 total, n, promedio;
    };
    // Halves round up: 1001 / 2 = 500.5 gives 501, while 1000 / 3 gives 333. Zero sales give 0
    // instead of a division by zero. The last case is the largest qint64, where adding half the
    // divisor before dividing would overflow.
    for (const Caso& c :
         {Caso{1000, 3, 333}, Caso{1001, 2, 501}, Caso{999, 2, 500}, Caso{5000, 0, 0}, Caso{0, 0, 0},
          Caso{2, 3, 1}, Caso{9223372036854775807LL, 2, 4611686018427387904LL}})
        EXPECT_EQ((ResumenVentas{c.total, c.n}.compraPromedio()), c.promedio) << c.total << "/" << c.n;
}

TEST(LineaVenta, TotalRedondeaAlPeso) {
    LineaVenta l;
    l.precioUnitario = 333;
    l.cantidadMilesimas = 500;
    // 333 * 500 / 1000 = 166.5, which rounds up to 167.
    EXPECT_EQ(l.total(), 167);
}

TEST(Enumeraciones, NombresEtiquetasYLectura) {
    QStringList medios;
    for (MedioPago m : MedioPago::valores())
        medios << m.codigo() + "=" + m.etiqueta();
    EXPECT_EQ(medios, (QStringList{"efectivo=Efectivo", "tarjeta=Tarjeta", "transferencia=Transferencia"}));
    QStringList ordenes;
    for (OrdenProductos o : OrdenProductos::valores())
        ordenes << o.codigo() + "=" + o.etiqueta();
    EXPECT_EQ(ordenes, (QStringList{"categoria=Categoría", "nombre=Nombre (A a Z)",
                                    "precioMenor=Precio: menor a mayor", "precioMayor=Precio: mayor a menor",
                                    "stockMenor=Stock: lo que menos queda"}));
    EXPECT_EQ(Rol::desdeCodigo("admin"), Rol::admin);
    EXPECT_EQ(Rol(Rol::admin).etiqueta(), "Administrador");
    EXPECT_EQ(MedioPago::desdeCodigo("tarjeta"), MedioPago::tarjeta);
    // desdeCodigo matches exactly: a capital letter or a trailing space is enough to throw.
    for (const char* malo : {"Efectivo", "", "cheque", "efectivo "})
        EXPECT_THROW(MedioPago::desdeCodigo(malo), ErrorArgumento) << malo;
    EXPECT_THROW(Rol::desdeCodigo("Admin"), ErrorArgumento);
    EXPECT_EQ(EstadoVenta::leer("confirmada"), EstadoVenta::confirmada);
    // leer does not throw on unknown text; it falls back to a default, pendiente here and abierto
    // for EstadoTurno.
    EXPECT_EQ(EstadoVenta::leer("rara"), EstadoVenta::pendiente);
    EXPECT_EQ(EstadoTurno::leer("cerrado"), EstadoTurno::cerrado);
    EXPECT_EQ(EstadoTurno::leer("?"), EstadoTurno::abierto);
    EXPECT_EQ(OrdenProductos::desdeCodigo("stockMenor"), OrdenProductos::stockMenor);
}

}  // namespace test_modelos

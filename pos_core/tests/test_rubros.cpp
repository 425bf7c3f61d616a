#include "rubros.h"

#include <QSet>
#include <gtest/gtest.h>

namespace test_rubros {

// A kind's number is its position plus one, so reordering or inserting kinds changes numero() and
// the sample codes that carry it.
TEST(Rubros, DoceTiposEnSuOrden) {
    const auto& r = Rubro::todos();
    // Fatal on purpose: the loop and the later r[11] index up to twelve entries, so a shorter list
    // must stop the test here.
    ASSERT_EQ(r.size(), 12);
    const QStringList ids{"tienda",   "ferreteria", "almacen",  "panaderia", "botilleria", "cafe",
                          "farmacia", "ropa",       "mascotas", "libreria",  "tecnologia", "belleza"};
    const QList<int> cuantos{12, 14, 14, 12, 12, 13, 12, 12, 13, 14, 12, 12};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(r[i].id, ids[i]);
        EXPECT_EQ(r[i].numero(), i + 1);
        EXPECT_EQ(r[i].ejemplos.size(), cuantos[i]) << r[i].id.toStdString();
    }
    EXPECT_EQ(Rubro::porId(QString("ferreteria"))->numero(), 2);
    EXPECT_EQ(Rubro::porId(QString("ferreteria"))->nombre, "Ferretería");
    // Lookup is exact: a capital letter, an empty id and a missing id all give an empty result,
    // not a default kind.
    EXPECT_FALSE(Rubro::porId(QString("Ferreteria")));
    EXPECT_FALSE(Rubro::porId(QString("")));
    EXPECT_FALSE(Rubro::porId(std::nullopt));
    EXPECT_EQ(r[11].nombreTienda, "Salón de belleza");
    EXPECT_EQ(r[11].color, "frambuesa");
    EXPECT_EQ(r[4].categorias.last(), "Hielo y snacks");
}

TEST(Rubros, EjemplosDentroDeLoAcordado) {
    int total = 0, en90 = 0, en00 = 0, en50 = 0, bajoMinimo = 0;
    for (const Rubro& r : Rubro::todos()) {
        // Created anew for each kind, so names must be unique within a kind but may repeat across
        // kinds.
        QSet<QString> nombres;
        for (const EjemploRubro& e : r.ejemplos) {
            ++total;
            EXPECT_TRUE(r.categorias.contains(e.categoria)) << e.nombre.toStdString();
            EXPECT_FALSE(nombres.contains(e.nombre)) << e.nombre.toStdString();
            nombres.insert(e.nombre);
            EXPECT_GE(e.precio, 250);
            EXPECT_LE(e.precio, 39990);
            // The comparison adds 0 or 1. The three endings counted sum to 121 + 28 + 3 = 152, the
            // full total, so no price may end any other way.
            en90 += e.precio % 100 == 90;
            en00 += e.precio % 100 == 0;
            en50 += e.precio % 100 == 50;
            // Stock equal to the minimum counts as low: 2 of 2 is included, 3 of 2 is not.
            bajoMinimo += e.stock <= e.minimo;
            // Every sample's unit is one the kind offers.
            bool ofrecida = false;
            for (const UnidadRubro& u : r.unidades)
                ofrecida |= u.unidad() == e.unidad;
            EXPECT_TRUE(ofrecida) << e.nombre.toStdString();
        }
    }
    EXPECT_EQ(total, 152);
    EXPECT_EQ(en90, 121);
    EXPECT_EQ(en00, 28);
    EXPECT_EQ(en50, 3);
    EXPECT_EQ(bajoMinimo, 5);
}

TEST(Rubros, FilasConocidas) {
    // Returns a copy of the first match in catalogue order. An unknown name records a non-fatal
    // failure and yields a default sample, so the remaining rows still get checked.
    auto buscar = [](const QString& nombre) {
        for (const Rubro& r : Rubro::todos())
            for (const EjemploRubro& e : r.ejemplos)
                if (e.nombre == nombre)
                    return e;
        ADD_FAILURE() << "no está: " << nombre.toStdString();
        return EjemploRubro{};
    };
    // Includes both price limits, 250 and 39990, and all five samples whose stock is at or below
    // the minimum.
    const struct {
        const char* nombre;
        qint64 precio, stock, minimo;
        QString unidad;
    } filas[] = {
        {"Taza cerámica 350 ml", 2990, 24, 6, "unidad"},
        {"Cable eléctrico 2,5 mm (rojo)", 690, 300, 50, "metro"},
        {"Clavo corriente 2\"", 2200, 50, 10, "kilo"},
        {"Tornillo volcanita 6x1\" (tarvo 100)", 3490, 20, 5, "tarvo"},
        {"Whisky 12 años 750 ml", 24990, 4, 1, "unidad"},
        {"Lápiz grafito HB", 250, 150, 40, "unidad"},
        {"Espresso", 1800, 999, 9, "unidad"},
        {"Corte de pelo", 8000, 999, 9, "unidad"},
        {"Manicure", 10000, 999, 9, "unidad"},
        {"Café en vaso", 1200, 99, 9, "unidad"},
        {"Alicate universal 8\"", 6990, 2, 3, "unidad"},
        {"Queso gauda laminado 250 g", 3490, 3, 5, "unidad"},
        {"Pañales talla M x30", 11990, 3, 4, "unidad"},
        {"Botines de cuero", 39990, 2, 2, "unidad"},
        {"Tarjeta microSD 128 GB", 12990, 2, 3, "unidad"},
        {"Marraqueta", 2200, 20, 5, "kilo"},
        {"Paracetamol 500 mg x16", 990, 30, 8, "tarvo"},
        {"Alimento gato a granel", 2990, 30, 8, "kilo"},
    };
    for (const auto& f : filas) {
        const EjemploRubro e = buscar(QString::fromUtf8(f.nombre));
        EXPECT_EQ(e.precio, f.precio) << f.nombre;
        EXPECT_EQ(e.stock, f.stock) << f.nombre;
        EXPECT_EQ(e.minimo, f.minimo) << f.nombre;
        EXPECT_EQ(e.unidad.codigo, f.unidad) << f.nombre;
    }
}

TEST(Rubros, CodigosYUnidadesDelTipo) {
    const Rubro f = *Rubro::porId(QString("ferreteria"));
    // Kind and sample numbers are each padded to two digits: kind 2, sample 5 gives EJ, 02, 05.
    // The barcode carries the same 0205 after 78099.
    EXPECT_EQ(f.codigoEjemplo(5), "EJ0205");
    EXPECT_EQ(f.barrasEjemplo(5), "7809902050000");
    EXPECT_EQ(Rubro::todos()[11].codigoEjemplo(12), "EJ1212");
    // Fatal because the checks below index up to position 5.
    ASSERT_EQ(f.unidades.size(), 6);
    EXPECT_EQ(f.unidades[2].unidad(), Unidad::metro());
    EXPECT_TRUE(f.unidades[3].decimales);
    EXPECT_EQ(f.unidades[4].unidad().codigo, Unidad::otra("Rollo", false).codigo);
    EXPECT_FALSE(f.unidades[5].unidad().integrada());
}

TEST(Rubros, Ayudas) {
    const auto r = [](const char* id) { return Rubro::porId(QString(id)); };
    EXPECT_EQ(AyudasDelRubro::ejemploBusqueda(std::nullopt), "ej.: nombre o código");
    EXPECT_EQ(AyudasDelRubro::ejemploBusqueda(r("tienda")), "ej.: taza, juego");
    EXPECT_EQ(AyudasDelRubro::ejemploBusqueda(r("cafe")), "ej.: espresso, americano");
    EXPECT_EQ(AyudasDelRubro::nombreCatalogo(std::nullopt), "Catálogo de tu tienda");
    EXPECT_EQ(AyudasDelRubro::nombreCatalogo(r("ferreteria")), "Catálogo de ferretería");
    EXPECT_EQ(AyudasDelRubro::archivoCatalogo(std::nullopt), "catalogo.xlsx");
    // The file name follows the kind's display name rather than its id, ropa, with spaces turned
    // into underscores. The next case shows accents dropped and letters lowercased: Ferretería
    // becomes ferreteria.
    EXPECT_EQ(AyudasDelRubro::archivoCatalogo(r("ropa")), "catalogo_ropa_y_calzado.xlsx");
    EXPECT_EQ(AyudasDelRubro::archivoCatalogo(r("ferreteria")), "catalogo_ferreteria.xlsx");
    EXPECT_EQ(AyudasDelRubro::ejemploCategorias(std::nullopt), "Ej.: Bebidas, Aseo, Regalos");
    EXPECT_EQ(AyudasDelRubro::ejemploCategorias(r("almacen")), "Ej.: Abarrotes, Bebidas, Lácteos");
}

}  // namespace test_rubros

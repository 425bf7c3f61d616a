/*
 * Exercises a shop's own catalogue, which is kept as JSON text under the configuration key
 * catalogo_cambios, and the copying of its items into the products table. A test builds a
 * CatalogoTienda on the fixture's pos, changes it as admin, and reads the result back through
 * items, buscar, the raw JSON or SQL counts. Codes are numbered in order of creation, so the order
 * of the crear calls decides the CP000n values expected further down. Refused calls are checked by
 * their exact message and then by a count showing that nothing was stored.
 */
#include "apoyo_pos.h"
#include "catalogo.h"

namespace test_catalogo {

namespace {
// Reduces items to their codes without sorting, so a comparison checks the order as well as the
// content.
QStringList codigos(const QList<ItemCatalogo>& items) {
    QStringList r;
    for (const auto& i : items)
        r.append(i.codigo);
    return r;
}
} // namespace

TEST_F(ConPos, CatalogoCrearYOrden) {
    CatalogoTienda cat = CatalogoDeLaTienda::catalogo(*pos);
    EXPECT_TRUE(cat.items().isEmpty());
    EXPECT_TRUE(cat.categorias().isEmpty());

    const ItemCatalogo a = cat.crear("Ñandú", "  Pluma  ", 1500, Unidad::unid(), admin);
    EXPECT_EQ(a.codigo, "CP0001");
    EXPECT_EQ(a.nombre, "Pluma");
    // The stored counter holds the next number to hand out, not the last one used: after CP0001 it
    // is 2.
    EXPECT_EQ(Json::parse(config("catalogo_cambios")->toStdString())["siguiente"], 2);
    cat.crear("abarrotes", "Arroz", 1200, Unidad::kilo(), admin);
    cat.crear("Bebidas", "Agua", 800, Unidad::unid(), admin);
    cat.crear("abarrotes", "Fideos", 900, Unidad::otra("Paquete", false), admin);

    // The order ignores case: by plain character codes "Bebidas" would come before "abarrotes",
    // since capitals sort first.
    EXPECT_EQ(cat.categorias(), (QStringList{"abarrotes", "Bebidas", "Ñandú"}));
    // Items are grouped by category, and inside abarrotes CP0002 comes before CP0004, the order in
    // which they were created.
    EXPECT_EQ(codigos(cat.items()), (QStringList{"CP0002", "CP0004", "CP0003", "CP0001"}));
    EXPECT_EQ(cat.items()[1].unidad.nombre, "Paquete");

    const Json guardado = Json::parse(config("catalogo_cambios")->toStdString());
    EXPECT_EQ(guardado.begin().key(), "propios");
    // The stored list keeps creation order, so index 1 is the second item made, although items()
    // shows it first. The exact text also fixes the key order: a Json type that sorted its keys
    // would write categoria first.
    EXPECT_EQ(
        guardado["propios"][1].dump(),
        R"({"codigo":"CP0002","nombre":"Arroz","categoria":"abarrotes","unidad":"kilo","precio":1200})");

    // Names are unique across the whole catalogue, not per category, and case is ignored: "ARROZ"
    // in Otra collides with "Arroz" in abarrotes. The message quotes the stored spelling.
    esperaError([&] { cat.crear("Otra", "ARROZ", 100, Unidad::unid(), admin); },
                "«Arroz» ya está en el catálogo (abarrotes).");
    esperaError([&] { cat.crear("Otra", "x", 100, Unidad::unid(), cajero); },
                "Solo un administrador puede cambiar el catálogo.");
    esperaError([&] { cat.crear("Otra", "  ", 100, Unidad::unid(), admin); },
                "Escribe el nombre del producto.");
    // 81 characters is one past the limit of 80.
    esperaError([&] { cat.crear("Otra", QString(81, 'a'), 100, Unidad::unid(), admin); },
                "El nombre es muy largo (máximo 80 letras).");
    esperaError([&] { cat.crear(" ", "Té", 100, Unidad::unid(), admin); }, "Escribe o elige una categoría.");
    esperaError([&] { cat.crear("Otra", "Té", 0, Unidad::unid(), admin); },
                "El precio debe ser mayor que $0.");
    EXPECT_EQ(cat.items().size(), 4);

    // CP0004 is the highest code at this point, so numbering from the highest code still present
    // would hand it out again. The stored counter gives CP0005, which also shows that the refused
    // calls above used up no numbers.
    cat.eliminar("CP0004", admin);
    EXPECT_EQ(cat.crear("Bebidas", "Jugo", 700, Unidad::unid(), admin).codigo, "CP0005")
        << "no se reusan códigos";
    esperaError([&] { cat.eliminar("CP0001", cajero); }, "Solo un administrador puede cambiar el catálogo.");
    // Catalogue changes put nothing in the synchronisation queue.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox"), 0);
}

TEST_F(ConPos, CatalogoModificarYBuscar) {
    CatalogoTienda cat(*pos);
    const ItemCatalogo arroz = cat.crear("Abarrotes", "Arroz grado 1", 1200, Unidad::unid(), admin);
    cat.crear("Bebidas", "Agua con gas", 800, Unidad::unid(), admin);
    // The new name differs from the old one only in case, so the duplicate check has to leave out
    // the item being changed. The code stays CP0001 whatever else changes.
    const ItemCatalogo cambiado =
        cat.modificar(arroz, "Abarrotes", "ARROZ grado 1", 1300, Unidad::kilo(), admin);
    EXPECT_EQ(cambiado.codigo, "CP0001");
    EXPECT_EQ(cat.items()[0], cambiado);
    // arroz is the copy taken before the change, with the old name and price, and the call still
    // gets as far as the duplicate check.
    esperaError([&] { cat.modificar(arroz, "Abarrotes", "agua con gas", 1, Unidad::unid(), admin); },
                "«Agua con gas» ya está en el catálogo (Bebidas).");
    cat.eliminar("CP0001", admin);
    // Modifying an item that was deleted meanwhile is an error and does not create it again.
    esperaError([&] { cat.modificar(arroz, "Abarrotes", "Arroz", 1, Unidad::unid(), admin); },
                "Ese producto ya no está en el catálogo.");

    cat.crear("Abarrotes", "Azúcar flor", 900, Unidad::unid(), admin);
    // The search ignores accents as well as case. The code is CP0003 because the deleted CP0001 is
    // not given out again.
    EXPECT_EQ(codigos(cat.buscar(std::nullopt, "azucar")), QStringList{"CP0003"});
    // The text is trimmed and also compared with the codes. Two match, because CP0001 is gone and
    // CP0002 and CP0003 remain.
    EXPECT_EQ(codigos(cat.buscar(std::nullopt, "  CP000 ")).size(), 2);
    EXPECT_EQ(codigos(cat.buscar(QString("Bebidas"), "")), QStringList{"CP0002"});
    EXPECT_TRUE(cat.buscar(QString("bebidas"), "").isEmpty()) << "la categoría se compara exacta";
    // The words may match in different fields: "gas" is in the name and "bebidas" is the category.
    // All of them must match, so "gas abarrotes" finds nothing.
    EXPECT_EQ(codigos(cat.buscar(std::nullopt, "gas bebidas")), QStringList{"CP0002"});
    EXPECT_TRUE(cat.buscar(std::nullopt, "gas abarrotes").isEmpty());
}

TEST_F(ConPos, CatalogoDanadoFallaAlLeer) {
    CatalogoTienda cat(*pos);
    // Three kinds of damage: valid JSON that is not an object, text that is not JSON, and an item
    // without its unit and price. Reading must throw, because taking them for an empty catalogue
    // would let the next save overwrite the shop's items.
    for (const char* v :
         {"[]", "no json", R"({"propios":[{"codigo":"CP0001","nombre":"x","categoria":"y"}]})"}) {
        pos->base().guardarConfig("catalogo_cambios", QString(v));
        EXPECT_ANY_THROW(cat.items()) << v;
    }
    // An object without any keys is a valid empty catalogue, and numbering starts at 1.
    pos->base().guardarConfig("catalogo_cambios", QString("{}"));
    EXPECT_EQ(cat.crear("A", "B", 1, Unidad::unid(), admin).codigo, "CP0001");
}

// A catalogue item whose code a product of the shop already holds, in another case, is left out, not refused.
TEST_F(ConPos, AgregarDesdeCatalogoOmiteCodigosEnOtraCaja) {
    CatalogoTienda cat(*pos);
    const ItemCatalogo clavo = cat.crear("Fijaciones", "Clavo", 2200, Unidad::kilo(), admin);
    const ItemCatalogo martillo = cat.crear("Herramientas", "Martillo", 8990, Unidad::unid(), admin);
    // Takes the code "cp0002", which differs from the hammer's CP0002 only in case.
    producto(martillo.codigo.toLower(), "Martillo propio");
    // A choice holds the item, the sale price and the quantity in thousandths, so 1000 is one
    // whole unit. The result counts only the products really added, here just the nail.
    EXPECT_EQ(catalogo::agregarDesdeCatalogo(*pos, {{clavo, 2200, 1000}, {martillo, 8990, 1000}}, admin), 1);
    EXPECT_EQ(pos->productos().porSku(clavo.codigo)->nombre, "Clavo");
    EXPECT_EQ(pos->productos().porSku(martillo.codigo.toLower())->nombre, "Martillo propio");
}

TEST_F(ConPos, AgregarDesdeCatalogo) {
    CatalogoTienda cat(*pos);
    const ItemCatalogo clavo = cat.crear("Fijaciones", "Clavo 2\"", 2200, Unidad::kilo(), admin);
    const ItemCatalogo martillo = cat.crear("Herramientas", "Martillo", 8990, Unidad::unid(), admin);
    const ItemCatalogo cinta = cat.crear("Herramientas", "Cinta", 990, Unidad::unid(), admin);

    esperaError(
        [&] {
            catalogo::agregarDesdeCatalogo(*pos, {{martillo, 8990, 1000}}, cajero);
        },
        "Solo un administrador puede agregar productos.");
    // One broken rule per row. 1500 thousandths is 1.5, which an item sold by unit cannot have,
    // while the same quantity is fine for the nail, sold by kilo.
    const struct {
        EleccionCatalogo e;
        const char* mensaje;
    } malos[] = {
        {{martillo, 0, 1000}, "El precio de «Martillo» debe ser mayor que cero."},
        {{martillo, 10, -1000}, "La cantidad de «Martillo» no puede ser negativa."},
        {{martillo, 10, 1500}, "«Martillo» se vende por unidad: la cantidad no puede tener decimales."},
    };
    for (const auto& m : malos)
        esperaError(
            [&] {
                // The valid nail goes first on purpose: code that inserted each choice as soon as
                // it was checked would leave it behind. The count of 0 after the loop shows that
                // one bad choice cancels the whole call.
                catalogo::agregarDesdeCatalogo(*pos, {{clavo, 2200, 1500}, m.e}, admin);
            },
            QString::fromUtf8(m.mensaje));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 0);

    // Occupies the code of cinta beforehand, so the next call adds two of its three choices and
    // leaves this product as it was.
    producto("CP0003", "Cinta de otro origen");
    EXPECT_EQ(catalogo::agregarDesdeCatalogo(
                  *pos, {{clavo, 2100, 1500}, {martillo, 8500, 2000}, {cinta, 990, 0}}, admin),
              2);
    const auto p = pos->productos().porSku("CP0002");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nombre, "Martillo");
    // The price comes from the choice, 8500, and not from the catalogue item, 8990.
    EXPECT_EQ(p->precio, 8500);
    EXPECT_EQ(p->stockMilesimas, 2000);
    EXPECT_EQ(p->stockMinimoMilesimas, 0);
    EXPECT_FALSE(p->codigoBarras);
    EXPECT_EQ(pos->productos().porSku("CP0001")->stockMilesimas, 1500);
    // Each product added leaves one 'alta' stock movement, and the skipped cinta leaves none.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock WHERE origen = 'Catálogo' AND tipo = 'alta'"),
              2);
    EXPECT_EQ(pos->productos().porSku("CP0003")->nombre, "Cinta de otro origen");

    // X1 matches the hammer by name, but CP0002 is already in the set through its code. Balde is
    // in the catalogue without any matching product, so CP0004 stays out.
    producto("X1", "  martillo ");
    cat.crear("Otros", "Balde", 100, Unidad::unid(), admin);
    EXPECT_EQ(catalogo::codigosYaAgregados(*pos), (QSet<QString>{"CP0001", "CP0002", "CP0003"}));
    // Here only the name matches, ignoring case, and that is enough to count CP0004 as already
    // added.
    producto("X2", "BALDE");
    EXPECT_TRUE(catalogo::codigosYaAgregados(*pos).contains("CP0004"));
}

TEST_F(ConPos, CatalogoRenombrarCategoria) {
    CatalogoTienda cat(*pos);
    cat.crear("Bebidas", "Agua", 800, Unidad::unid(), admin);
    cat.crear("Snacks", "Maní", 800, Unidad::unid(), admin);
    producto("B1", "Bebida cola", "Bebidas");
    // Lácteos exists only among the products and Snacks only in the catalogue. The two refusals
    // below therefore show that a new name is checked against both places, ignoring case and
    // accents.
    producto("L1", "Leche", "Lácteos");

    esperaError([&] { cat.renombrarCategoria("Bebidas", "Tragos", cajero); },
                "Solo un administrador puede cambiar categorías.");
    esperaError([&] { cat.renombrarCategoria("Bebidas", "   ", admin); },
                "Escribe el nombre de la categoría.");
    esperaError([&] { cat.renombrarCategoria("Bebidas", QString(41, 'b'), admin); },
                "El nombre es muy largo (máximo 40 letras).");
    esperaError([&] { cat.renombrarCategoria("Bebidas", "lacteos", admin); },
                "La categoría «Lácteos» ya existe. Elige otro nombre.");
    esperaError([&] { cat.renombrarCategoria("Bebidas", "SNACKS", admin); },
                "La categoría «Snacks» ya existe. Elige otro nombre.");
    // The result is the number of products changed, so renaming a category to itself gives 0.
    EXPECT_EQ(cat.renombrarCategoria("Bebidas", "Bebidas", admin), 0);

    // The same category in another case.
    EXPECT_EQ(cat.renombrarCategoria("Bebidas", "  bebidas   frías ", admin), 1);
    // The new name was trimmed and its inner runs of spaces reduced to one, and the same text
    // reached the catalogue and the product.
    EXPECT_EQ(cat.items()[0].categoria, "bebidas frías");
    EXPECT_EQ(pos->productos().porSku("B1")->categoria, "bebidas frías");
    EXPECT_EQ(cat.renombrarCategoria("Snacks", "Picoteo", admin), 0) << "sólo en el catálogo";
    EXPECT_TRUE(cat.categorias().contains("Picoteo"));

    // Forty letters as a person sees them, each an emoji of two UTF-16 units: stored whole everywhere.
    QString manzanas;
    for (int i = 0; i < 33; ++i)
        manzanas += QString::fromUtf8("\U0001F34E");
    // Seven characters of "Frutas " plus 33 emoji make 40 letters, but 7 + 66 = 73 UTF-16 units. A
    // limit applied to QString::size() would refuse this name or cut it short.
    const QString frutas = QStringLiteral("Frutas ") + manzanas;
    EXPECT_EQ(cat.renombrarCategoria("bebidas frías", frutas, admin), 1);
    EXPECT_EQ(cat.items()[0].categoria, frutas);
    EXPECT_EQ(pos->productos().porSku("B1")->categoria, frutas);
    esperaError([&] { cat.renombrarCategoria(frutas, frutas + "a", admin); },
                "El nombre es muy largo (máximo 40 letras).");
}

TEST_F(ConPos, CatalogoCorregirUnidad) {
    CatalogoTienda cat(*pos);
    const Unidad litro = pos->productos().crearUnidad("Litro", false, admin);
    cat.crear("Bebidas", "Jugo a granel", 800, litro, admin);
    cat.crear("Bebidas", "Agua", 800, Unidad::unid(), admin);
    // The corrected unit replaces the old one in the catalogue items that used it.
    const Unidad nueva = cat.corregirUnidad(litro, "Litro", true, admin);
    EXPECT_TRUE(nueva.decimales);
    // Jugo is item 0 because it was created first: within a category the order is not
    // alphabetical.
    EXPECT_EQ(cat.items()[0].unidad, nueva);
    EXPECT_EQ(cat.items()[1].unidad, Unidad::unid());
}

}  // namespace test_catalogo

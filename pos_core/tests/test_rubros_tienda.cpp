/*
 * Checks that choosing a kind of shop writes its settings, units, categories and optional sample
 * products as one operation, and that the samples can later be recognised and removed. The tests
 * call RubroDeLaTienda on the fixture's till, then compare stored settings, product rows, stock
 * movements and the sync queue. Samples are told apart from the shop's own products by code and
 * barcode together, so several tests plant near matches.
 */
#include "apoyo_pos.h"
#include "rubros.h"

namespace test_rubros_tienda {

TEST_F(ConPos, ElegirFerreteriaConEjemplos) {
    EXPECT_FALSE(RubroDeLaTienda::rubro(*pos));
    const Rubro f = *Rubro::porId(QString("ferreteria"));
    // The name is passed with spaces around it and is expected back trimmed. The last-but-one
    // argument asks for the samples.
    RubroDeLaTienda::elegirRubro(*pos, f, admin, QString("naranjo"), true, "  Ferretería Pepe ");

    EXPECT_EQ(RubroDeLaTienda::rubro(*pos)->id, "ferreteria");
    EXPECT_EQ(config("rubro"), "ferreteria");
    EXPECT_EQ(config("icono_tienda"), "ferreteria");
    EXPECT_EQ(config("color_marca"), "naranjo");
    EXPECT_EQ(config("nombre_tienda"), "Ferretería Pepe");
    // Exactly the kind's units are visible: Rollo and Saco were created.
    QStringList visibles;
    for (const Unidad& u : pos->productos().unidades(false))
        visibles.append(u.nombre);
    EXPECT_EQ(visibles, (QStringList{"Unidad", "Tarvo", "Metro", "Kilo", "Rollo", "Saco"}));
    const Json unidades = Json::parse(config("unidades")->toStdString());
    // Only the two units that had to be created are stored here, as text entries. The other four
    // visible ones are not listed.
    EXPECT_EQ(unidades, (Json{"otra:0:Rollo", "otra:0:Saco"}));
    EXPECT_EQ(Json::parse(config("unidades_ocultas")->toStdString()), Json::array());
    for (const QString& c : f.categorias)
        EXPECT_TRUE(pos->productos().categorias().contains(c)) << c.toStdString();

    ASSERT_EQ(RubroDeLaTienda::contarEjemplos(*pos), 14);
    // The codes are padded to two digits, so text order by sku is also the order of f.ejemplos,
    // which the loop relies on to pair rows with samples.
    Sentencia s(pos->base().db(), "SELECT * FROM productos ORDER BY sku");
    int j = 0;
    while (s.paso()) {
        ++j;
        const Producto p = RepoProductos::desdeFila(s);
        // j counts from 1 to match the codes, so the list index is j - 1.
        const EjemploRubro& e = f.ejemplos[j - 1];
        EXPECT_EQ(p.sku, QStringLiteral("EJ02%1").arg(j, 2, 10, QLatin1Char('0')));
        // For j = 7 the code is EJ0207 and the barcode is 7809902 + 07 + 0000 = 7809902070000.
        EXPECT_EQ(p.codigoBarras, QStringLiteral("7809902%1").arg(j, 2, 10, QLatin1Char('0')) + "0000");
        EXPECT_EQ(p.nombre, e.nombre);
        EXPECT_EQ(p.categoria, e.categoria);
        EXPECT_EQ(p.unidad, e.unidad);
        EXPECT_EQ(p.precio, e.precio);
        EXPECT_TRUE(p.precio % 100 == 90 || p.precio % 100 == 0 || p.precio % 100 == 50);
        // Stock is kept in thousandths of a unit: a sample with 50 kilos is stored as 50000.
        EXPECT_EQ(p.stockMilesimas, e.stock * 1000);
        EXPECT_EQ(p.stockMinimoMilesimas, e.minimo * 1000);
        EXPECT_FALSE(p.costo);
        EXPECT_TRUE(p.activo);
    }
    EXPECT_EQ(j, 14);
    const auto e5 = pos->productos().porSku("EJ0205");
    EXPECT_EQ(e5->unidad, Unidad::tarvo());
    EXPECT_EQ(pos->productos().porSku("EJ0206")->stockMilesimas, 50000);
    EXPECT_EQ(pos->productos().porSku("EJ0206")->unidad, Unidad::kilo());
    EXPECT_EQ(pos->productos().porSku("EJ0207")->stockMilesimas, 300000);
    EXPECT_EQ(pos->productos().porSku("EJ0207")->unidad, Unidad::metro());

    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock WHERE tipo = 'alta' AND origen = 'Ejemplo de "
                     "ferretería'"),
              14);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox WHERE tipo = 'producto'"), 14);
    // The same total without the filter shows that the settings, units and categories queued
    // nothing, only the products.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox"), 14);

    EXPECT_EQ(RubroDeLaTienda::cargarEjemplos(*pos, f, admin), 0) << "cargar otra vez no agrega nada";
}

TEST_F(ConPos, ElegirRubroReglas) {
    esperaError(
        [&] { RubroDeLaTienda::elegirRubro(*pos, QString("cafe"), cajero, std::nullopt, true, "Café"); },
        "Solo un administrador puede cambiar el tipo de tienda.");
    // An unknown kind is a programming error with its own exception type, unlike the two refusals
    // around it, which carry a message for the user.
    EXPECT_THROW(RubroDeLaTienda::elegirRubro(*pos, QString("circo"), admin, std::nullopt, false, "x"),
                 ErrorArgumento);
    esperaError([&] { RubroDeLaTienda::elegirRubro(*pos, QString("cafe"), admin, std::nullopt, true, "  "); },
                "El nombre no puede quedar vacío.");
    // None of the three refused calls may have left a setting or a product behind.
    EXPECT_FALSE(config("rubro"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 0);

    // An existing category in another case is not created again; no samples when not asked.
    pos->productos().crearCategoria("PAN", admin);
    RubroDeLaTienda::elegirRubro(*pos, QString("panaderia"), admin, std::nullopt, false, "La Espiga");
    const QStringList cats = pos->productos().categorias();
    EXPECT_TRUE(cats.contains("PAN"));
    EXPECT_FALSE(cats.contains("Pan"));
    EXPECT_TRUE(cats.contains("Pastelería"));
    // Passing no colour leaves the setting absent instead of storing a default.
    EXPECT_FALSE(config("color_marca"));
    EXPECT_EQ(config("icono_tienda"), "panaderia");
    EXPECT_EQ(RubroDeLaTienda::contarEjemplos(*pos), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 0);
}

// The shop's own product holding a sample's code in another case, or its barcode, keeps it: that sample is left
// out and the rest load.
TEST_F(ConPos, EjemplosQueChocanConProductosPropiosSeOmiten) {
    // Differs from sample EJ0205 only in case, which is enough to count as the same code.
    producto("ej0205", "Producto propio");
    Producto conBarras;
    conBarras.id = carrito::nuevoId();
    conBarras.sku = "P-7";
    // This is the barcode of sample EJ0207, held here by a product with an unrelated code.
    conBarras.codigoBarras = "7809902070000";
    conBarras.nombre = "Otro propio";
    conBarras.precio = 100;
    pos->productos().guardar(conBarras, admin);
    RubroDeLaTienda::elegirRubro(*pos, QString("ferreteria"), admin, std::nullopt, true, "Ferretería Pepe");
    EXPECT_EQ(config("rubro"), "ferreteria");
    EXPECT_EQ(config("nombre_tienda"), "Ferretería Pepe");
    // GLOB is case sensitive, so the shop's own ej0205 is not counted: 14 samples minus the 2 that
    // clash leaves 12.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos WHERE sku GLOB 'EJ02*'"), 12);
    EXPECT_EQ(pos->productos().porSku("ej0205")->nombre, "Producto propio");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos WHERE codigo_barras = '7809902070000'"), 1);
}

// The choice is one whole: when any part of it fails, nothing of it stays, the shop's name included.
TEST_F(ConPos, ElegirRubroQueFallaNoCambiaNada) {
    pos->cambiarNombreTienda("Almacén Rosita", admin);
    // RAISE(ABORT) undoes only the failing INSERT and leaves an open transaction standing, so the
    // earlier writes disappear only if elegirRubro rolls the whole choice back.
    pos->base().db()->ejecutar("CREATE TRIGGER falla BEFORE INSERT ON productos WHEN NEW.sku = 'EJ0203' "
                               "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    EXPECT_ANY_THROW(
        RubroDeLaTienda::elegirRubro(*pos, QString("ferreteria"), admin, QString("naranjo"), true, "Ferretería"));
    EXPECT_EQ(config("nombre_tienda"), "Almacén Rosita");
    EXPECT_FALSE(config("rubro"));
    EXPECT_FALSE(config("color_marca"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 0);
}

TEST_F(ConPos, QuitarEjemplosSoloLosVerdaderos) {
    const Rubro bazar = Rubro::todos()[0];
    // With nothing to remove the call returns 0 before it looks at the role, so even a cashier
    // gets no error.
    EXPECT_EQ(RubroDeLaTienda::quitarEjemplos(*pos, cajero), 0) << "sin ejemplos no se pide rol";
    RubroDeLaTienda::cargarEjemplos(*pos, bazar, admin);
    // The shop's own products that only look like samples.
    producto("EJ100", "Escalera propia");
    producto("EJ9", "Producto EJ9");
    producto("EJ0113", "Código de ejemplo sin su barra");
    Producto otro;
    otro.id = carrito::nuevoId();
    // Code and barcode agree with each other in the sample pattern, but the kind number 13 does
    // not exist, so this must not count as a sample.
    otro.sku = "EJ1301";
    otro.codigoBarras = "7809913010000";
    otro.nombre = "Tipo 13 no existe";
    otro.precio = 100;
    pos->productos().guardar(otro, admin);
    EXPECT_EQ(RubroDeLaTienda::contarEjemplos(*pos), 12);

    // The same call that returned 0 above is refused now that there are samples to delete.
    esperaError([&] { RubroDeLaTienda::quitarEjemplos(*pos, cajero); },
                "Solo un administrador puede eliminar productos.");
    // 12 samples plus the 4 own products.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 16);

    // The earlier saves have already queued entries, so the removal is measured as a difference:
    // one entry per removed sample.
    const qint64 antes = contar("SELECT COUNT(*) FROM sync_outbox");
    EXPECT_EQ(RubroDeLaTienda::quitarEjemplos(*pos, admin), 12);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox") - antes, 12);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 4);
    EXPECT_EQ(RubroDeLaTienda::contarEjemplos(*pos), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos WHERE sku IN ('EJ100', 'EJ9', 'EJ0113', 'EJ1301')"), 4);
}

}  // namespace test_rubros_tienda

/*
 * Exercises the till through Pos on an in-memory database: demo users, PIN recovery, settings,
 * clean-up of legacy demo products, the first download from the cloud and the preparation of a
 * recovered copy. PosNueva starts with no users; ConPos comes with an administrator, a cashier and
 * helpers to create products, read settings and count rows. Tests act through Pos and its
 * repositories and then often read the tables with SQL, so stored data is checked along with
 * returned values. Some also write rows or settings directly, to set up states that the public
 * methods refuse or do not produce.
 */
#include "apoyo_pos.h"
#include "clave_pin.h"

namespace test_pos {

namespace {
class PosNueva : public ::testing::Test {
protected:
    // Declared before pos so that the clock is fixed when the database is opened.
    RelojFijo reloj{1736085789000};
    std::unique_ptr<Pos> pos = Pos::abrir(":memory:");
};
} // namespace

TEST_F(PosNueva, UsuariosDeDemostracion) {
    ASSERT_TRUE(pos->cargarDemoSiVacia());
    const auto activos = pos->usuarios().activos();
    ASSERT_EQ(activos.size(), 2);
    // The order matters below: activos[1] is later used as the administrator who acts.
    EXPECT_EQ(activos[0].nombre, "Cajero");
    EXPECT_EQ(activos[0].rol, Rol::cajero);
    EXPECT_EQ(activos[1].nombre, "Administrador");
    EXPECT_EQ(activos[1].rol, Rol::admin);
    EXPECT_EQ(RepoUsuarios::pinDemoAdmin(), "5827");
    EXPECT_EQ(RepoUsuarios::pinDemoCajero(), "9164");
    EXPECT_EQ(pos->usuarios().autenticarPorPin("5827").value(0).nombre, "Administrador");
    EXPECT_EQ(pos->usuarios().autenticarPorPin("9164").value(0).nombre, "Cajero");
    EXPECT_TRUE(pos->usuarios().pinesDemoSinCambiar());

    Sentencia s(pos->base().db(), "SELECT nombre, pin_sal, pin_hash FROM usuarios");
    while (s.paso()) {
        const QString sal = s.texto(1);
        // Twelve characters ending in "=" is the shape that Base64 gives to 8 bytes.
        EXPECT_EQ(sal.size(), 12);
        EXPECT_TRUE(sal.endsWith("="));
        const QString pin = s.texto(0) == "Cajero" ? "9164" : "5827";
        // The hash covers the salt as text, then a colon, then the PIN. Hashing the decoded salt
        // bytes would give another value and no stored PIN would match.
        EXPECT_EQ(FirmaActualizacion::sha256((sal + ":" + pin).toUtf8()), s.texto(2));
    }

    EXPECT_FALSE(pos->cargarDemoSiVacia()) << "la segunda vez no hace nada";
    const Usuario a = activos[1];
    // Changing one of the two demo PINs is enough for pinesDemoSinCambiar() to turn false.
    pos->usuarios().cambiarPin(a.id, "2580", a);
    EXPECT_FALSE(pos->usuarios().pinesDemoSinCambiar());
    pos->usuarios().quitar(activos[0].id, a);
    // A second administrator lets the two remove each other: otro removes a, then the copy of a
    // held in memory, already inactive in the database, removes otro. Nobody active is left.
    Usuario otro = pos->usuarios().crear("Otra", Rol::admin, "1470", a);
    pos->usuarios().quitar(a.id, otro);
    pos->usuarios().quitar(otro.id, a);
    EXPECT_TRUE(pos->usuarios().activos().isEmpty());
    // The check looks at stored users, not active ones, so removing everybody does not bring the
    // demo PINs back.
    EXPECT_FALSE(pos->cargarDemoSiVacia()) << "usuarios inactivos también cuentan";
}

TEST_F(PosNueva, CerrarDosVecesYUsoDespues) {
    pos->cerrar();
    EXPECT_NO_THROW(pos->cerrar());
    // After closing, calls fail with ErrorEstado, including those made through the queue that Pos
    // hands out.
    EXPECT_THROW(pos->estaVacia(), ErrorEstado);
    EXPECT_THROW(pos->cola().pendientes(), ErrorEstado);
}

TEST_F(ConPos, DesafioYRecuperacion) {
    const QString d = pos->desafioPin();
    // From 1000 up, so the number has four digits with no leading zero to lose.
    EXPECT_GE(d.toInt(), 1000);
    EXPECT_LE(d.toInt(), 9999);
    EXPECT_EQ(d.size(), 4);
    // The challenge is stored and repeated until it is used, so asking again does not invalidate
    // one already given out.
    EXPECT_EQ(pos->desafioPin(), d);
    EXPECT_EQ(config("pin_desafio"), d);

    // A PIN that another active person has: refused, and the challenge stays.
    esperaError([&] { pos->recuperarPin(admin, "2468"); }, "Ese PIN ya lo usa otra persona. Elige otro.");
    EXPECT_EQ(config("pin_desafio"), d);
    // The refused recovery left the administrator's old PIN working.
    EXPECT_EQ(pos->usuarios().autenticarPorPin("1357").size(), 1);

    pos->recuperarPin(admin, "8642");
    // A successful recovery uses the challenge up, so the next desafioPin() has to create and
    // store another.
    EXPECT_FALSE(config("pin_desafio"));
    EXPECT_EQ(pos->usuarios().autenticarPorPin("8642").value(0).id, admin.id);
    EXPECT_TRUE(pos->usuarios().autenticarPorPin("1357").isEmpty());
    const QString nuevo = pos->desafioPin();
    EXPECT_EQ(config("pin_desafio"), nuevo);
}

TEST_F(ConPos, AjustesDeVista) {
    EXPECT_EQ(pos->zoomPantalla(), 1.0);
    const struct {
        double valor;
        const char* texto;
    } zooms[] = {{0.8, "0.8"},   {0.9, "0.9"}, {1.0, "1.0"}, {1.1, "1.1"},
                 {1.25, "1.25"}, {1.4, "1.4"}, {1.6, "1.6"}};
    // The stored text keeps a decimal, "1.0" and not "1". Reading it back gives the same double as
    // the literal, so exact comparison works.
    for (const auto& z : zooms) {
        pos->setZoomPantalla(z.valor);
        EXPECT_EQ(config("zoom_pantalla"), z.texto);
        EXPECT_EQ(pos->zoomPantalla(), z.valor);
    }
    // Written as try/catch because the message is checked too; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        pos->setZoomPantalla(1.05);
        ADD_FAILURE();
    } catch (const ErrorArgumento& e) {
        EXPECT_EQ(e.mensaje(), "Zoom no válido: 1.05");
    }
    // Anything stored that is not one of the steps reads as 1.0 (the last value set was 1.6).
    for (const char* guardado : {"1.05", "grande", "", "2.0"}) {
        // Goes around the setter, which would refuse these values, to show that reading checks
        // them again.
        pos->base().guardarConfig("zoom_pantalla", QString(guardado));
        EXPECT_EQ(pos->zoomPantalla(), 1.0) << guardado;
    }
    pos->base().guardarConfig("zoom_pantalla", QString("1.25"));
    EXPECT_EQ(pos->zoomPantalla(), 1.25);

    pos->setTamanoVenta(1.15);
    EXPECT_EQ(config("tamano_venta"), "1.15");
    EXPECT_EQ(pos->tamanoVenta(), 1.15);
    // 1.25 is a valid zoom but not a valid sale size; each setting has its own list of steps. The
    // stored "1.6" below falls back to 1.0 for the same reason.
    EXPECT_THROW(pos->setTamanoVenta(1.25), ErrorArgumento);
    pos->base().guardarConfig("tamano_venta", QString("1.6"));
    EXPECT_EQ(pos->tamanoVenta(), 1.0);

    EXPECT_EQ(pos->ordenInventario(), OrdenProductos::categoria);
    pos->setOrdenInventario(OrdenProductos::precioMayor);
    EXPECT_EQ(config("orden_inventario"), "precioMayor");
    EXPECT_EQ(pos->ordenInventario(), OrdenProductos::precioMayor);
    // An unknown code falls back to categoria here, although OrdenProductos::desdeCodigo is a
    // strict reader elsewhere.
    pos->base().guardarConfig("orden_inventario", QString("alfabetico"));
    EXPECT_EQ(pos->ordenInventario(), OrdenProductos::categoria);
}

TEST_F(ConPos, AjustesDeTiendaSoloAdministrador) {
    const QString solo = "Solo un administrador puede cambiar la configuración.";
    esperaError([&] { pos->cambiarRedondeoEfectivo(false, cajero); }, solo);
    esperaError([&] { pos->cambiarPapelBoleta(PapelBoleta::carta, cajero); }, solo);
    esperaError([&] { pos->cambiarDatosBoleta("x", cajero); }, solo);
    esperaError([&] { pos->cambiarNombreTienda("x", cajero); }, solo);
    // A blank name from a cashier gets the permission message and not the one about empty names,
    // so the role is checked first.
    esperaError([&] { pos->cambiarNombreTienda("   ", cajero); }, solo);
    esperaError([&] { pos->cambiarApariencia(cajero, QString("azul"), QString("cafe")); }, solo);
    // None of the refused calls wrote a setting. "categorias" is left out of the count, so a
    // stored category list does not disturb it.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM configuracion WHERE clave NOT IN ('categorias')"), 0);

    EXPECT_TRUE(pos->redondearEfectivo());
    pos->cambiarRedondeoEfectivo(false, admin);
    EXPECT_EQ(config("redondeo_efectivo"), "no");
    EXPECT_FALSE(pos->redondearEfectivo());
    // Rounding is on by default and the stored text must be exactly "no" to turn it off; "NO"
    // reads as on.
    pos->base().guardarConfig("redondeo_efectivo", QString("NO"));
    EXPECT_TRUE(pos->redondearEfectivo());

    EXPECT_EQ(pos->papelBoleta(), PapelBoleta::rollo80);
    pos->cambiarPapelBoleta(PapelBoleta::rollo58, admin);
    EXPECT_EQ(config("papel_boleta"), "rollo58");
    EXPECT_EQ(pos->papelBoleta(), PapelBoleta::rollo58);

    EXPECT_EQ(pos->datosBoleta(), "");
    // Each line is trimmed and blank ones are dropped. This text splits into six pieces and two
    // remain, so the limit of 5 lines is applied after the clean-up.
    pos->cambiarDatosBoleta("  Ferretería Don Pepe \n\n   \nRUT 76.123.456-7\n\t\n", admin);
    EXPECT_EQ(config("datos_boleta"), "Ferretería Don Pepe\nRUT 76.123.456-7");
    // Six lines with content are refused, and the text saved before stays.
    esperaError([&] { pos->cambiarDatosBoleta("1\n2\n3\n4\n5\n6", admin); }, "Usa como máximo 5 líneas.");
    EXPECT_EQ(pos->datosBoleta(), "Ferretería Don Pepe\nRUT 76.123.456-7");
    // When nothing is left after trimming, the key is removed instead of storing an empty text.
    pos->cambiarDatosBoleta(" \n \n", admin);
    EXPECT_FALSE(config("datos_boleta"));

    esperaError([&] { pos->cambiarNombreTienda("   ", admin); }, "El nombre no puede quedar vacío.");
    pos->cambiarNombreTienda("  Mi Bazar  ", admin);
    EXPECT_EQ(config("nombre_tienda"), "Mi Bazar");

    pos->cambiarApariencia(admin, QString("azul"), QString("libreria"));
    EXPECT_EQ(pos->colorMarca(), "azul");
    EXPECT_EQ(pos->iconoTienda(), "libreria");
    // An absent colour clears the stored one, while an absent icon leaves the stored one alone.
    pos->cambiarApariencia(admin, std::nullopt, std::nullopt);
    EXPECT_FALSE(pos->colorMarca());
    EXPECT_EQ(pos->iconoTienda(), "libreria") << "sin tipo, el ícono se mantiene";
}

TEST_F(ConPos, EstaVacia) {
    // The users that the fixture creates do not count; products and sales do.
    EXPECT_TRUE(pos->estaVacia());
    producto("A1", "Algo");
    EXPECT_FALSE(pos->estaVacia());
    // Movements go first because their rows refer to products.
    pos->base().db()->ejecutar("DELETE FROM movimientos_stock; DELETE FROM productos;");
    EXPECT_TRUE(pos->estaVacia());
    // A sale on its own, with no product in the table, is enough for the database not to be empty.
    pos->base().db()->ejecutar(
        "INSERT INTO ventas (id, estado, creada_ms, subtotal, total) VALUES ('v', 'pendiente', 1, 0, 0)");
    EXPECT_FALSE(pos->estaVacia());
}

namespace {
// SKU, name and category of the 28 legacy demo products. The test below depends on this number:
// three are kept, so 25 must go.
const char* const kLegado[][3] = {
    {"000101", "Martillo carpintero 16 oz", "Herramientas"},
    {"000102", "Destornillador paleta 6 mm", "Herramientas"},
    {"000103", "Destornillador cruz PH2", "Herramientas"},
    {"000104", "Huincha de medir 5 m", "Herramientas"},
    {"000105", "Alicate universal 8\"", "Herramientas"},
    {"000106", "Llave ajustable 10\"", "Herramientas"},
    {"000201", "Tornillo volcanita 6x1\" (tarvo 100)", "Fijaciones"},
    {"000202", "Tarugo plástico 8 mm (tarvo 50)", "Fijaciones"},
    {"000203", "Clavo corriente 2\"", "Fijaciones"},
    {"000204", "Clavo corriente 4\"", "Fijaciones"},
    {"000205", "Perno hexagonal 3/8 x 2\"", "Fijaciones"},
    {"000301", "Cable eléctrico 2,5 mm (rojo)", "Electricidad"},
    {"000302", "Cable eléctrico 1,5 mm (blanco)", "Electricidad"},
    {"000303", "Interruptor simple embutido", "Electricidad"},
    {"000304", "Enchufe doble embutido", "Electricidad"},
    {"000305", "Ampolleta LED 9W luz fría", "Electricidad"},
    {"000306", "Cinta aisladora negra 20 m", "Electricidad"},
    {"000401", "Teflón 3/4\" x 10 m", "Gasfitería"},
    {"000402", "Manguera jardín 1/2\"", "Gasfitería"},
    {"000403", "Codo PVC 20 mm", "Gasfitería"},
    {"000404", "Llave de paso 1/2\"", "Gasfitería"},
    {"000501", "Látex interior blanco 1 gl", "Pinturas"},
    {"000502", "Brocha 2\"", "Pinturas"},
    {"000503", "Rodillo 9\" con bandeja", "Pinturas"},
    {"000504", "Diluyente sintético 1 L", "Pinturas"},
    {"000601", "Cemento 25 kg", "Construcción"},
    {"000602", "Arena gruesa", "Construcción"},
    {"000603", "Lija al agua grano 120", "Construcción"},
};
} // namespace

TEST_F(ConPos, QuitarProductosDemoAntiguos) {
    QMap<QString, Producto> creados;
    for (const auto& t : kLegado)
        creados[t[0]] = producto(t[0], QString::fromUtf8(t[1]), QString::fromUtf8(t[2]));
    // The shop renamed the cement, sold a hammer and counted the cable again: those three stay.
    Producto cemento = creados["000601"];
    // The SKU still matches the legacy list; the changed name alone protects the product.
    cemento.nombre = "Cemento 25 kg Polpaico";
    pos->productos().guardar(cemento, admin);
    // Inserted with SQL so that the hammer has a sale line and nothing else changes. The line's
    // producto_id is what ties the sale to the product, as its name differs from the product's.
    pos->base().db()->ejecutar(QStringLiteral("INSERT INTO ventas (id, estado, creada_ms, subtotal, total) "
                                              "VALUES ('v1', 'pendiente', 1, 1000, 1000);"
                                              "INSERT INTO venta_items (id, venta_id, orden, producto_id, "
                                              "sku, nombre, unidad, precio_unitario, "
                                              "cantidad_milesimas, total_linea) VALUES ('i1', 'v1', 0, '%1', "
                                              "'000101', 'Martillo', 'unidad', 1000, 1000, 1000);")
                                   .arg(creados["000101"].id));
    Producto cable = creados["000301"];
    // SKU and name still match the legacy list here, so the new stock is what keeps the cable.
    cable.stockMilesimas = 9000;
    pos->productos().guardar(cable, admin);
    // A legacy product without any movement (older versions wrote none) still goes.
    pos->base().db()->ejecutar(
        "DELETE FROM movimientos_stock WHERE producto_id IN (SELECT id FROM productos WHERE sku = '000603')");

    // Creating and editing the products has already filled the queue, so the removals are measured
    // as a difference.
    const qint64 colaAntes = contar("SELECT COUNT(*) FROM sync_outbox");
    // 28 legacy products less the cement, the hammer and the cable.
    EXPECT_EQ(pos->quitarProductosDemo(), 25);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos WHERE sku IN ('000601', '000101', '000301')"), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox") - colaAntes, 25);
    // Each removal is queued as a change marked eliminado. The pattern relies on the payload being
    // written without spaces after the colon.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox WHERE payload LIKE '%\"eliminado\":true%'"), 25);
    // The movements of the removed products went with them, so no row points to a missing product.
    EXPECT_EQ(
        contar("SELECT COUNT(*) FROM movimientos_stock WHERE producto_id NOT IN (SELECT id FROM productos)"),
        0);
    EXPECT_EQ(config("demo_productos_quitados"), "si");
    const QStringList cats = pos->productos().categorias();
    // A category stays while a product uses it: the cement keeps Construcción although the sand
    // and the sandpaper are gone. Pinturas and Gasfitería lost their last product.
    EXPECT_TRUE(cats.contains("Construcción"));
    EXPECT_TRUE(cats.contains("Herramientas"));
    EXPECT_TRUE(cats.contains("Electricidad"));
    EXPECT_FALSE(cats.contains("Pinturas"));
    EXPECT_FALSE(cats.contains("Gasfitería"));

    // Same SKU, name and category as a legacy product, but created after the clean-up. The stored
    // mark keeps it from being taken for demo data.
    producto("000502", "Brocha 2\"", "Pinturas");
    EXPECT_EQ(pos->quitarProductosDemo(), 0) << "se hace una sola vez";
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos WHERE sku = '000502'"), 1);
}

TEST_F(ConPos, QuitarProductosDemoSinAdministradorEsperaOtraVez) {
    producto("000602", "Arena gruesa", "Construcción");
    Usuario otro = pos->usuarios().crear("Otro", Rol::admin, "9999", admin);
    // Again the two administrators remove each other, which leaves no active one.
    pos->usuarios().quitar(admin.id, otro);
    pos->usuarios().quitar(otro.id, admin);
    // With no active administrator nothing is removed and the mark is not written, so a later call
    // can still do the work. Had the mark been set, the 1 expected below would be 0.
    EXPECT_EQ(pos->quitarProductosDemo(), 0);
    EXPECT_FALSE(config("demo_productos_quitados"));
    pos->usuarios().crear("Nueva", Rol::admin, "1111", admin);
    EXPECT_EQ(pos->quitarProductosDemo(), 1);
}

namespace {
// A product row as the cloud delivers it. The price is a Json and not an integer so that a test
// can pass 10.5.
Json productoNube(const char* id, const char* sku, const char* nombre, Json precio = 1990) {
    return Json{{"id", id},
                {"sku", sku},
                {"codigo_barras", nullptr},
                {"nombre", nombre},
                {"categoria", "Bebidas"},
                {"unidad", "unidad"},
                {"precio", precio},
                {"stock_milesimas", 3000},
                {"stock_minimo_milesimas", 1000},
                {"activo", true}};
}
// The RUT is a Json so that it can be null, its default here.
Json clienteNube(const char* id, const char* nombre, Json rut = nullptr) {
    return Json{{"id", id}, {"nombre", nombre}, {"rut", rut}, {"telefono", nullptr}, {"activo", true}};
}
} // namespace

TEST_F(ConPos, CargarDesdeNube) {
    const QList<Json> productos{productoNube("p1", "A1", "Agua"), productoNube("p2", "A2", "Jugo")};
    esperaError([&] { pos->cargarDesdeNube({}, productos, 10, cajero); },
                "Solo un administrador puede traer los productos.");

    // A customer that this till already has (same id, or same RUT) is kept and the download goes on.
    pos->base().db()->ejecutar("INSERT INTO clientes (id, nombre, rut, creado_ms, actualizado_ms) VALUES "
                               "('c1', 'Local', NULL, 1, 1);"
                               "INSERT INTO clientes (id, nombre, rut, creado_ms, actualizado_ms) VALUES "
                               "('c9', 'Rut local', '11.111.111-1', 1, 1);");
    // A local folio lower than the 57 passed below, so the test can see it rise.
    pos->base().guardarConfig("ultimo_folio", QString("4"));
    // c1 clashes with a local customer by id and c2 with c9 by RUT; c3 is new. Two local rows plus
    // c3 give the 3 expected below.
    const QList<Json> clientes{clienteNube("c1", "Nube"), clienteNube("c2", "Rosa", "11.111.111-1"),
                               clienteNube("c3", "Nuevo")};
    // The result counts products; the customer that was added is not part of it.
    EXPECT_EQ(pos->cargarDesdeNube(clientes, productos, 57, admin), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM clientes"), 3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM clientes WHERE id = 'c1' AND nombre = 'Local'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM clientes WHERE id = 'c3'"), 1);
    EXPECT_EQ(config("ultimo_folio"), "57");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox"), 0) << "lo traído no vuelve a la nube";

    // A second download is refused because products already exist, and the folio of 1 that came
    // with it is not applied.
    esperaError([&] { pos->cargarDesdeNube({}, {productoNube("p3", "A3", "Té")}, 1, admin); },
                "Esta tarvo ya tiene productos.");
    EXPECT_EQ(config("ultimo_folio"), "57");
}

TEST_F(ConPos, CargarDesdeNubeRevisaLasFilas) {
    // Each case has one bad row. The first puts it after a good customer and a good product, so a
    // download that wrote rows before checking the rest would leave something behind.
    const struct {
        const char* caso;
        QList<Json> clientes;
        QList<Json> productos;
    } casos[] = {
        {"producto sin nombre",
         {clienteNube("c1", "Ana")},
         {productoNube("p1", "A1", "Agua"), productoNube("p2", "A2", "")}},
        {"precio con decimales", {}, {productoNube("p1", "A1", "Agua", 10.5)}},
        {"cliente sin nombre", {clienteNube("c1", "")}, {productoNube("p1", "A1", "Agua")}},
        {"cliente que no es objeto", {Json::array()}, {productoNube("p1", "A1", "Agua")}},
    };
    // The cases share one database, so each must leave it empty; rows left by one would upset the
    // next.
    for (const auto& k : casos) {
        EXPECT_THROW(pos->cargarDesdeNube(k.clientes, k.productos, 99, admin), ErrorPos) << k.caso;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 0) << k.caso;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM clientes"), 0) << k.caso;
        // The folio of 99 is not stored either: the download applies as a whole or not at all.
        EXPECT_FALSE(config("ultimo_folio")) << k.caso;
    }
}

TEST_F(ConPos, AlistarRecuperada) {
    producto("A1", "Agua");
    producto("A2", "Jugo");
    Cliente c = RepoClientes::nuevo();
    c.nombre = "Rosa";
    c = pos->clientes().guardar(c, admin);
    Cliente d = RepoClientes::nuevo();
    d.nombre = "Pedro";
    d = pos->clientes().guardar(d, admin);
    pos->clientes().eliminar(d.id, admin);
    const QString tarvoViejo = pos->base().tarvoId();
    pos->base().guardarConfig("ultimo_folio", QString("12"));
    pos->base().guardarConfig("supabase_sesion", QString("vieja"));
    // Marks what is queued so far as sent, so the unsent rows read later come from
    // alistarRecuperada() alone.
    pos->base().db()->ejecutar("UPDATE sync_outbox SET enviado_ms = 1");
    // Taken from the table instead of written as a number, so it holds whether or not eliminar()
    // keeps Pedro's row.
    const qint64 clientesEnBase = contar("SELECT COUNT(*) FROM clientes");

    // A setting with a value is stored and one with nullopt is removed. The folio given, 40, is
    // above the local 12 and replaces it.
    pos->alistarRecuperada(
        {{"supabase_url", QString("https://x.supabase.co")}, {"supabase_sesion", std::nullopt}}, 40);
    EXPECT_EQ(config("supabase_url"), "https://x.supabase.co");
    EXPECT_FALSE(config("supabase_sesion"));
    EXPECT_EQ(config("ultimo_folio"), "40");
    EXPECT_NE(config("tarvo_id"), tarvoViejo) << "la copia envía con otro id";

    // A lambda called on the spot, so the list can be const. It reads the unsent payloads in queue
    // order.
    const auto ops = [&] {
        QList<Json> r;
        Sentencia s(pos->base().db(),
                    "SELECT payload FROM sync_outbox WHERE enviado_ms IS NULL ORDER BY seq");
        while (s.paso())
            r.append(Json::parse(s.texto(0).toStdString()));
        return r;
    }();
    // An assertion that stops the test, since the checks below have no meaning on a wrong list.
    // Both products and each customer row are queued again.
    ASSERT_EQ(ops.size(), 2 + clientesEnBase);
    const QString tarvoNuevo = pos->base().tarvoId();
    EXPECT_NE(tarvoNuevo, tarvoViejo);
    int productos = 0, clientes = 0;
    for (const Json& o : ops) {
        // The envelopes already carry the new id, so it has to be changed before the rows are
        // queued.
        EXPECT_EQ(QString::fromStdString(o["tarvo_id"].get<std::string>()), tarvoNuevo);
        if (o["tipo"] == "producto") {
            ++productos;
            // The product is sent again as it stands, without a stock movement that could be
            // counted a second time.
            EXPECT_TRUE(o["datos"]["movimiento"].is_null());
            EXPECT_TRUE(o["datos"]["producto"].contains("sku"));
        } else {
            ++clientes;
            EXPECT_EQ(o["tipo"], "cliente");
            // Keys keep the order in which they were written; sorted by name, "activo" would come
            // before "id".
            EXPECT_EQ(o["datos"]["cliente"].begin().key(), "id");
        }
    }
    EXPECT_EQ(productos, 2);
    EXPECT_EQ(clientes, clientesEnBase);

    // The folio never goes down.
    pos->alistarRecuperada({}, 3);
    EXPECT_EQ(config("ultimo_folio"), "40");
}

}  // namespace test_pos

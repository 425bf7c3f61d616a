/*
 * Checks the product repository against a real SQLite database, with the clock fixed so that times
 * and dates can be compared exactly. A test saves, imports, searches or renames through
 * RepoProductos and then looks at what came back, at the tables with plain SQL, at the newest
 * sync_outbox payload and at the exact text of a refusal. Where a rule of the repository would
 * stand in the way, rows go in with raw inserts or through upsertInterno. Most tests share a
 * fixture with an in-memory database, while those about the most sold products use a file, because
 * a second connection must see the same data.
 */
#include "apoyo_reloj.h"
#include "db/base_local.h"
#include "db/productos.h"
#include "dinero.h"

#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>

namespace test_productos {

namespace {
constexpr qint64 kAhora = 1736085789123; // 2025-01-05T14:03:09.123Z

// The two roles run through the whole suite: kAdmin for what must succeed, kCajero for the
// refusals by role. Their ids also show up in movimientos_stock.usuario_id, where some tests count
// them.
const Usuario kAdmin{"u-admin", "Ana", Rol::admin};
const Usuario kCajero{"u-caja", "Beto", Rol::cajero};

// Builds a product that passes every saving rule, so a test spoils just the field it is about. The
// id comes from the sku as given, untrimmed: sku "A" gives "id-A", which later lookups and raw
// inserts rely on. Stock is in thousandths, so 3000 means 3 units.
Producto nuevo(const QString& sku, const QString& nombre, qint64 precio = 1000, qint64 stock = 0) {
    Producto p;
    p.id = "id-" + sku;
    p.sku = sku;
    p.nombre = nombre;
    p.precio = precio;
    p.stockMilesimas = stock;
    return p;
}

// GoogleTest builds a new fixture for each test, so every one starts with an empty in-memory
// database and the clock back at kAhora, even after a test that moved it with RelojFijo::poner.
class Productos : public ::testing::Test {
protected:
    RelojFijo reloj{kAhora};
    // Must stay above repo, which is built from *base: members are constructed in the order they
    // are declared and destroyed in reverse, so the repository never outlives its database.
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(":memory:");
    RepoProductos repo{*base};

    // Meant for queries that give one number. The result of the step is not checked because SELECT
    // COUNT(*) without grouping yields exactly one row even on an empty table.
    qint64 contar(const QString& sql) {
        Sentencia s(base->db(), sql);
        s.paso();
        return s.entero(0);
    }
    qint64 filasCola() { return contar("SELECT COUNT(*) FROM sync_outbox"); }
    // The highest seq is the last change queued, so this must be called right after the save under
    // test. The Json type keeps keys in the order they were written, and some callers compare that
    // order too.
    Json ultimosDatos() {
        Sentencia s(base->db(), "SELECT payload FROM sync_outbox ORDER BY seq DESC LIMIT 1");
        EXPECT_TRUE(s.paso());
        return Json::parse(s.texto(0).toStdString())["datos"];
    }
    // Passes when f throws ErrorPos with exactly this message. Returning normally is reported as a
    // failure, and an exception of another type is not caught here, so it fails the test by
    // itself. Changing a user-facing sentence therefore means changing it here too.
    void esperaError(const std::function<void()>& f, const QString& mensaje) {
        try {
            f();
            ADD_FAILURE() << "no lanzó: " << mensaje.toStdString();
        } catch (const ErrorPos& e) {
            EXPECT_EQ(e.mensaje(), mensaje);
        }
    }
};

// Products A and B in a file (so that another connection can open it), the clock fixed.
struct ConAyB {
    RelojFijo reloj{kAhora};
    // Declared before base so that it is destroyed after it: the database object is gone before
    // the directory holding its file is deleted.
    QTemporaryDir dir;
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(dir.filePath("t.sqlite"));
    RepoProductos repo{*base};
    // The products get the ids "id-A" and "id-B", which the raw sales inserted by the tests below
    // refer to.
    ConAyB() {
        for (const char* sku : {"A", "B"})
            repo.guardar(nuevo(sku, sku), kAdmin);
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Saving

TEST_F(Productos, ValidacionesNoEscribenNada) {
    // Each case takes a valid product and breaks one rule through cambiar, so the message expected
    // can come from that rule alone.
    struct Caso {
        std::function<void(Producto&)> cambiar;
        const char* mensaje;
    };
    // Both stock rules meet in some cases. A minimum of -1 is negative and also not a whole unit,
    // and the negative message must win. A stock of 1500 is one and a half units, which Unidad
    // refuses.
    const Caso casos[] = {
        {[](Producto& p) { p.sku = "   "; }, "El código es obligatorio."},
        {[](Producto& p) { p.nombre = " "; }, "El nombre es obligatorio."},
        {[](Producto& p) { p.precio = 0; }, "El precio debe ser mayor que cero."},
        {[](Producto& p) { p.costo = -1; }, "El precio de compra no puede ser negativo."},
        {[](Producto& p) { p.stockMilesimas = -1000; }, "El stock no puede ser negativo."},
        {[](Producto& p) { p.stockMinimoMilesimas = -1; }, "El stock mínimo no puede ser negativo."},
        {[](Producto& p) { p.stockMilesimas = 1500; }, "La unidad Unidad no admite decimales."},
        {[](Producto& p) {
             // The stock stays 0, a whole number, so the refusal has to come from the minimum of
             // 500, half a box. The unit is given as "caja" and the message shows it as "Caja",
             // since names are stored with a capital.
             p.unidad = Unidad::otra("caja", false);
             p.stockMinimoMilesimas = 500;
         },
         "La unidad Caja no admite decimales."},
    };
    for (const Caso& c : casos) {
        // Made anew in every round, otherwise the faults of earlier cases would pile up and hide
        // the rule being tried.
        Producto p = nuevo("A1", "Arroz");
        c.cambiar(p);
        esperaError([&] { repo.guardar(p, kAdmin); }, QString::fromUtf8(c.mensaje));
    }
    esperaError([&] { repo.guardar(nuevo("A1", "Arroz"), kCajero); },
                "Solo un administrador puede modificar productos.");
    // Looked at once, after all the refusals: none may have left a product row, a queued change or
    // a stored category list behind.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 0);
    EXPECT_EQ(filasCola(), 0);
    EXPECT_FALSE(base->leerConfig("categorias"));
    // Fractions are fine for a unit sold in parts.
    Producto kilo = nuevo("K1", "Queso");
    kilo.unidad = Unidad::kilo();
    kilo.stockMilesimas = 1500;
    EXPECT_EQ(repo.guardar(kilo, kAdmin).stockMilesimas, 1500);
}

TEST_F(Productos, CodigoRepetidoEnCualquierColumnaSinImportarMayusculas) {
    // Gives one product two codes, sku "abc" and barcode "7801", so the three refusals below can
    // try a sku against a sku, a barcode against a sku and a sku against a barcode.
    Producto leche = nuevo("abc", "Leche");
    leche.codigoBarras = "7801";
    repo.guardar(leche, kAdmin);
    const qint64 cola = filasCola();

    // The message quotes the code the user typed, "ABC", and not the stored "abc". In the next
    // case the spaces around the barcode are dropped before both the comparison and the message.
    esperaError([&] { repo.guardar(nuevo("ABC", "Otra"), kAdmin); },
                "El código ABC ya está guardado en «Leche». No se guardó: usa otro código.");
    Producto p = nuevo("X1", "Pan");
    p.codigoBarras = "  ABC ";
    esperaError([&] { repo.guardar(p, kAdmin); },
                "El código ABC ya está guardado en «Leche». No se guardó: usa otro código.");
    esperaError([&] { repo.guardar(nuevo("7801", "Pan"), kAdmin); },
                "El código 7801 ya está guardado en «Leche». No se guardó: usa otro código.");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 1);
    EXPECT_EQ(filasCola(), cola);

    // A product's own code and barcode never clash with themselves, even when equal.
    Producto mismo = nuevo("Z9", "Sal");
    mismo.codigoBarras = "Z9";
    EXPECT_NO_THROW(repo.guardar(mismo, kAdmin));
    // Saves the same id again with its codes unchanged. The search for a clash must leave out the
    // product's own row, or no product could ever be edited.
    EXPECT_NO_THROW(repo.guardar(leche.copyWith({.precio = 1100}), kAdmin));
}

TEST_F(Productos, NuevoConAltaYEdicionDelPrecioSinMovimiento) {
    Producto p = nuevo(" P00001 ", " Leche entera ", 990, 0);
    // Set by hand because nuevo builds the id from the sku before trimming, which would leave
    // spaces inside it.
    p.id = "id-P00001";
    p.codigoBarras = "   ";
    p.categoria = "  ";
    // The returned product is the cleaned one: outer spaces trimmed, a blank barcode turned into
    // none, a blank category into "General", and the time stamped from the clock. The edits
    // further down start from this copy, not from p.
    const Producto g = repo.guardar(p, kAdmin);
    EXPECT_EQ(g.sku, "P00001");
    EXPECT_EQ(g.nombre, "Leche entera");
    EXPECT_FALSE(g.codigoBarras);
    EXPECT_EQ(g.categoria, "General");
    EXPECT_EQ(g.actualizadoMs, kAhora);

    Json d = ultimosDatos();
    // Comparing the two dumps checks every field and the order of the keys, so what is queued is
    // the product as stored and not as typed.
    EXPECT_EQ(d["producto"].dump(), g.aJson().dump());
    ASSERT_TRUE(d["movimiento"].is_object());
    EXPECT_EQ(d["movimiento"]["tipo"], "alta");
    // A new product gets its "alta" movement even when the stock starts at 0, so its history has a
    // first entry with a change of 0.
    EXPECT_EQ(d["movimiento"]["delta_milesimas"], 0);
    std::vector<std::string> claves;
    for (auto it = d["movimiento"].begin(); it != d["movimiento"].end(); ++it)
        claves.push_back(it.key());
    // The order counts here as well as the names. The user is missing from the payload on purpose
    // of the format: usuario_id is found just in the local table, as the count of 'u-admin' rows
    // below shows.
    EXPECT_EQ(claves, (std::vector<std::string>{"id", "producto_id", "tipo", "delta_milesimas",
                                                "stock_anterior_milesimas", "stock_nuevo_milesimas", "origen",
                                                "referencia_id", "creado_en"}));
    EXPECT_EQ(d["movimiento"]["origen"], "Edición manual");
    EXPECT_EQ(d["movimiento"]["creado_en"], "2025-01-05T14:03:09.123Z");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock WHERE usuario_id = 'u-admin'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox WHERE tipo = 'producto' AND entidad_id = 'id-P00001'"),
              1);

    // With the stock unchanged no movement is written: the table still holds one row and the
    // queued payload carries a null in "movimiento".
    repo.guardar(g.copyWith({.precio = 1200}), kAdmin);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock"), 1);
    d = ultimosDatos();
    EXPECT_TRUE(d["movimiento"].is_null());
    EXPECT_EQ(d["producto"]["precio"], 1200);

    // Moves the clock one second so that the two movements have different times. The list puts the
    // newest first, and with equal times movs[0] would not be sure to be the adjustment.
    RelojFijo::poner(kAhora + 1000);
    // The stock goes from 0 to 5000, hence "ajuste" with a change of 5000. The third argument
    // replaces the default origin, "Edición manual".
    repo.guardar(g.copyWith({.stockMilesimas = 5000}), kAdmin, "Catálogo");
    d = ultimosDatos();
    EXPECT_EQ(d["movimiento"]["tipo"], "ajuste");
    EXPECT_EQ(d["movimiento"]["delta_milesimas"], 5000);
    EXPECT_EQ(d["movimiento"]["origen"], "Catálogo");
    const auto movs = repo.movimientos(g.id);
    ASSERT_EQ(movs.size(), 2);
    EXPECT_EQ(movs[0]["stock_nuevo_milesimas"].toLongLong(), 5000);
    // A NULL column arrives as an invalid QVariant, not as an empty string.
    EXPECT_FALSE(movs[0]["referencia_id"].isValid());
}

TEST_F(Productos, CategoriaConLaGrafiaExistente) {
    Producto a = nuevo("A", "Yogur");
    a.categoria = "Lácteos";
    repo.guardar(a, kAdmin);
    Producto b = nuevo("B", "Queso");
    // Differs from the stored name in case, accent and outer spaces. The comparison ignores all
    // three, and the spelling that was there first is the one kept, so the list does not grow a
    // second "Lácteos".
    b.categoria = "  LACTEOS ";
    EXPECT_EQ(repo.guardar(b, kAdmin).categoria, "Lácteos");
    EXPECT_EQ(repo.categorias(), QStringList{"Lácteos"});
}

TEST_F(Productos, EliminarRecuerdaLaCategoriaYEncola) {
    Producto p = nuevo("A", "Vela", 500, 3000);
    p.categoria = "Velas";
    repo.guardar(p, kAdmin);
    // Clears the stored list so that the product is the last trace of "Velas". The category can
    // appear at the end of the test only if eliminar writes it down before the row goes.
    base->guardarConfig("categorias", std::nullopt);
    const qint64 cola = filasCola();
    esperaError([&] { repo.eliminar(p.id, kCajero); }, "Solo un administrador puede eliminar productos.");
    // Deleting an unknown id is not an error. It does nothing and, as the next check shows, queues
    // nothing, which would otherwise send a deletion of a product that never was.
    repo.eliminar("no-existe", kAdmin);
    EXPECT_EQ(filasCola(), cola);

    repo.eliminar(p.id, kAdmin);
    EXPECT_FALSE(repo.porId(p.id));
    // The stock of 3000 had produced an "alta" movement, so a count of 0 shows that the history
    // goes with the product.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock"), 0);
    // A deletion sends just enough to identify the product, plus the mark "eliminado". The text is
    // compared whole, so an added key or a different order breaks it.
    EXPECT_EQ(ultimosDatos().dump(),
              R"({"producto":{"id":"id-A","sku":"A","nombre":"Vela"},"eliminado":true})");
    EXPECT_EQ(repo.categorias(), QStringList{"Velas"});
}

TEST_F(Productos, GuardadoDeLaImportacionSinReglasConSuTipoDeMovimiento) {
    // The import's save skips the rules (the import checked them) and marks stock changes as importacion.
    const Usuario cajero = kCajero;
    // The price of 0 and the cashier would both be refused by guardar. The second call has the
    // same id and so updates: the first gives "alta", and the second, from 3000 to 5000, gives
    // "importacion".
    repo.upsertInterno(nuevo("I1", "Fideos", 0, 3000), cajero, "Importación Excel: lista");
    repo.upsertInterno(nuevo("I1", "Fideos", 0, 5000), cajero, "Importación Excel: lista");
    const auto movs = repo.movimientos("id-I1");
    ASSERT_EQ(movs.size(), 2);
    QStringList tipos;
    for (const auto& m : movs)
        tipos << m["tipo"].toString();
    // Both movements carry the same time because the clock stands still, so the test sorts the
    // types instead of counting on the order of the list.
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{"alta", "importacion"}));
    EXPECT_EQ(ultimosDatos()["movimiento"]["tipo"], "importacion");
    EXPECT_EQ(ultimosDatos()["movimiento"]["origen"], "Importación Excel: lista");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock WHERE usuario_id = 'u-caja'"), 2);
}

// ---------------------------------------------------------------------------------------------------------
// Cloud rows

TEST_F(Productos, DesdeLaNubeSeRevisaCadaFila) {
    // A good row that still needs care: the unit name in lower case becomes "Litro", the cost
    // 900.0 counts as the whole number 900, a null minimum becomes 0, and with no "activo" key the
    // product is active. The stock of 2500 is allowed because the unit has a 1, sold in parts.
    const Json buena = Json::parse(
        R"({"id":"n1","sku":"N1","nombre":"Té","categoria":"Infusiones","unidad":"otra:1:litro","codigo_barras":null,
            "precio":1500,"stock_milesimas":2500,"stock_minimo_milesimas":null,"costo":900.0})");
    Json inactiva = buena;
    inactiva["id"] = "n2";
    inactiva["sku"] = "N2";
    inactiva["activo"] = false;
    const qint64 cola = filasCola();
    // The caller opens the transaction around the rows, so that a whole download is stored or
    // dropped together.
    base->transaccion([&] {
        repo.insertarDesdeNube(buena, kAdmin);
        repo.insertarDesdeNube(inactiva, kAdmin);
    });
    const auto n1 = repo.porId("n1");
    ASSERT_TRUE(n1);
    EXPECT_TRUE(n1->activo);
    EXPECT_EQ(n1->unidad.codigo, "otra:1:Litro");
    EXPECT_EQ(n1->costo, 900);
    EXPECT_EQ(n1->stockMinimoMilesimas, 0);
    EXPECT_FALSE(repo.porId("n2")->activo);
    EXPECT_EQ(repo.movimientos("n1")[0]["origen"].toString(), "Traído de la nube");
    // Rows that came from the cloud are not queued to be sent back, although each one does get a
    // local movement with its own origin.
    EXPECT_EQ(filasCola(), cola);
    EXPECT_TRUE(repo.categorias().contains("Infusiones"));

    struct Caso {
        const char* clave;
        Json valor;
        const char* motivo;
    };
    // Numbers must be whole JSON numbers: 10.5 is refused, and so is the text "100", which is not
    // converted. The last case is one and a half of a unit that is not sold in parts.
    const Caso malos[] = {
        {"unidad", "litro", "la unidad «litro» no es válida"},
        {"precio", 10.5, "el valor de precio no es un número entero"},
        {"precio", "100", "el valor de precio no es un número entero"},
        {"precio", -1, "el precio es negativo"},
        {"nombre", " ", "no tiene nombre"},
        {"stock_milesimas", 1500, "la unidad Unidad no admite decimales"},
    };
    for (const Caso& c : malos) {
        Json fila = buena;
        fila["id"] = "m1";
        fila["sku"] = "M1";
        // Replaces the unit and the stock of the good row before applying the case. Left at 2500
        // with "unidad", the row would already fail for its fraction and hide the reason under
        // test.
        fila["unidad"] = "unidad";
        fila["stock_milesimas"] = 2000;
        fila[c.clave] = c.valor;
        // The whole download is one transaction: a bad row after a good one leaves nothing.
        Json otra = buena;
        otra["id"] = "m0";
        otra["sku"] = "M0";
        // The message names the product by its sku, since one of the cases has a blank name. The
        // good row "m0" goes in first, so finding it afterwards would mean that the transaction
        // was not rolled back.
        esperaError(
            [&] {
                base->transaccion([&] {
                    repo.insertarDesdeNube(otra, kAdmin);
                    repo.insertarDesdeNube(fila, kAdmin);
                });
            },
            QStringLiteral("El producto «M1» que llegó de la nube no se puede guardar: ") +
                QString::fromUtf8(c.motivo) + ". No se trajo ningún producto.");
        EXPECT_FALSE(repo.porId("m0")) << c.motivo;
    }
    // These are n1 and n2 from the start of the test. The search below returns one because n2 is
    // inactive.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM productos"), 2);
    // Every stored row stays readable.
    EXPECT_EQ(repo.buscar(100).size(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Search and codes

TEST_F(Productos, BusquedaPorPalabrasConComodinesLiterales) {
    for (auto [sku, nombre] : {std::pair{"D1", "Descuento 50%"},
                               {"H1", "Harina 500 g"},
                               {"S1", "Sal_fina"},
                               {"S2", "Sal gruesa"},
                               {"C1", "Café Ñandú"}})
        repo.guardar(nuevo(sku, nombre), kAdmin);
    repo.guardar(nuevo("I1", "Harina vieja").copyWith({.activo = false}), kAdmin);
    const auto nombres = [&](const QString& texto) {
        QStringList r;
        for (const Producto& p : repo.buscar(120, texto))
            r << p.nombre;
        return r;
    };
    // In SQL, % and _ stand for other characters in a LIKE pattern. Taken that way, "50%" would
    // also find "Harina 500 g", which contains 50, so a single result proves that the sign is
    // taken literally.
    EXPECT_EQ(nombres("50%"), QStringList{"Descuento 50%"});
    // Every word must occur, in any order and not necessarily as whole words, so the words typed
    // backwards still find the name.
    EXPECT_EQ(nombres("g harina"), QStringList{"Harina 500 g"});
    EXPECT_EQ(nombres("l_f"), QStringList{"Sal_fina"});
    // Case and accents are ignored for the text typed and for the names stored, ñ included.
    EXPECT_EQ(nombres("CAFE nandu"), QStringList{"Café Ñandú"});
    EXPECT_EQ(nombres("h1"), QStringList{"Harina 500 g"}); // the code is searchable too
    EXPECT_EQ(nombres("").size(), 5);                      // every active product
    EXPECT_EQ(repo.buscar(2, "sal").size(), 2);
    // The C++ literal is one backslash. It is looked up as itself, and none of the names has one.
    EXPECT_TRUE(nombres("\\").isEmpty());
    // Unlike the search, this count takes in the inactive product: five active and one inactive.
    EXPECT_EQ(repo.contar(), 6);
}

TEST_F(Productos, CodigoExacto) {
    Producto a = nuevo("AAA", "Uno");
    a.codigoBarras = "BBB";
    repo.guardar(a, kAdmin);
    // Its sku begins like the barcode "BBB" in another case, so a lookup of "bbb" would land here
    // if part of a code were enough.
    repo.guardar(nuevo("bbb2", "Dos"), kAdmin);
    repo.guardar(nuevo("INA", "Apagado").copyWith({.activo = false}), kAdmin);
    // The sku is found whatever its case and with spaces around it, while the barcode must match
    // in case too. porSku is stricter and needs the exact sku, as the last two checks show.
    EXPECT_EQ(repo.porCodigoExacto(" aaa ")->nombre, "Uno");
    EXPECT_EQ(repo.porCodigoExacto("BBB")->nombre, "Uno");
    EXPECT_FALSE(repo.porCodigoExacto("bbb")); // barcodes match exactly
    EXPECT_FALSE(repo.porCodigoExacto("INA"));
    EXPECT_FALSE(repo.porCodigoExacto("  "));
    EXPECT_FALSE(repo.porSku("aaa"));
    EXPECT_TRUE(repo.porSku("AAA"));
}

TEST_F(Productos, CodigoParaElBarcodeDeOtroGanaElBarcode) {
    // Inserted directly: the save's own rules would refuse this pair, older files may hold it.
    base->db()->ejecutar(
        "INSERT INTO productos (id, sku, codigo_barras, nombre, unidad, precio, creado_ms, actualizado_ms) "
        "VALUES "
        "('1','X','777','Por código',  'unidad',1,0,0), ('2','Y','X','Por barras','unidad',1,0,0)");
    // "X" is the sku of the first product and the barcode of the second. Both match, and the
    // barcode must win whatever order the rows are in.
    EXPECT_EQ(repo.porCodigoExacto("X")->nombre, "Por barras");
}

TEST_F(Productos, CodigosNuevos) {
    EXPECT_EQ(repo.codigoNuevo(), "P00001");
    // Only a capital P followed by digits takes part in the numbering. "p00099" would lead to 100
    // if lower case counted, and "P12x" has a letter at the end, so the highest is 47 and the next
    // is P00048.
    for (const char* c : {"P00041", "P00047", "ABC", "p00099", "P12x"})
        repo.guardar(nuevo(c, c), kAdmin);
    EXPECT_EQ(repo.codigoNuevo(), "P00048");
    // Five digits is the minimum width, not a limit: a longer number is written in full.
    EXPECT_EQ(productos::codigoP(234567), "P234567");
    // The first number is too large to hold and is passed over, leaving 7 and so 8. The next check
    // has as many digits or more, but nearly all are leading zeros: its value is 9, so it counts
    // and gives 10.
    EXPECT_EQ(productos::siguienteNumeroCodigoP({"P99999999999999999999999", "P7"}), 8);
    EXPECT_EQ(productos::siguienteNumeroCodigoP({"P0000000000000000000000009"}), 10);
    EXPECT_EQ(productos::siguienteNumeroCodigoP({}), 1);
}

TEST_F(Productos, ConteosYMasVendidos) {
    // Stock equal to the minimum, which counts as low. The products made with the defaults have 0
    // and 0 and fall under the same rule.
    Producto bajo = nuevo("B", "Bajo", 100, 1000);
    bajo.stockMinimoMilesimas = 1000;
    for (const Producto& p : {nuevo("A", "A"), bajo, nuevo("C", "C"), nuevo("D", "D"),
                              nuevo("E", "E").copyWith({.activo = false})})
        repo.guardar(p, kAdmin);
    EXPECT_EQ(repo.contarStockBajo(), 4); // A, C, D (0 <= 0) and B; E is inactive
    EXPECT_EQ(repo.contar(), 5);

    const qint64 dia = 86400000;
    base->db()->ejecutar("INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, fondo_inicial) "
                         "VALUES ('t', 1, 'abierto', 0, 'Ana', 0)");
    int n = 0;
    // Stores one sale with one line per id, each of a single unit, going past the sales code. The
    // counter gives both the id and the folio, so they do not repeat, and the line's id is the
    // sale's id followed by its position.
    const auto venta = [&](const char* estado, qint64 ms, QStringList ids) {
        const QString v = QString("v%1").arg(++n);
        Sentencia(
            base->db(),
            "INSERT INTO ventas (id, folio, estado, turno_id, creada_ms, confirmada_ms, subtotal, total) "
            "VALUES (?, ?, ?, 't', 0, ?, 0, 0)")
            .args(v, qint64(n), QString(estado), ms)
            .ejecutar();
        for (int orden = 0; orden < ids.size(); ++orden)
            Sentencia(base->db(),
                      "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, "
                      "precio_unitario, cantidad_milesimas, total_linea) VALUES (?, ?, ?, ?, 's', 'n', "
                      "'unidad', 1, 1000, 1)")
                .args(v + QString::number(orden), v, orden, ids[orden])
                .ejecutar();
    };
    // B has four lines in all and would lead the list if they counted, but three belong to a sale
    // 31 days old and one to a sale still pending. That leaves A with two lines, and C and D with
    // one each, where the more recent sale goes first.
    venta("confirmada", kAhora - dia, {"id-A", "id-C"});
    venta("confirmada", kAhora - 2 * dia, {"id-A", "id-E"});
    venta("confirmada", kAhora - 3 * dia, {"id-D"});
    venta("confirmada", kAhora - 31 * dia, {"id-B", "id-B", "id-B"}); // too old
    venta("pendiente", kAhora, {"id-B"});
    QStringList r;
    for (const Producto& p : repo.masVendidos())
        r << p.sku;
    EXPECT_EQ(r, (QStringList{"A", "C", "D"})); // A twice; then C (newer) before D; E is inactive
}

// The most sold are kept between asks, and read again after a sale stored through another connection (the
// worker's), a change on this one, or when the month has moved on past an old sale.
TEST(ProductosMasVendidos, SeLeenDeNuevoCuandoLaBaseCambia) {
    ConAyB t;
    QTemporaryDir& dir = t.dir;
    auto& base = t.base;
    RepoProductos& repo = t.repo;
    base->db()->ejecutar("INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, fondo_inicial) "
                         "VALUES ('t', 1, 'abierto', 0, 'Ana', 0)");
    const auto skus = [&repo] {
        QStringList r;
        for (const Producto& p : repo.masVendidos())
            r << p.sku;
        return r;
    };
    // Asked twice so that an empty answer is already being kept when the other connection writes.
    // An empty list has to be dropped like any other.
    EXPECT_TRUE(skus().isEmpty());
    EXPECT_TRUE(skus().isEmpty());
    {
        auto otra = BaseLocal::abrir(dir.filePath("t.sqlite"));
        // One sale of B, confirmed a day before kAhora. It is written by a connection that this
        // repository knows nothing about, so the change can be noticed only through the database
        // itself.
        otra->db()->ejecutar(QString("INSERT INTO ventas (id, folio, estado, turno_id, creada_ms, confirmada_ms, "
                                     "subtotal, total) VALUES ('v1', 1, 'confirmada', 't', 0, %1, 0, 0);"
                                     "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, "
                                     "precio_unitario, cantidad_milesimas, total_linea) VALUES ('i1', 'v1', 0, 'id-B', "
                                     "'s', 'n', 'unidad', 1, 1000, 1)")
                                 .arg(kAhora - 86400000));
    }
    EXPECT_EQ(skus(), QStringList{"B"});
    // Plain SQL on the repository's own connection, without calling any of its methods. The kept
    // list must be dropped for this kind of change too.
    base->db()->ejecutar("UPDATE productos SET activo = 0 WHERE sku = 'B'");
    EXPECT_TRUE(skus().isEmpty());
    base->db()->ejecutar("UPDATE productos SET activo = 1 WHERE sku = 'B'");
    EXPECT_EQ(skus(), QStringList{"B"});
    // Nothing is written here, only the clock moves. The sale was made a day before kAhora, so it
    // is now 31 days old and a kept answer would be stale.
    RelojFijo::poner(kAhora + 30LL * 86400000);  // the sale is now older than a month
    EXPECT_TRUE(skus().isEmpty());
}

// An answer read over another connection right after its own writes (a worker's) is kept as this connection's,
// so the next ask reads no sales; it is dropped when this connection wrote meanwhile or the hour moved on, since
// the answer may not hold then.
TEST(ProductosMasVendidos, RespuestaDeOtraConexion) {
    const qint64 mes = 30LL * 86400000;
    struct Caso {
        const char* nombre;
        bool escribirAqui;  // B deactivated over this connection after the other one read
        qint64 despuesMs;   // the clock when the answer is handed over: the sale has left the month after an hour
        bool seGuarda;
    };
    // The first case is the one where the answer may be kept. Each of the others changes one thing
    // that makes it stale.
    for (const Caso& c : {Caso{"nada cambió", false, 0, true}, Caso{"se escribió aquí", true, 0, false},
                          Caso{"pasó la hora", false, 3600000, false}}) {
        SCOPED_TRACE(c.nombre);
        ConAyB t;
        QTemporaryDir& dir = t.dir;
        auto& base = t.base;
        RepoProductos& repo = t.repo;
        EXPECT_TRUE(repo.masVendidos().isEmpty());
        // Taken before the other connection reads, and handed back later with the answer. Any
        // write made here in between moves the counter on, which tells recordarMasVendidos that
        // the answer may be out of date. Taken afterwards, it would hide such a write.
        const qint64 antes = repo.cambiosPropios();
        RepoProductos::MasVendidosLeidos leidos;
        {
            auto otra = BaseLocal::abrir(dir.filePath("t.sqlite"));
            // The sale is confirmed 30 days less half an hour before kAhora. It is inside the
            // month when the other connection reads it, and half an hour outside once the clock
            // has moved on by one hour.
            otra->db()->ejecutar(QString("INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, "
                                         "fondo_inicial) VALUES ('t', 1, 'abierto', 0, 'Ana', 0);"
                                         "INSERT INTO ventas (id, folio, estado, turno_id, creada_ms, confirmada_ms, "
                                         "subtotal, total) VALUES ('v1', 1, 'confirmada', 't', 0, %1, 0, 0);"
                                         "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, "
                                         "unidad, precio_unitario, cantidad_milesimas, total_linea) VALUES ('i1', "
                                         "'v1', 0, 'id-B', 's', 'n', 'unidad', 1, 1000, 1)")
                                     .arg(kAhora - mes + 1800000));
            RepoProductos suyo{*otra};
            // The answer is a value that outlives the repository and the connection it was read
            // through, both gone at the end of this block.
            leidos = suyo.leerMasVendidos();
        }
        ASSERT_EQ(leidos.productos.size(), 1);
        if (c.escribirAqui)
            base->db()->ejecutar("UPDATE productos SET activo = 0 WHERE sku = 'B'");
        // Must come before recordarMasVendidos, which judges the answer by the time at which it is
        // handed over.
        RelojFijo::poner(kAhora + c.despuesMs);
        repo.recordarMasVendidos(leidos, antes);
        // The step chosen to fail is so far away that this test never gets there, so the call
        // serves to start counting just before the question.
        sqlite::fallarPaso(1 << 30, SQLITE_IOERR);  // counts the steps, fails none
        QStringList skus;
        for (const Producto& p : repo.masVendidos())
            skus << p.sku;
        const int pasos = sqlite::pasosContados();
        sqlite::fallarPaso(0, 0);
        // In the two stale cases the right answer is an empty list: B is inactive in one, and its
        // sale is too old in the other. Keeping the answer by mistake would show B.
        EXPECT_EQ(skus, c.seGuarda ? QStringList{"B"} : QStringList{});
        // Checked in both directions: a kept answer takes at most one step, and a dropped one must
        // take more, which shows that the sales were really read again.
        EXPECT_EQ(pasos <= 1, c.seGuarda) << pasos;  // a kept answer costs the file's version, one step
    }
}

// ---------------------------------------------------------------------------------------------------------
// Inventory lists

TEST_F(Productos, ListaLeePaginasYGuardaVeinte) {
    // The numbers are padded with zeros, so the order by name is the order of i and position n of
    // the list holds "Prod" with the number n.
    base->transaccion([&] {
        for (int i = 0; i < 2500; ++i)
            repo.upsertInterno(
                nuevo(QString("C%1").arg(i, 5, 10, QChar('0')), QString("Prod %1").arg(i, 5, 10, QChar('0'))),
                kAdmin, "Importación Excel: prueba");
    });
    // The arguments are the category, whether inactive products are included, the order, whether
    // to keep just low stock, and the text to search.
    ListaProductos l = repo.lista(std::nullopt, true, OrdenProductos::nombre, false, "");
    ASSERT_EQ(l.length(), 2500);
    // Starts the step count again, so that it covers the reads that follow. Position 150 loads
    // page 1, which holds positions 100 to 199.
    sqlite::fallarPaso(0, 0);
    EXPECT_EQ(l[150]->nombre, "Prod 00150");
    const int pasos = sqlite::pasosContados();
    for (int i = 100; i < 200; ++i)
        EXPECT_EQ(l[i]->nombre, QString("Prod %1").arg(i, 5, 10, QChar('0')));
    EXPECT_EQ(sqlite::pasosContados(), pasos); // the rest of page 1 comes from the cache
    EXPECT_EQ(l.paginasEnCache(), QList<qsizetype>{1});

    // Reads twenty more pages, 2 to 21, one more than fits together with page 1. Reading any
    // position loads its whole page.
    for (int p = 2; p <= 21; ++p)
        l[p * 100];
    EXPECT_EQ(l.paginasEnCache().size(), 20);
    EXPECT_FALSE(l.paginasEnCache().contains(1)); // the least recently read went first
    l[2 * 100 + 5];                               // page 2 becomes the most recent
    // Page 0 is new and pushes out page 3, the oldest now that page 2 has been read again. What
    // remains runs from 4 to 21, then 2, then 0.
    l[0];
    EXPECT_EQ(l.paginasEnCache().first(), 4);
    EXPECT_EQ(l.paginasEnCache().last(), 0);

    repo.eliminar("id-C02490", kAdmin);
    // The list keeps the positions it was made with. The deleted product leaves an empty place at
    // 2490 and the ones after it do not move up, so 2491 still gives its own product.
    EXPECT_FALSE(l[2490]);
    EXPECT_TRUE(l[2491]);
    EXPECT_THROW(l[2500], ErrorArgumento);

    base->cerrar();
    EXPECT_THROW(l[2300], ErrorEstado); // a list outliving its database fails cleanly (page not cached)
    EXPECT_THROW(repo.buscar(10), ErrorEstado);
}

TEST_F(Productos, ListaConFiltrosYOrdenPorCategoria) {
    const auto con = [&](const char* sku, const char* nombre, const char* cat, qint64 precio, qint64 stock) {
        Producto p = nuevo(sku, nombre, precio, stock);
        p.categoria = cat;
        // The same minimum for all five products, so the ones with low stock are 2, 3 and 5, with
        // 1000, 2000 and 0.
        p.stockMinimoMilesimas = 2000;
        return p;
    };
    // Categories saved with raw inserts keep their own spelling (the save would merge them).
    base->transaccion([&] {
        for (const Producto& p :
             {con("1", "pera", "Frutas", 300, 5000), con("2", "Apio", "verduras", 100, 1000),
              con("3", "manzana", "Frutas", 200, 2000), con("4", "Ají", "Ébano", 50, 9000),
              con("5", "Zapallo", "verduras", 400, 0)})
            repo.upsertInterno(p, kAdmin, "x");
    });
    const auto skus = [&](ListaProductos l) {
        QStringList r;
        for (qsizetype i = 0; i < l.length(); ++i)
            r << l[i]->sku;
        return r;
    };
    EXPECT_EQ(skus(repo.lista(std::nullopt, false, OrdenProductos::categoria, false, "")),
              (QStringList{"4", "3", "1", "2", "5"})); // ébano < frutas < verduras; names inside
    // From 400 down to 50. The next check sorts the low ones by stock, 0, 1000 and 2000, and
    // product 3 is there because its stock equals the minimum.
    EXPECT_EQ(skus(repo.lista(std::nullopt, false, OrdenProductos::precioMayor, false, "")),
              (QStringList{"5", "1", "3", "2", "4"}));
    EXPECT_EQ(skus(repo.lista(std::nullopt, false, OrdenProductos::stockMenor, true, "")),
              (QStringList{"5", "2", "3"}));
    EXPECT_EQ(skus(repo.lista(QString("Frutas"), false, OrdenProductos::nombre, false, "")),
              (QStringList{"3", "1"}));
    // Each of the five names contains an "a" once case and accents are ignored, so this checks
    // that a search text leaves the chosen order alone.
    EXPECT_EQ(skus(repo.lista(std::nullopt, false, OrdenProductos::precioMenor, false, "a")),
              (QStringList{"4", "2", "3", "1", "5"}));
}

TEST_F(Productos, ListaDaElMismoOrdenConYSinLosIndicesDeOrden) {
    // Equal names (told apart by the search column), inactive products, low stock, spellings of one category
    // and equal prices and stocks: the cases where an index walk and a sort could disagree.
    base->transaccion([&] {
        for (int i = 0; i < 300; ++i) {
            // Many names repeat: rows 1 and 16 are both "Pan" and row 5 is "pan". Every third row
            // has a number added. The prices and stocks repeat as well, so most sorts have ties to
            // settle.
            Producto p = nuevo(QString("K%1").arg(i, 3, 10, QChar('0')),
                               QStringList{"pan", "Pan", "arroz", "Árbol", "azúcar"}[i % 5] +
                                   (i % 3 ? QString() : QString(" %1").arg(i % 7)),
                               100 * (i % 6), 1000 * (i % 4));
            p.categoria = QStringList{"Bebidas", "bebidas", "Aseo", "Ácidos"}[i % 4];
            // Stock and minimum run in cycles of 4 and 3, which mixes low and sufficient stock.
            // Row 5 has 1000 against 2000 and is low, row 3 has 3000 against 0 and is not.
            p.stockMinimoMilesimas = 1000 * (i % 3);
            p.activo = i % 9 != 0;
            repo.upsertInterno(p, kAdmin, "x");
        }
    });
    struct Caso {
        std::optional<QString> categoria;
        bool inactivos, stockBajo;
        QString texto;
    };
    const QList<Caso> casos{{std::nullopt, false, false, ""},      {std::nullopt, true, false, ""},
                            {std::nullopt, false, true, ""},       {std::nullopt, true, true, ""},
                            {QString("bebidas"), false, false, ""}, {std::nullopt, false, false, "pan"},
                            {QString("Aseo"), true, true, "a"}};
    // Gives the row ids of every case in every order, all the orders of one case together. The
    // failure message below relies on this layout to work out the case by division and the order
    // by remainder.
    const auto todas = [&] {
        QList<QList<qint64>> r;
        for (const Caso& c : casos)
            for (OrdenProductos orden : OrdenProductos::valores())
                r << repo.lista(c.categoria, c.inactivos, orden, c.stockBajo, c.texto).filas();
        return r;
    };
    const QList<QList<qint64>> conIndices = todas();
    // Makes sure that the indexes were there for the first run, as without them both runs would
    // sort and agree for nothing. It also fails when an index is added, a reminder to drop it
    // below.
    ASSERT_EQ(contar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'productos_orden_%'"), 5);
    base->db()->ejecutar("DROP INDEX productos_orden_nombre; DROP INDEX productos_orden_precio; "
                         "DROP INDEX productos_orden_precio_mayor; DROP INDEX productos_orden_stock; "
                         "DROP INDEX productos_orden_categoria;");
    const QList<QList<qint64>> sinIndices = todas();
    ASSERT_EQ(conIndices.size(), sinIndices.size());
    for (qsizetype i = 0; i < conIndices.size(); ++i) {
        // Two empty lists would be equal and prove nothing, so each case must match some products.
        EXPECT_FALSE(conIndices[i].isEmpty()) << i;
        EXPECT_EQ(conIndices[i], sinIndices[i]) << "caso " << i / OrdenProductos::valores().size() << ", orden "
                                                << OrdenProductos::valores()[i % OrdenProductos::valores().size()]
                                                       .codigo()
                                                       .toStdString();
    }
}

TEST_F(Productos, ListaDeCienMilEnCadaOrden) {
    // Raw rows: the point is paging over a large catalogue, not the save path. Row i gets rowid i + 1.
    struct Fila {
        qint64 rowid;
        QString nombre, categoria;
        qint64 precio, stock;
        bool activo;
        QString clave = nombre.toLower(); // NOCASE order of ASCII names
    };
    QList<Fila> datos;
    base->transaccion([&] {
        Sentencia s(base->db(), "INSERT INTO productos (rowid, id, sku, nombre, categoria, unidad, precio, "
                                "stock_milesimas, activo, busqueda, creado_ms, actualizado_ms) "
                                "VALUES (?,?,?,?,?,'unidad',?,?,?,?,0,0)");
        for (int i = 0; i < 100000; ++i) {
            // 7919 shares no factor with 100000, so i * 7919 % 100000 takes each value once and
            // the names are unique: i = 1 gives "prod 007919" and i = 13, from 102947, gives "prod
            // 002947". The largest product is below 800 million and fits in an int.
            const Fila f{
                i + 1,
                QString("%1prod %2").arg(i % 3 ? "" : "A").arg((i * 7919) % 100000, 6, 10, QChar('0')),
                QStringList{"Bebidas", "almacén", "Aseo", "bebidas", "Ácidos"}[i % 5],
                qint64((i * 31) % 977),
                qint64((i * 17) % 5000) * 1000,
                i % 11 != 0};
            s.args(f.rowid, QString("id%1").arg(f.rowid), QString("S%1").arg(i), f.nombre, f.categoria,
                   f.precio, f.stock, f.activo, dinero::normalizarTexto(f.nombre));
            // One prepared statement serves all the rows. SQLite does not accept new values on a
            // statement that has run until it is reset, so reiniciar has to come before the next
            // round.
            s.ejecutar();
            s.reiniciar();
            // The lists below leave inactive products out, so the expected data does as well.
            if (f.activo)
                datos << f;
        }
    });
    // The expected order of each sort, computed here without SQL (names are ASCII and unique).
    const auto porNombre = [](const Fila& a, const Fila& b) { return a.clave < b.clave; };
    const auto esperado = [&](OrdenProductos orden) {
        QList<Fila> v = datos;
        // Equal prices or stocks fall through to the name, and the names are unique, so no two
        // rows compare equal. The result is fully determined even though std::sort does not keep
        // the order of equals.
        std::sort(v.begin(), v.end(), [&](const Fila& a, const Fila& b) {
            switch (orden) {
            case OrdenProductos::precioMenor:
                if (a.precio != b.precio)
                    return a.precio < b.precio;
                break;
            case OrdenProductos::precioMayor:
                if (a.precio != b.precio)
                    return a.precio > b.precio;
                break;
            case OrdenProductos::stockMenor:
                if (a.stock != b.stock)
                    return a.stock < b.stock;
                break;
            default:
                break;
            }
            return porNombre(a, b);
        });
        if (orden == OrdenProductos::categoria) {
            // Groups of one exact spelling, ordered by the normalised name; equal forms keep first
            // appearance.
            QStringList grupos;
            // v is already in name order here, so the rows of a group stay sorted by name when
            // they are collected. "Bebidas" and "bebidas" have the same normalised form but remain
            // two groups, one after the other, and are not mixed.
            for (const Fila& f : v)
                if (!grupos.contains(f.categoria))
                    grupos << f.categoria;
            std::stable_sort(grupos.begin(), grupos.end(), [](const QString& a, const QString& b) {
                return dinero::normalizarTexto(a) < dinero::normalizarTexto(b);
            });
            QList<Fila> r;
            for (const QString& g : grupos)
                for (const Fila& f : v)
                    if (f.categoria == g)
                        r << f;
            v = r;
        }
        QList<qint64> filas;
        for (const Fila& f : v)
            filas << f.rowid;
        return filas;
    };
    for (OrdenProductos orden : OrdenProductos::valores()) {
        ListaProductos l = repo.lista(std::nullopt, false, orden, false, "");
        const QList<qint64> filas = esperado(orden);
        // Compares the whole order by row id first. The loop below then checks that paging returns
        // the right product for those positions.
        ASSERT_EQ(l.filas(), filas) << orden.codigo().toStdString();
        // Read every position of one order, and one position of about a hundred scattered pages of the
        // others.
        const qsizetype paso = orden == OrdenProductos::categoria ? 1 : 997;
        for (qsizetype i = 0; i < l.length(); i += paso) {
            const std::optional<Producto> p = l[i];
            ASSERT_TRUE(p);
            ASSERT_EQ(p->id, QString("id%1").arg(filas[i])) << orden.codigo().toStdString() << " at " << i;
            if (i % 100 == 0) {
                ASSERT_LE(l.paginasEnCache().size(), 20);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Units

TEST_F(Productos, CrearYBuscarUnidades) {
    // A plural counts as the same name, so "kilos" is refused in favour of the built-in "Kilo".
    esperaError([&] { repo.crearUnidad("kilos", true, kAdmin); },
                "La unidad «Kilo» ya existe. Elígela de la lista.");
    const Unidad litro = repo.crearUnidad("  litro ", true, kAdmin);
    EXPECT_EQ(litro.codigo, "otra:1:Litro");
    // The name alone decides whether a unit exists. Asking for it without fractions does not make
    // it a different one.
    esperaError([&] { repo.crearUnidad("LITRO", false, kAdmin); },
                "La unidad «Litro» ya existe. Elígela de la lista.");
    esperaError([&] { repo.crearUnidad(" ", false, kAdmin); }, "Escribe el nombre de la unidad.");
    esperaError([&] { repo.crearUnidad(QString(31, 'x'), false, kAdmin); },
                "El nombre es muy largo (máximo 30 letras).");
    esperaError([&] { repo.crearUnidad("saco", false, kCajero); },
                "Solo un administrador puede crear unidades.");
    repo.crearUnidad("bolsa", false, kAdmin);
    QStringList nombres;
    for (const Unidad& u : repo.unidades())
        nombres << u.nombre;
    // The built-in units come first in their own order, then the created ones by name: "Bolsa"
    // goes before "Litro" although it was created later.
    EXPECT_EQ(nombres, (QStringList{"Unidad", "Tarvo", "Metro", "Kilo", "Bolsa", "Litro"}));
    EXPECT_EQ(repo.buscarUnidad("bolsa")->codigo, "otra:0:Bolsa");
    // The abbreviation finds the built-in unit too, in capitals.
    EXPECT_EQ(repo.buscarUnidad("KG")->codigo, "kilo");
    EXPECT_FALSE(repo.buscarUnidad("caja"));
    QString cajas;
    // Each of these emoji takes two UTF-16 units, so the string has a size of 60 for 30 letters. A
    // limit on QString::size would refuse it.
    for (int i = 0; i < 30; ++i)
        cajas += QString::fromUtf8("\U0001F4E6");
    EXPECT_NO_THROW(repo.crearUnidad(cajas, false, kAdmin)) << "30 letters as a person sees them";
    esperaError([&] { repo.crearUnidad(cajas + QStringLiteral("x"), false, kAdmin); },
                "El nombre es muy largo (máximo 30 letras).");
}

namespace {
// Repeats a whole UTF-8 sequence. The QString constructor that repeats a character takes a single
// UTF-16 unit and could not hold these letters.
QString veces(const char* letra, int n) {
    QString r;
    for (int i = 0; i < n; ++i)
        r += QString::fromUtf8(letra);
    return r;
}
constexpr const char* kBandera = "\U0001F1E8\U0001F1F1";     // one letter, two code points
constexpr const char* kPulgarTono = "\U0001F44D\U0001F3FD";  // one letter, two code points
constexpr const char* kManzana = "\U0001F34E";                // one letter, one code point (two UTF-16 units)
}  // namespace

// A unit is created only when a product can store its code (60 code points: "otra:0:" and the name), so
// thirty flags or toned emoji, thirty letters but sixty code points, are refused with their own sentence
// instead of failing every later save.
TEST_F(Productos, UnaUnidadSeCreaSoloSiSuCodigoSePuedeGuardar) {
    const QString noCabe = QStringLiteral("Ese nombre no se puede guardar: las banderas y los emoji con tono de piel "
                                          "ocupan más que una letra. Acórtalo o usa menos emoji.");
    const Unidad litro = repo.crearUnidad("Litro", true, kAdmin);
    for (const char* letra : {kBandera, kPulgarTono}) {
        esperaError([&] { repo.crearUnidad(veces(letra, 30), false, kAdmin); }, noCabe);
        // The first length that does not fit: 27 flags are 54 code points, and with the 7 of
        // "otra:0:" they make 61, one over the limit. It is well under thirty letters, so this is
        // not the message about length.
        esperaError([&] { repo.crearUnidad(veces(letra, 27), false, kAdmin); }, noCabe);
        // Renaming keeps the same limit as creating. "Litro" must come out of it untouched, which
        // the stored list below confirms.
        esperaError([&] { repo.corregirUnidad(litro, veces(letra, 30), true, kAdmin); }, noCabe);
    }
    EXPECT_EQ(base->leerConfig("unidades"), R"(["otra:1:Litro"])") << "nothing was created";
    // The limit also holds where the unit is built, without the repository, and there it is
    // reported as ErrorArgumento.
    EXPECT_THROW(Unidad::otra(veces(kBandera, 30), false), ErrorArgumento);

    // The longest that fits: 26 flags make a code of 7 + 52 code points, and a product stores it.
    const Unidad banderas = repo.crearUnidad(veces(kBandera, 26), false, kAdmin);
    repo.guardar(nuevo("F1", "Banderín").copyWith({.unidad = banderas}), kAdmin);
    EXPECT_EQ(repo.porId("id-F1")->unidad, banderas);
    // Thirty apples are thirty code points, 37 with the prefix, so the full thirty letters fit
    // here. The product saved with the old unit must follow the new name.
    const Unidad manzanas = repo.corregirUnidad(banderas, veces(kManzana, 30), false, kAdmin);
    EXPECT_EQ(repo.porId("id-F1")->unidad.nombre, veces(kManzana, 30));
    EXPECT_EQ(manzanas.codigo, "otra:0:" + veces(kManzana, 30));
}

// Categories count letters as a person sees them, and a name is stored exactly as typed: no emoji is cut in
// half (which SQLite would store as "?").
TEST_F(Productos, CategoriasCuentanLetrasYSeGuardanEnteras) {
    const QString frutas = QStringLiteral("Frutas ") + veces(kManzana, 20);  // 27 letters, 47 UTF-16 units
    EXPECT_EQ(repo.crearCategoria(frutas, kAdmin), frutas);
    // Exactly at the limit of 40 letters. It has 80 code points, so the limit of 60 that holds for
    // a unit's code does not apply to categories.
    const QString banderas = veces(kBandera, 40);  // 40 letters, 160 UTF-16 units
    EXPECT_EQ(repo.crearCategoria(banderas, kAdmin), banderas);
    esperaError([&] { repo.crearCategoria(veces(kManzana, 40) + "a", kAdmin); },
                "El nombre es muy largo (máximo 40 letras).");
    repo.guardar(nuevo("M1", "Manzana").copyWith({.categoria = frutas}), kAdmin);
    EXPECT_EQ(repo.contarEnCategoria(frutas), 1);
    // Six characters and 34 emoji make 40 letters, the longest name allowed. The rename returns
    // how many products it changed.
    const QString otra = QStringLiteral("Fruta ") + veces(kPulgarTono, 34);
    EXPECT_EQ(repo.renombrarCategoria(frutas, otra, kAdmin), 1);
    EXPECT_EQ(repo.porId("id-M1")->categoria, otra);
    esperaError([&] { repo.renombrarCategoria(otra, veces(kPulgarTono, 41), kAdmin); },
                "El nombre es muy largo (máximo 40 letras).");
}

TEST_F(Productos, RenombrarUnidadLlevaProductosYVentasEstacionadas) {
    const Unidad litro = repo.crearUnidad("Litro", true, kAdmin);
    Producto p = nuevo("L1", "Leche", 1000, 2500);
    p.unidad = litro;
    repo.guardar(p, kAdmin);
    // The same line is put in a pending sale and in a confirmed one. The rename has to reach the
    // first and leave the second as it was sold.
    base->db()->ejecutar(
        "INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, fondo_inicial) VALUES "
        "('t',1,'abierto',0,'A',0);"
        "INSERT INTO ventas (id, folio, estado, turno_id, creada_ms, confirmada_ms, subtotal, total) VALUES "
        "('vp', NULL, 'pendiente', NULL, 0, NULL, 0, 0), ('vc', 1, 'confirmada', 't', 0, 1, 0, 0);"
        "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, precio_unitario, "
        "cantidad_milesimas, total_linea) VALUES ('i1','vp',0,'id-L1','L1','Leche','otra:1:Litro',1,1000,1),"
        "('i2','vc',0,'id-L1','L1','Leche','otra:1:Litro',1,1000,1)");
    // Hidden under its old code, so that the test can see whether the rename carries the mark over
    // to the new one.
    repo.mostrarUnidad(litro, false, kAdmin);
    const qint64 movs = contar("SELECT COUNT(*) FROM movimientos_stock");

    // The product holds 2500, two and a half litres, which a unit not sold in parts could not
    // express. The rename is refused and the product is named so that the user can correct it.
    esperaError([&] { repo.corregirUnidad(litro, "Litros", false, kAdmin); },
                "«Leche» tiene stock con decimales. Déjalo en un número entero antes de apagar «Se vende en "
                "partes».");
    esperaError([&] { repo.corregirUnidad(Unidad::kilo(), "Kilos", true, kAdmin); },
                "«Kilo» viene con la tarvo y no se puede cambiar.");
    esperaError([&] { repo.corregirUnidad(litro, "metros", true, kAdmin); },
                "La unidad «Metro» ya existe. Usa otro nombre.");
    esperaError([&] { repo.corregirUnidad(litro, "Litros", true, kCajero); },
                "Solo un administrador puede cambiar unidades.");
    // "litro" gets its capital and gives the code it already has. The unit must not be taken for a
    // duplicate of itself.
    EXPECT_EQ(repo.corregirUnidad(litro, "litro", true, kAdmin), litro); // same code: nothing changes

    const Unidad litros = repo.corregirUnidad(litro, "Litros", true, kAdmin);
    EXPECT_EQ(litros.codigo, "otra:1:Litros");
    EXPECT_EQ(repo.porId("id-L1")->unidad, litros);
    EXPECT_EQ(ultimosDatos()["producto"]["unidad"], "otra:1:Litros");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock"), movs); // stock unchanged: no movement
    // The pending sale will still be charged and needs a unit that exists, so its line changes.
    // The confirmed one keeps the text it was sold with.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM venta_items WHERE id = 'i1' AND unidad = 'otra:1:Litros'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM venta_items WHERE id = 'i2' AND unidad = 'otra:1:Litro'"), 1);
    EXPECT_EQ(repo.unidadesOcultas(), QSet<QString>{"otra:1:Litros"});
    EXPECT_EQ(base->leerConfig("unidades"), R"(["otra:1:Litros"])");
}

TEST_F(Productos, QuitarUnidad) {
    const Unidad caja = repo.crearUnidad("caja", false, kAdmin);
    Producto p = nuevo("C1", "Té");
    p.unidad = caja;
    repo.guardar(p, kAdmin);
    // Singular for one product, plural for two as in the check further down. The two messages are
    // separate sentences and both are fixed here.
    esperaError([&] { repo.quitarUnidad(caja, kAdmin); },
                "«Caja» la usa 1 producto. Cámbiales la unidad antes de quitarla.");
    repo.guardar(nuevo("C2", "Mate").copyWith({.unidad = caja}), kAdmin);
    esperaError([&] { repo.quitarUnidad(caja, kAdmin); },
                "«Caja» la usan 2 productos. Cámbiales la unidad antes de quitarla.");
    esperaError([&] { repo.quitarUnidad(Unidad::tarvo(), kAdmin); },
                "«Tarvo» viene con la tarvo y no se puede quitar.");
    // The unit is still in use at this point, yet the answer is about the role, so the permission
    // is checked before the products.
    esperaError([&] { repo.quitarUnidad(caja, kCajero); }, "Solo un administrador puede quitar unidades.");

    const Unidad bolsa = repo.crearUnidad("Bolsa", false, kAdmin);
    // Hidden before it is removed. The same name gives the same code again, so a mark left behind
    // by quitarUnidad would make the new unit start out hidden.
    repo.mostrarUnidad(bolsa, false, kAdmin);
    repo.quitarUnidad(bolsa, kAdmin);
    EXPECT_FALSE(repo.unidades().contains(bolsa));
    // Made again under the same name, it is visible in the pickers.
    repo.crearUnidad("bolsa", false, kAdmin);
    EXPECT_TRUE(repo.unidades(false).contains(bolsa));
}

TEST_F(Productos, OcultarYMostrarUnidades) {
    const QList<Unidad> todas = repo.unidades();
    // Hides the first three built-in units and leaves just "Kilo". Hiding that one as well would
    // leave the pickers empty, so it is refused.
    for (int i = 0; i < 3; ++i)
        repo.mostrarUnidad(todas[i], false, kAdmin);
    esperaError([&] { repo.mostrarUnidad(Unidad::kilo(), false, kAdmin); },
                "Deja al menos una unidad a la vista.");
    esperaError([&] { repo.mostrarUnidad(Unidad::kilo(), true, kCajero); },
                "Solo un administrador puede cambiar las unidades.");
    EXPECT_EQ(repo.unidades(false), QList<Unidad>{Unidad::kilo()});
    // The codes are stored sorted and not in the order they were hidden. Showing a unit and hiding
    // it again therefore ends in the same text, with no repeats.
    EXPECT_EQ(base->leerConfig("unidades_ocultas"), R"(["metro","tarvo","unidad"])");
    repo.mostrarUnidad(Unidad::tarvo(), true, kAdmin);
    repo.mostrarUnidad(Unidad::tarvo(), false, kAdmin);
    EXPECT_EQ(base->leerConfig("unidades_ocultas"), R"(["metro","tarvo","unidad"])");
}

TEST_F(Productos, UsarUnidadesDeUnRubro) {
    repo.crearUnidad("Bolsa", false, kAdmin);
    // An empty list changes nothing. Taken literally, it would hide every unit.
    repo.usarUnidades({}, kAdmin);
    EXPECT_FALSE(base->leerConfig("unidades_ocultas"));
    // "Unidad" exists and is used as it is, "Litro" is missing and gets created, and all the
    // others are hidden, including "Bolsa", which the user had made.
    repo.usarUnidades({{"Unidad", false}, {"Litro", true}}, kAdmin);
    EXPECT_EQ(base->leerConfig("unidades_ocultas"), R"(["kilo","metro","otra:0:Bolsa","tarvo"])");
    QStringList visibles;
    for (const Unidad& u : repo.unidades(false))
        visibles << u.codigo;
    EXPECT_EQ(visibles, (QStringList{"unidad", "otra:1:Litro"}));
}

// ---------------------------------------------------------------------------------------------------------
// Categories

TEST_F(Productos, CategoriasSinRepetidos) {
    repo.guardar(nuevo("A", "a"), kAdmin);
    repo.guardar(nuevo("B", "b"), kAdmin);
    // Inactive, so "Aseo" shows up in the full list of categories but not when just those with
    // active products are asked for.
    Producto c = nuevo("C", "c").copyWith({.categoria = QString("Aseo"), .activo = false});
    repo.guardar(c, kAdmin);
    // Runs of spaces inside the name are reduced to one, besides trimming the ends. With no
    // products it still belongs to the full list, which joins the created categories with those in
    // use.
    repo.crearCategoria("  Bebidas   frías ", kAdmin);
    EXPECT_EQ(repo.categorias(), (QStringList{"Aseo", "Bebidas frías", "General"}));
    EXPECT_EQ(repo.categorias(true), QStringList{"General"});
    esperaError([&] { repo.crearCategoria("bebidas FRIAS", kAdmin); },
                "La categoría «Bebidas frías» ya existe.");
    esperaError([&] { repo.crearCategoria("   ", kAdmin); }, "Escribe el nombre de la categoría.");
    esperaError([&] { repo.crearCategoria(QString(41, 'x'), kAdmin); },
                "El nombre es muy largo (máximo 40 letras).");
    esperaError([&] { repo.crearCategoria("Pan", kCajero); },
                "Solo un administrador puede crear categorías.");
    EXPECT_EQ(repo.categoriaExistente("aseo"), "Aseo");

    // Its one product is inactive but still counts: removing the category would leave that product
    // pointing to a name that is gone.
    esperaError([&] { repo.quitarCategoria("Aseo", kAdmin); },
                "«Aseo» tiene 1 producto. Cámbiales la categoría antes de quitarla.");
    esperaError([&] { repo.quitarCategoria("General", kAdmin); },
                "«General» tiene 2 productos. Cámbiales la categoría antes de quitarla.");
    esperaError([&] { repo.quitarCategoria("Aseo", kCajero); },
                "Solo un administrador puede quitar categorías.");
    repo.quitarCategoria("Bebidas frías", kAdmin);
    EXPECT_FALSE(repo.categorias().contains("Bebidas frías"));
}

// Categories are found by seeking from one name to the next in the index: a category whose first products in
// that order are inactive, one with only inactive products and names that differ only in case or accents must
// come out exactly as reading every product would give them.
TEST_F(Productos, CategoriasIgualesAlLeerCadaProducto) {
    struct Caso {
        const char* categoria;
        bool activo;
    };
    // "Bebidas" has two inactive products before its active one, so stopping at the first product
    // of each name would lose it. "Ñandú" and "Nandu" normalise alike but are kept apart, and just
    // the first has an active product.
    const Caso casos[] = {{"Aseo", false}, {"Bebidas", false}, {"Bebidas", false}, {"Bebidas", true},
                          {"bebidas", true}, {"Ñandú", true},  {"Nandu", false},   {"Zeta", false},
                          {"Álbum", true}};
    int i = 0;
    for (const Caso& c : casos) {
        const QString n = QString::number(i++);
        // Raw rows: the repository would fold names that differ only in case into the existing spelling.
        Sentencia ins(base->db(), "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, activo, "
                                  "creado_ms, actualizado_ms) VALUES (?, ?, ?, ?, 'unidad', 100, ?, 0, 0)");
        ins.args(n, "S" + n, "Producto " + n, QString::fromUtf8(c.categoria), c.activo ? 1 : 0);
        ins.paso();
    }
    // The reference answer: reads the names with a plain DISTINCT and orders them here. The second
    // sort is stable, so names with the same normalised form stay in byte order, "Bebidas" before
    // "bebidas".
    const auto distintas = [&](const char* sql) {
        QStringList r;
        Sentencia s(base->db(), sql);
        while (s.paso())
            r << s.texto(0);
        std::sort(r.begin(), r.end());  // byte order first, as the index gives them
        std::stable_sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
            return dinero::normalizarTexto(a) < dinero::normalizarTexto(b);
        });
        return r;
    };
    // Written out by hand as well, so the test does not rest on the reference query alone.
    EXPECT_EQ(repo.categorias(true), (QStringList{"Álbum", "Bebidas", "bebidas", "Ñandú"}));
    EXPECT_EQ(repo.categorias(true), distintas("SELECT DISTINCT categoria FROM productos WHERE activo = 1"));
    EXPECT_EQ(repo.categorias(false), distintas("SELECT DISTINCT categoria FROM productos"));
    EXPECT_EQ(repo.categorias(false).size(), 7);
}

TEST_F(Productos, RenombrarCategoria) {
    repo.guardar(nuevo("A", "a").copyWith({.categoria = QString("bebidas")}), kAdmin);
    repo.guardar(nuevo("B", "b").copyWith({.categoria = QString("bebidas")}), kAdmin);
    repo.crearCategoria("Aseo", kAdmin);
    const qint64 cola = filasCola();
    // Taking the name of another category is refused even in a different case, since it would
    // merge the two.
    esperaError([&] { repo.renombrarCategoria("bebidas", "ASEO", kAdmin); },
                "La categoría «Aseo» ya existe. Elige otro nombre.");
    esperaError([&] { repo.renombrarCategoria("bebidas", "X", kCajero); },
                "Solo un administrador puede cambiar categorías.");
    // The same name is not an error: no product changes, and the queue is as long as before.
    EXPECT_EQ(repo.renombrarCategoria("bebidas", "bebidas", kAdmin), 0);
    EXPECT_EQ(filasCola(), cola);

    // The new name differs from the old one in case alone. It must not be refused as already
    // existing, because the category it resembles is the one being renamed.
    EXPECT_EQ(repo.renombrarCategoria("bebidas", " Bebidas ", kAdmin), 2);
    EXPECT_EQ(repo.porId("id-A")->categoria, "Bebidas");
    // One queued change for each product moved, since each product is sent with its new category.
    EXPECT_EQ(filasCola(), cola + 2);
    EXPECT_EQ(ultimosDatos()["producto"]["categoria"], "Bebidas");
    EXPECT_EQ(repo.categorias(), (QStringList{"Aseo", "Bebidas"}));
    // The stored list has the new spelling in place of the old one, so "bebidas" does not come
    // back as a second category.
    EXPECT_EQ(base->leerConfig("categorias"), R"(["Aseo","Bebidas"])");
}

}  // namespace test_productos

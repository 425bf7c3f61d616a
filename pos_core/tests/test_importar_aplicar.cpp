/*
 * Tests that applying an analysed Excel import to a local database stores what the sheet says, or
 * leaves everything untouched when it fails. The usual path is to save products, build a sheet in
 * memory, analyse it against the current data, apply the result and then read back products, stock
 * movements and outbox rows. Analysis and writing are separate steps, so several tests change the
 * database between them to show that the write does not rely on stale findings. Stock is held in
 * thousandths while the sheet gives whole or decimal units, so a cell of 7 is stored as 7000. The
 * last group of checks goes through the Pos facade to watch the synchronisation callbacks, and
 * then compares each outbox payload with the stored product.
 */
#include "apoyo_xlsx.h"
#include "db/base_local.h"
#include "db/productos.h"
#include "esperar.h"
#include "excel/importar.h"
#include "pos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_importar_aplicar {

using xlsx::Celda;

namespace {

Celda T(const QString& t) { return Celda::deTexto(t); }
Celda I(qint64 v) { return Celda::deEntero(v); }

// Gives each test its own database file in a new temporary directory, plus an administrator and a
// cashier to act as. The helpers cover the two halves of an import, analizar and aplicar, and the
// reading of state before and after.
class Aplicar : public ::testing::Test {
protected:
    void SetUp() override {
        base = BaseLocal::abrir(dir.filePath(QStringLiteral("tarvo.db")));
        repo = std::make_unique<RepoProductos>(*base);
        admin = {QStringLiteral("u-admin"), QStringLiteral("Admin"), Rol::admin};
        cajero = {QStringLiteral("u-caja"), QStringLiteral("Caja"), Rol::cajero};
    }

    // Stores a product directly, without an import. The fixed price 500, minimum stock 2000 and
    // cost 300 are known values that tests later expect to find kept or replaced. The id is the
    // sku plus "-id", so rows are easy to tell from those an import creates. stock is in
    // thousandths: 1000 is one unit.
    Producto guardar(const QString& sku, const QString& nombre, qint64 stock, bool activo = true,
                     std::optional<QString> barras = std::nullopt) {
        Producto p;
        p.id = sku + QStringLiteral("-id");
        p.sku = sku;
        p.nombre = nombre;
        p.precio = 500;
        p.stockMilesimas = stock;
        p.stockMinimoMilesimas = 2000;
        p.costo = 300;
        p.codigoBarras = std::move(barras);
        p.activo = activo;
        return repo->guardar(p, admin);
    }

    // Writes the rows to a workbook and reads them back before analysing, so cells pass through
    // the real Excel reader. The first row must hold the column titles. The result reflects the
    // repository at this moment; anything saved afterwards is unknown to it.
    ResultadoImportacion analizar(const std::vector<xlsx::Fila>& filas) {
        return importar::analizarFilas(importar::leerFilasExcel(xlsx::escribir({{QStringLiteral("Hoja1"), {}, filas}})),
                                       *repo);
    }

    // Runs the asynchronous import to its end, and a failure inside it reaches the caller as an
    // exception. The fixed name lista.xlsx is what the tests look for in the origin of the stock
    // movements.
    importar::ResultadoAplicacion aplicar(const ResultadoImportacion& r, const Usuario& u,
                                          importar::Progreso progreso = {}) {
        return pruebas::esperar(importar::aplicarImportacionPorPartes(*base, *repo, r, u, QStringLiteral("lista.xlsx"),
                                                                      std::move(progreso)));
    }

    // Everything an import can touch, as text.
    QString foto() {
        // Two equal snapshots mean that no column of these four tables changed. The ORDER BY keeps
        // the text independent of the order in which SQLite returns rows, and NULL gets its own
        // mark so that it differs from an empty string.
        QString r;
        for (const char* sql : {"SELECT * FROM productos ORDER BY id", "SELECT * FROM movimientos_stock ORDER BY id",
                                "SELECT * FROM sync_outbox ORDER BY seq", "SELECT * FROM configuracion ORDER BY clave"}) {
            Sentencia s(base->db(), sql);
            while (s.paso()) {
                for (int c = 0; c < s.columnas(); ++c)
                    r += (s.esNulo(c) ? QStringLiteral("∅") : s.texto(c)) + QLatin1Char('|');
                r += QLatin1Char('\n');
            }
        }
        return r;
    }

    // Reads the first column of the first row without checking that there is one, so the query
    // must always return a row, as COUNT and MAX without grouping do.
    qint64 contar(const char* sql) {
        Sentencia s(base->db(), sql);
        s.paso();
        return s.entero(0);
    }

    // Declaration order matters because members are destroyed in reverse: the repository goes
    // before the database it was built on, and the directory is removed last, once the database
    // object is gone.
    QTemporaryDir dir;
    std::unique_ptr<BaseLocal> base;
    std::unique_ptr<RepoProductos> repo;
    Usuario admin, cajero;
};

// Rows placed under these titles must give their cells in this order: code, product, stock, price.
const xlsx::Fila kTitulos = {T(QStringLiteral("Código")), T(QStringLiteral("Producto")), T(QStringLiteral("Stock")),
                             T(QStringLiteral("Precio"))};

}  // namespace

TEST_F(Aplicar, CrearActualizarYReactivar) {
    // Saved as inactive and with a barcode, so the import has to reactivate it and the barcode
    // column missing from the sheet can be seen to keep 7805.
    guardar(QStringLiteral("V1"), QStringLiteral("Vela"), 1000, false, QStringLiteral("7805"));
    auto r = analizar({kTitulos,
                       {T(QStringLiteral("V1")), T(QStringLiteral("Vela grande")), I(7), I(990)},
                       {T(QStringLiteral("N1")), T(QStringLiteral("Nuevo")), I(4), I(100)}});
    ASSERT_TRUE(r.puedeAplicar());
    // Taken after the setup save, so the difference checked at the end covers the import alone:
    // one outbox row for each of its two products.
    const qint64 colaAntes = contar("SELECT COUNT(*) FROM sync_outbox");
    auto hecho = aplicar(r, admin);
    EXPECT_EQ(hecho.actualizados, 1);
    EXPECT_EQ(hecho.nuevos, 1);

    auto v = repo->porSku(QStringLiteral("V1"));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->activo);
    EXPECT_EQ(v->nombre, QStringLiteral("Vela grande"));
    EXPECT_EQ(v->precio, 990);
    EXPECT_EQ(v->stockMilesimas, 7000);
    EXPECT_EQ(v->stockMinimoMilesimas, 2000) << "kept";
    EXPECT_EQ(v->costo, 300) << "a row without purchase price keeps the stored one";
    EXPECT_EQ(v->codigoBarras, QStringLiteral("7805")) << "a row without barcode keeps the stored one";
    // Picks the newest movement of the product; rowid decides between movements created in the
    // same millisecond.
    Sentencia m(base->db(), "SELECT tipo, origen, delta_milesimas, usuario_id FROM movimientos_stock "
                            "WHERE producto_id = ? ORDER BY creado_ms DESC, rowid DESC LIMIT 1");
    m.args(v->id);
    ASSERT_TRUE(m.paso());
    EXPECT_EQ(m.texto(0), QStringLiteral("importacion"));
    EXPECT_EQ(m.texto(1), QStringLiteral("Importación Excel: lista.xlsx"));
    // The movement stores the difference, not the new level: 7 units are 7000, less the 1000
    // already there, gives 6000.
    EXPECT_EQ(m.entero(2), 6000);
    EXPECT_EQ(m.texto(3), QStringLiteral("u-admin"));

    auto n = repo->porSku(QStringLiteral("N1"));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->stockMilesimas, 4000);
    EXPECT_EQ(n->unidad, Unidad::unid());
    EXPECT_EQ(n->categoria, QStringLiteral("General"));
    EXPECT_EQ(n->costo, std::nullopt);
    EXPECT_EQ(n->id.size(), 36);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos_stock WHERE tipo = 'alta' AND origen = 'Importación Excel: lista.xlsx'"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM sync_outbox") - colaAntes, 2);
}

// What the preview accepts can be stored: a new unit whose code would not fit where products keep it (thirty
// flags are thirty letters but sixty code points) is refused on its own row with its sentence, and the other
// rows, a unit of 26 flags included, are stored with exactly what the file says.
TEST_F(Aplicar, UnaUnidadQueNoCabeSeRechazaEnSuFilaYLasDemasSeGuardan) {
    // Each flag is a pair of regional indicator code points, so n flags make 2n code points: 60
    // for the refused unit and 52 for the accepted one.
    const auto banderas = [](int n) {
        QString r;
        for (int i = 0; i < n; ++i)
            r += QString::fromUtf8("\U0001F1E8\U0001F1F1");
        return r;
    };
    const QString treinta = banderas(30), veintiseis = banderas(26);
    const xlsx::Fila titulos = {T(QStringLiteral("Código")), T(QStringLiteral("Producto")),
                                T(QStringLiteral("Unidad")), T(QStringLiteral("Precio"))};
    auto r = analizar({titulos,
                       {T(QStringLiteral("B1")), T(QStringLiteral("Banderín")), T(treinta), I(990)},
                       {T(QStringLiteral("B2")), T(QStringLiteral("Guirnalda")), T(veintiseis), I(1990)},
                       {T(QStringLiteral("P1")), T(QStringLiteral("Pan")), T(QStringLiteral("Bolsa")), I(500)}});
    // A refused row stays in the result with its errors, so indexes follow the sheet without its
    // title row: 0 is B1, 1 is B2 and 2 is P1.
    ASSERT_EQ(r.filas.size(), 3u);
    EXPECT_EQ(r.filas[0].errores,
              QStringList{QStringLiteral("Unidad «") + treinta +
                          QStringLiteral("» no se puede guardar: sus banderas o emoji con tono de piel ocupan más "
                                         "que una letra. Acórtala o usa menos emoji.")});
    EXPECT_TRUE(r.filas[1].errores.isEmpty());
    EXPECT_TRUE(r.filas[2].errores.isEmpty());
    ASSERT_TRUE(r.puedeAplicarBuenas());
    // soloBuenas drops B1, which leaves two rows to create.
    const auto hecho = aplicar(r.soloBuenas(), admin);
    EXPECT_EQ(hecho.nuevos, 2);
    EXPECT_EQ(repo->porSku(QStringLiteral("B2"))->unidad.nombre, veintiseis);
    // The code of a unit taken from the sheet contains its name, so a longer name also makes a
    // longer code.
    EXPECT_EQ(repo->porSku(QStringLiteral("P1"))->unidad.codigo, QStringLiteral("otra:0:Bolsa"));
    EXPECT_FALSE(repo->porSku(QStringLiteral("B1")));
}

TEST_F(Aplicar, SinColumnaStockSeConservaYLosNuevosQuedanEnCero) {
    guardar(QStringLiteral("S1"), QStringLiteral("Sal"), 3000);
    // With no code column, the existing product is found by its name. With no stock column, its
    // 3000 must survive instead of being reset to zero.
    auto r = analizar({{T(QStringLiteral("Producto")), T(QStringLiteral("Precio"))},
                       {T(QStringLiteral("Sal")), I(700)},
                       {T(QStringLiteral("Azúcar")), I(900)}});
    auto hecho = aplicar(r, admin);
    EXPECT_EQ(hecho.actualizados, 1);
    EXPECT_EQ(hecho.nuevos, 1);
    EXPECT_EQ(repo->porSku(QStringLiteral("S1"))->stockMilesimas, 3000);
    EXPECT_EQ(repo->porSku(QStringLiteral("S1"))->precio, 700);
    // The sheet gave no code for the new product, so the import generated P00001.
    EXPECT_EQ(repo->porSku(QStringLiteral("P00001"))->stockMilesimas, 0);
}

TEST_F(Aplicar, ElCodigoSeBuscaDeNuevoAlEscribir) {
    auto r = analizar({kTitulos, {T(QStringLiteral("X1")), T(QStringLiteral("Llegó después")), I(2), I(50)}});
    // Confirms that the analysis took the row for a new product; without that, the update expected
    // below would prove nothing.
    ASSERT_EQ(r.nuevos(), 1);
    // The same code appears between analysis and writing. Applying must find it and update that
    // product, which leaves one product in total and not a duplicate.
    guardar(QStringLiteral("X1"), QStringLiteral("Creado antes"), 0);
    auto hecho = aplicar(r, admin);
    EXPECT_EQ(hecho.actualizados, 1);
    EXPECT_EQ(hecho.nuevos, 0);
    EXPECT_EQ(repo->contar(), 1);
    EXPECT_EQ(repo->porSku(QStringLiteral("X1"))->nombre, QStringLiteral("Llegó después"));
}

TEST_F(Aplicar, RechazosAntesDeLeerNada) {
    // Both results are built here because the analysis reads the repository, and the database is
    // closed before the first one is applied.
    auto buena = analizar({kTitulos, {T(QStringLiteral("A")), T(QStringLiteral("Uno")), I(1), I(10)}});
    // The second row has price 0, which blocks the result as a whole, while soloBuenas still gives
    // the first row to apply.
    auto mala = analizar({kTitulos,
                          {T(QStringLiteral("A")), T(QStringLiteral("Uno")), I(1), I(10)},
                          {T(QStringLiteral("B")), T(QStringLiteral("Dos")), I(1), I(0)}});
    const QString antes = foto();
    try {
        aplicar(mala, admin);
        // Reached only if nothing was thrown; FAIL also returns from the test, so the later steps
        // do not run on a wrong state.
        FAIL();
    } catch (const ErrorPos& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("El archivo tiene errores. Corrígelos y vuelve a cargarlo."));
    }
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(aplicar(mala.soloBuenas(), admin).nuevos, 1);

    // The role comes first: with the database already closed, the cashier still gets the role's message.
    base->cerrar();
    try {
        aplicar(buena, cajero);
        FAIL();
    } catch (const ErrorPos& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("Solo un administrador puede importar productos."));
    }
}

// Row 200 of 500 cannot be saved (its barcode was taken after the analysis): none of the 500 rows stays,
// and neither do their movements and outbox rows.
TEST_F(Aplicar, UnaFallaEnLaFila200DejaTodoComoEstaba) {
    // An existing product is the first row of the sheet, so the rollback has to undo an update as
    // well as the 198 creations before the failing row.
    guardar(QStringLiteral("E1"), QStringLiteral("Existente"), 1000);
    std::vector<xlsx::Fila> filas{{T(QStringLiteral("Código")), T(QStringLiteral("Producto")), T(QStringLiteral("Stock")),
                                   T(QStringLiteral("Precio")), T(QStringLiteral("Código de barras"))}};
    filas.push_back({T(QStringLiteral("E1")), T(QStringLiteral("Existente cambiado")), I(9), I(10), T(QStringLiteral("B0"))});
    // Starting at 2 makes the numbers match the position in the sheet: row i has code Ci and
    // barcode Bi, so row 200 carries B200.
    for (int i = 2; i <= 500; ++i)
        filas.push_back({T(QStringLiteral("C%1").arg(i)), T(QStringLiteral("Producto %1").arg(i)), I(i), I(100 + i),
                         T(QStringLiteral("B%1").arg(i))});
    auto r = analizar(filas);
    ASSERT_TRUE(r.puedeAplicar());
    ASSERT_EQ(r.filas.size(), 500u);
    // Takes barcode B200 once the analysis has already accepted it, so the clash can only appear
    // while writing.
    guardar(QStringLiteral("OTRO"), QStringLiteral("Se quedó la barra"), 0, true, QStringLiteral("B200"));
    // The snapshot comes after OTRO is saved, since that product is part of the state that must
    // remain.
    const QString antes = foto();
    std::vector<std::pair<int, int>> avance;
    EXPECT_ANY_THROW(aplicar(r, admin, [&](int hechas, int total) { avance.push_back({hechas, total}); }));
    EXPECT_EQ(foto(), antes);
    // A transaction left open by the failure would catch the save at the end of this test.
    EXPECT_FALSE(base->enTransaccion());
    for (const auto& [hechas, total] : avance) {
        EXPECT_EQ(total, 500);
        // Row 200 is never stored, so no report may count 200 rows or more. The number of reports
        // is left open.
        EXPECT_LT(hechas, 200);
    }
    // The database is usable afterwards.
    EXPECT_EQ(guardar(QStringLiteral("D1"), QStringLiteral("Después"), 0).sku, QStringLiteral("D1"));
}

TEST_F(Aplicar, ProgresoCreceHastaElTotal) {
    std::vector<xlsx::Fila> filas{kTitulos};
    for (int i = 1; i <= 300; ++i)
        filas.push_back({T(QStringLiteral("C%1").arg(i)), T(QStringLiteral("Producto %1").arg(i)), I(1), I(100)});
    auto r = analizar(filas);
    std::vector<int> avance;
    auto hecho = aplicar(r, admin, [&](int hechas, int total) {
        EXPECT_EQ(total, 300);
        avance.push_back(hechas);
    });
    EXPECT_EQ(hecho.nuevos, 300);
    // Equal neighbours are allowed, and how often progress is reported is not fixed; the values
    // must just never go down.
    EXPECT_TRUE(std::is_sorted(avance.begin(), avance.end()));
    for (int h : avance) {
        EXPECT_GT(h, 0);
        EXPECT_LE(h, 300);
    }
    EXPECT_EQ(repo->contar(), 300);
}

// Through the facade, with the sync engine held still: stopped before the transaction, started again after
// a failure too; a refusal never touches it.
TEST(AplicarEnPos, PausaLaSincronizacionAlrededor) {
    QTemporaryDir dir;
    auto pos = Pos::abrir(dir.filePath(QStringLiteral("tarvo.db")));
    const Usuario admin{QStringLiteral("u-admin"), QStringLiteral("Admin"), Rol::admin};
    const Usuario cajero{QStringLiteral("u-caja"), QStringLiteral("Caja"), Rol::cajero};
    std::vector<std::string> eventos;
    // Both callbacks only record that they ran, with a different text if a transaction is open at
    // that moment. Comparing the list therefore checks the order and also that stopping comes
    // before the transaction begins and starting comes after it has ended.
    importar::PausaSync pausa{[&]() -> QCoro::Task<void> {
                                  eventos.push_back(pos->base().enTransaccion() ? "detener en transacción" : "detener");
                                  co_return;
                              },
                              [&] {
                                  eventos.push_back(pos->base().enTransaccion() ? "iniciar en transacción" : "iniciar");
                              }};
    auto leer = [&](std::vector<xlsx::Fila> filas) {
        return importar::analizarFilas(importar::leerFilasExcel(xlsx::escribir({{QStringLiteral("H"), {}, filas}})), *pos);
    };
    auto r = leer({kTitulos, {T(QStringLiteral("A")), T(QStringLiteral("Uno")), I(1), I(10)}});
    auto hecho = pruebas::esperar(
        importar::aplicarImportacionPorPartes(*pos, r, admin, QStringLiteral("a.xlsx"), {}, pausa));
    EXPECT_EQ(hecho.nuevos, 1);
    EXPECT_EQ(eventos, (std::vector<std::string>{"detener", "iniciar"}));

    eventos.clear();
    // The role is refused before the pause begins, so neither callback may run.
    EXPECT_THROW(pruebas::esperar(importar::aplicarImportacionPorPartes(*pos, r, cajero, QStringLiteral("a.xlsx"), {}, pausa)),
                 ErrorPos);
    EXPECT_TRUE(eventos.empty());

    // Fails while writing: the barcode was taken after the analysis.
    auto r2 = leer({{T(QStringLiteral("Código")), T(QStringLiteral("Producto")), T(QStringLiteral("Precio")),
                     T(QStringLiteral("Código de barras"))},
                    {T(QStringLiteral("B")), T(QStringLiteral("Dos")), I(10), T(QStringLiteral("999"))}});
    // This product must be saved after r2 is analysed; its barcode 999 then collides only when the
    // import writes row B.
    Producto otro;
    otro.id = QStringLiteral("otro");
    otro.sku = QStringLiteral("OTRO");
    otro.nombre = QStringLiteral("Otro");
    otro.precio = 5;
    otro.codigoBarras = QStringLiteral("999");
    pos->productos().guardar(otro, admin);
    EXPECT_ANY_THROW(pruebas::esperar(
        importar::aplicarImportacionPorPartes(*pos, r2, admin, QStringLiteral("b.xlsx"), {}, pausa)));
    // The list was cleared before the refused attempt and stayed empty, so these two events belong
    // to the failed import: synchronisation is started again even though the write threw.
    EXPECT_EQ(eventos, (std::vector<std::string>{"detener", "iniciar"}));
    EXPECT_FALSE(pos->productos().porSku(QStringLiteral("B")));
}

// Every outbox row of an import carries the product exactly as it was stored and the movement of its stock
// (none when the stock stays), for rows that create, update the price only, change the stock, and change the
// unit and category.
TEST_F(Aplicar, CadaSobreLlevaElProductoComoQuedoGuardado) {
    guardar(QStringLiteral("P1"), QStringLiteral("Precio solo"), 4000);
    guardar(QStringLiteral("S1"), QStringLiteral("Stock"), 1000, false, QStringLiteral("7801"));
    guardar(QStringLiteral("U1"), QStringLiteral("Unidad"), 2000);
    // Marks the end of what the setup saves queued, so only rows added by the import are read
    // below. COALESCE turns the NULL that MAX gives for an empty table into 0.
    const qint64 ultimaAntes = contar("SELECT COALESCE(MAX(seq), 0) FROM sync_outbox");
    // Empty cells leave category, unit and barcode without a value from the sheet. P1 repeats its
    // stock, 4 units against the stored 4000, so only its price changes. U1 uses 2.5 to show that
    // a decimal becomes 2500 thousandths.
    auto r = analizar({{T(QStringLiteral("Código")), T(QStringLiteral("Producto")), T(QStringLiteral("Categoría")),
                        T(QStringLiteral("Unidad")), T(QStringLiteral("Stock")), T(QStringLiteral("Precio")),
                        T(QStringLiteral("Código de barras"))},
                       {T(QStringLiteral("P1")), T(QStringLiteral("Precio solo")), {}, {}, I(4), I(650), {}},
                       {T(QStringLiteral("S1")), T(QStringLiteral("Stock nuevo")), {}, {}, I(9), I(500), {}},
                       {T(QStringLiteral("U1")), T(QStringLiteral("Unidad")), T(QStringLiteral("Granel")),
                        T(QStringLiteral("saco")), Celda::deReal(2.5), I(500), T(QStringLiteral("7809"))},
                       {T(QStringLiteral("N1")), T(QStringLiteral("Nuevo «ñ»")), {}, {}, I(3), I(100), {}}});
    ASSERT_TRUE(r.puedeAplicar()) << r.errores.join(' ').toStdString();
    aplicar(r, admin);

    struct Esperado {
        const char* sku;
        std::optional<std::pair<qint64, qint64>> movimiento;  // stock before and after
    };
    // Must follow the order of the sheet rows, because the loop below advances the outbox query
    // one row per entry.
    const Esperado esperados[] = {{"P1", std::nullopt}, {"S1", {{1000, 9000}}}, {"U1", {{2000, 2500}}}, {"N1", {{0, 3000}}}};
    Sentencia s(base->db(), "SELECT tipo, entidad_id, payload FROM sync_outbox WHERE seq > ? ORDER BY seq");
    s.args(ultimaAntes);
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.sku);
        ASSERT_TRUE(s.paso());
        const auto guardado = repo->porSku(QString::fromUtf8(e.sku));
        ASSERT_TRUE(guardado);
        EXPECT_EQ(s.texto(0), QStringLiteral("producto"));
        EXPECT_EQ(s.texto(1), guardado->id);
        const Json sobre = Json::parse(s.texto(2).toStdString());
        // Compares with the product read back from the database, so a payload built from the
        // sheet's values before they were normalised would not match.
        EXPECT_EQ(sobre["datos"]["producto"], guardado->aJson());
        const Json& m = sobre["datos"]["movimiento"];
        if (!e.movimiento) {
            EXPECT_TRUE(m.is_null());
            continue;
        }
        ASSERT_TRUE(m.is_object());
        EXPECT_EQ(m["stock_anterior_milesimas"], e.movimiento->first);
        EXPECT_EQ(m["stock_nuevo_milesimas"], e.movimiento->second);
    }
    // No fifth row: each product is queued once, even when several of its fields change.
    EXPECT_FALSE(s.paso());
    const auto u1 = repo->porSku(QStringLiteral("U1"));
    // The sheet says "saco" in lower case; the stored name has a capital.
    EXPECT_EQ(u1->unidad.nombre, QStringLiteral("Saco"));
    EXPECT_EQ(u1->categoria, QStringLiteral("Granel"));
    EXPECT_EQ(u1->codigoBarras, QStringLiteral("7809"));
    // S1 was saved as inactive, so being in the sheet reactivated it.
    EXPECT_TRUE(repo->porSku(QStringLiteral("S1"))->activo);
}

}  // namespace test_importar_aplicar

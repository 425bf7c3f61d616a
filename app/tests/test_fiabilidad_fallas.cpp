// Storage failures in the middle of the till's writes: every statement of an operation is made to fail in
// turn (full disk, I/O error, a busy file), and so is every write and sync under SQLite (a test storage layer:
// inside COMMIT and the journal's writes too). After each failure the file must hold exactly what it held
// before, pass SQLite's own checks, and the person at the till must read the plain sentence for that failure.
// Then the power goes at each write and sync of the same operations: the writes not yet synced are lost, and
// the file must open with the operation whole or absent, and whole when it had been reported done.
#include "../../pos_core/tests/apoyo_tienda.h"
#include "../../pos_core/tests/apoyo_fiabilidad.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "errores.h"
#include "esperar.h"
#include "excel/importar.h"
#include "pos.h"
#include "sync/cola.h"
#include "vfs_prueba.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace test_fiabilidad_fallas {

namespace {

// One kind of failure to inject: the SQLite code to raise, the layer that raises it, and the
// sentence the person at the till must then read. The last field has a default, so the rows that
// omit it leave EIO behind.
struct Falla {
    const char* nombre;
    int codigo;
    const char* frase;
    bool almacenamiento;  // in the storage layer (the n-th write or sync), not before the n-th statement
    int sistema = EIO;    // the system's error the storage layer leaves behind
};

const char* const kLleno = "No queda espacio en el disco del computador. Borra archivos que no uses.";
const char* const kNoGuardo =
    "El computador no dejó guardar los datos. Cierra la tarvo, vuelve a abrirla e inténtalo otra vez.";
// The position in this table is the name of the test case (0 to 4), so a row put in the middle
// renames those after it. A full disk and a write error appear twice because the two layers fail
// at different moments: before a statement runs, or while SQLite is writing the file.
const Falla kFallas[] = {
    {"disco lleno", SQLITE_FULL, kLleno, false},
    {"error de escritura", SQLITE_IOERR_WRITE, kNoGuardo, false},
    {"archivo ocupado", SQLITE_BUSY, "Otro programa está usando los datos de la tarvo. Vuelve a intentarlo.", false},
    {"disco lleno al escribir", SQLITE_FULL, kLleno, true},
    {"disco que falla", SQLITE_IOERR_WRITE, kNoGuardo, true},
};

// The storage layer of the running test, when its failures are injected there.
vfs_prueba::Vfs* g_vfs = nullptr;

// Arms the n-th failure point, counted from 1, in the layer the failure belongs to. For a storage
// failure g_vfs must already be set. The false asks for a plain failure; the power cut test passes
// true there.
void armar(int n, const Falla& f) {
    if (f.almacenamiento)
        g_vfs->fallarEn(n, f.codigo, false, f.sistema);
    else
        sqlite::fallarPaso(n, f.codigo);
}
// Zero disarms. This has to run before the checks, because they run statements of their own on the
// same database and could trip a failure that is still armed.
void desarmar(const Falla& f) {
    if (f.almacenamiento)
        g_vfs->fallarEn(0, 0);
    else
        sqlite::fallarPaso(0, 0);
}
// Whether the armed failure fired (checked before disarming).
bool disparada(int n, const Falla& f) { return f.almacenamiento ? g_vfs->fallo() : sqlite::pasosContados() >= n; }

// A shop on a real file (WAL journal, as at the counter) with an open shift and two products.
struct TiendaArchivo : tienda::Tienda {
    QTemporaryDir dir;
    // The repositories are built over the base, which is a member of the parent struct, so they
    // are destroyed before it.
    std::unique_ptr<RepoVentas> ventas;
    std::unique_ptr<RepoTurnos> turnos;
    std::unique_ptr<RepoProductos> productos;
    std::unique_ptr<ColaSync> cola;
    Producto arroz, queso;

    TiendaArchivo() {
        base = BaseLocal::abrir(dir.filePath(QStringLiteral("tarvo.db")));
        ventas = std::make_unique<RepoVentas>(*base);
        turnos = std::make_unique<RepoTurnos>(*base);
        productos = std::make_unique<RepoProductos>(*base);
        cola = std::make_unique<ColaSync>(*base);
        // Quantities are in thousandths: 20000 is 20 units of rice, and 5000 is 5 kilos of cheese.
        // These two products are put in without a row in the sync queue, which the queue counts
        // further down rely on.
        arroz = producto(QStringLiteral("A1"), QStringLiteral("Arroz"), 1290, 20000);
        queso = producto(QStringLiteral("Q1"), QStringLiteral("Queso"), 8990, 5000, Unidad::kilo());
        // The shift opening does leave a row in the sync queue, and it is still there when the
        // batch test counts what is pending.
        turnos->abrir(20000, admin);
    }

    // Two units of rice (2 × 1290 = 2580) and 0.75 kilos of cheese (0.75 × 8990 = 6742.5), so the
    // 50000 in cash used by the tests covers it. Confirming it takes the rice from 20000 to 18000.
    Carrito carro() const {
        Carrito c;
        c.agregar(arroz, 2000);
        c.agregar(queso, 750);
        return c;
    }
};

// Runs `op` once for every failure point n = 1, 2, ... until it gets through. Returns the points tried.
int recorrer(const char* operacion, BaseLocal& base, const Falla& f, const std::function<void()>& op) {
    // The database is not rebuilt between attempts: each one starts from what the failed one left,
    // which the checks require to be identical to the state before it. The operation therefore
    // takes effect exactly once, on the attempt that gets through, and the callers can expect
    // results such as folio 1. The upper limit only stops an operation that would fail forever.
    for (int n = 1; n < 100000; ++n) {
        // Taken before arming, so that the statements of the dump itself are not counted as
        // failure points.
        const QString antes = fiabilidad::volcado(base.db());
        armar(n, f);
        try {
            op();
        } catch (const std::exception& e) {
            // Disarmed first, so the dump and the integrity checks below read the file without
            // interference.
            desarmar(f);
            EXPECT_EQ(errores::explicarError(e), QString::fromUtf8(f.frase)) << operacion << ", " << f.nombre << ", paso " << n;
            // A transaction left open would make the next attempt run inside it, and the dump
            // alone would not show that.
            EXPECT_FALSE(base.enTransaccion()) << operacion << ", paso " << n;
            EXPECT_EQ(fiabilidad::volcado(base.db()), antes) << operacion << ", " << f.nombre << ", paso " << n;
            EXPECT_EQ(fiabilidad::integridad(base.db()), QStringLiteral("ok")) << operacion << ", paso " << n;
            EXPECT_EQ(fiabilidad::clavesRotas(base.db()), 0) << operacion << ", paso " << n;
            // Stops at the first broken point, as later attempts would start from a file already
            // altered. It looks at the whole test, so an expectation that failed earlier also ends
            // the walk at its first failure.
            if (::testing::Test::HasFailure())
                return n;
            continue;
        }
        // It went through: the injected failure must not have fired and been swallowed on the way.
        const bool perdida = disparada(n, f);
        // Comes after reading whether the failure fired, because disarming resets what that answer
        // is read from.
        desarmar(f);
        EXPECT_FALSE(perdida) << operacion << ": una falla en el paso " << n << " se perdió sin avisar";
        EXPECT_EQ(fiabilidad::integridad(base.db()), QStringLiteral("ok"));
        EXPECT_EQ(fiabilidad::clavesRotas(base.db()), 0);
        std::printf("[fiabilidad] %-31s %-18s %3d puntos de falla, todos sin rastro\n", operacion, f.nombre, n - 1);
        // The last attempt met no failure, so it is not counted: an operation with 12 failure
        // points gets through at n = 13 and returns 12.
        return n - 1;
    }
    ADD_FAILURE() << operacion << " no termina";
    return 0;
}

class FallasDeDisco : public ::testing::TestWithParam<Falla> {};

// Takes eight operations through every failure point of one kind. The storage layer, when used, is
// created before any database is opened and declared outside the blocks, so it outlives the shops
// that write through it.
TEST_P(FallasDeDisco, CadaPasoQueFallaNoDejaRastro) {
    const Falla& f = GetParam();
    std::optional<vfs_prueba::Vfs> vfs;
    if (f.almacenamiento)
        g_vfs = &vfs.emplace();
    int total = 0;
    {
        TiendaArchivo t;
        Carrito c = t.carro();
        t.ventas->guardarPendiente(c, t.cajero);  // the confirmation also drops this parked sale
        Venta v;
        // v is assigned only when the confirmation returns, so it holds the sale of the attempt
        // that got through. Folio 1 and a single queued sale then show that the failed attempts
        // used up no number and queued nothing.
        total += recorrer("RepoVentas::confirmar", *t.base, f,
                          [&] { v = t.ventas->confirmar(c, MedioPago::efectivo, 50000, true, t.cajero); });
        EXPECT_EQ(v.folio, 1);
        EXPECT_EQ(t.stock(t.arroz), 18000);
        EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE estado = 'pendiente'")), 0);
        EXPECT_EQ(t.datos(QStringLiteral("venta")).size(), 1);

        total += recorrer("RepoVentas::eliminar", *t.base, f, [&] { t.ventas->eliminar(v.id, t.admin); });
        EXPECT_EQ(t.stock(t.arroz), 20000);
        EXPECT_EQ(t.ventas->ultimoFolio(), 1);  // the folio stays burnt

        // Run without failures armed: it only gives the shift a card sale to close over, the
        // earlier sale having been deleted.
        t.ventas->confirmar(t.carro(), MedioPago::tarjeta, std::nullopt, false, t.cajero);
        Turno cerrado;
        total += recorrer("RepoTurnos::cerrar", *t.base, f, [&] { cerrado = t.turnos->cerrar(20000, t.admin); });
        EXPECT_EQ(cerrado.estado, EstadoTurno::cerrado);
        EXPECT_FALSE(t.turnos->abierto());
    }
    {
        TiendaArchivo t;
        Producto nuevo;
        nuevo.id = QStringLiteral("id-leche");
        nuevo.sku = QStringLiteral("L1");
        nuevo.nombre = QStringLiteral("Leche entera");
        nuevo.categoria = QStringLiteral("Lácteos");
        nuevo.precio = 1100;
        nuevo.stockMilesimas = 12000;
        total += recorrer("RepoProductos::guardar (alta)", *t.base, f, [&] { t.productos->guardar(nuevo, t.admin); });
        // Changes price and stock together, so a failure between the writes of one and the other
        // would show up as a difference in the dump.
        Producto cambio = t.arroz.copyWith({.precio = 1350, .stockMilesimas = 7000});
        total += recorrer("RepoProductos::guardar (stock)", *t.base, f, [&] { t.productos->guardar(cambio, t.admin); });
        EXPECT_EQ(t.stock(t.arroz), 7000);
        EXPECT_EQ(t.datos(QStringLiteral("producto")).size(), 2);

        // A batch's outcomes are recorded together: one sent, one without connection, one refused.
        const qint64 seqLeche = t.contar(QStringLiteral("SELECT MIN(seq) FROM sync_outbox WHERE tipo = 'producto'"));
        // The lowest and highest numbers identify the two rows because exactly two products were
        // queued, milk first and rice second; the count just above makes sure of it.
        const qint64 seqArroz = t.contar(QStringLiteral("SELECT MAX(seq) FROM sync_outbox WHERE tipo = 'producto'"));
        t.ventas->confirmar(t.carro(), MedioPago::efectivo, 50000, true, t.cajero);
        const qint64 seqVenta = t.contar(QStringLiteral("SELECT seq FROM sync_outbox WHERE tipo = 'venta'"));
        total += recorrer("ColaSync (resultado de lote)", *t.base, f, [&] {
            // The transaction is what makes the three outcomes one operation. Without it, a
            // failure at the second mark would leave the first one recorded, and the dump would no
            // longer match.
            t.base->transaccion([&] {
                t.cola->marcarEnviada(seqLeche);
                t.cola->marcarFallo(seqArroz, QStringLiteral("Sin conexión: tiempo agotado"), false);
                t.cola->marcarFallo(seqVenta, QStringLiteral("folio repetido"), true);
            });
        });
        // Four rows were queued: shift opening, milk, rice and sale. The milk was sent, which
        // leaves three; the rice and the sale each carry one attempt, whether the failure can be
        // retried or not.
        EXPECT_EQ(t.cola->pendientes(), 3);  // the shift opening was never sent
        EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM sync_outbox WHERE intentos = 1")), 2);

        // A spreadsheet import is written in one long transaction: every row or none.
        using xlsx::Celda;
        // Built and analysed once, outside the walk, so failures hit only the applying. The sheet
        // has one row for a product that exists (A1) and one for a new one (N1), to cover both an
        // update and an insert.
        const ResultadoImportacion analisis = importar::analizarFilas(
            importar::leerFilasExcel(xlsx::escribir(
                {{QStringLiteral("Productos"),
                  {},
                  {{Celda::deTexto(QStringLiteral("Código")), Celda::deTexto(QStringLiteral("Producto")),
                    Celda::deTexto(QStringLiteral("Stock")), Celda::deTexto(QStringLiteral("Precio"))},
                   {Celda::deTexto(QStringLiteral("A1")), Celda::deTexto(QStringLiteral("Arroz grado 1")),
                    Celda::deEntero(40), Celda::deEntero(1390)},
                   {Celda::deTexto(QStringLiteral("N1")), Celda::deTexto(QStringLiteral("Nuevo")), Celda::deEntero(3),
                    Celda::deEntero(500)}}}})),
            *t.productos);
        ASSERT_TRUE(analisis.puedeAplicar());
        // The import runs in parts that have to be waited for, and its error must come out of the
        // wait for the walk to see the failure. The sheet's stock of 40 ends up as 40000
        // thousandths.
        total += recorrer("importar::aplicarImportacion", *t.base, f, [&] {
            pruebas::esperar(importar::aplicarImportacionPorPartes(*t.base, *t.productos, analisis, t.admin,
                                                                   QStringLiteral("lista.xlsx")));
        });
        EXPECT_EQ(t.stock(t.arroz), 40000);
        EXPECT_TRUE(t.productos->porSku(QStringLiteral("N1")).has_value());
    }
    {
        // A restored copy made ready for this computer: all of it in one transaction, or nothing.
        QTemporaryDir dir;
        auto pos = Pos::abrir(dir.filePath(QStringLiteral("copia.db")));
        RelojFijo reloj{tienda::kAhora};
        const Usuario admin{QStringLiteral("u-admin"), QStringLiteral("Ana"), Rol::admin};
        // Rows for the preparation to work over; with an empty copy a failure halfway could leave
        // nothing to notice.
        for (int i = 1; i <= 3; ++i) {
            Producto p;
            p.id = QStringLiteral("id-%1").arg(i);
            p.sku = QStringLiteral("P%1").arg(i);
            p.nombre = QStringLiteral("Producto %1").arg(i);
            p.precio = 1000 * i;
            pos->productos().guardar(p, admin);
        }
        Cliente c;
        c.id = QStringLiteral("c-1");
        c.nombre = QStringLiteral("José Núñez");
        pos->clientes().guardar(c, admin);
        // An identity from another computer, which the preparation must replace; the check after
        // the walk compares against this value.
        pos->base().guardarConfig(QStringLiteral("tarvo_id"), QStringLiteral("otro-equipo"));
        const std::map<QString, std::optional<QString>> ajustes{
            {QStringLiteral("supabase_url"), QStringLiteral("https://tienda.supabase.co")},
            {QStringLiteral("supabase_sesion"), std::nullopt}};
        // 57 is the last folio the copy must continue from, though it holds no sales of its own.
        total += recorrer("Pos::alistarRecuperada", pos->base(), f, [&] { pos->alistarRecuperada(ajustes, 57); });
        EXPECT_EQ(pos->ventas().ultimoFolio(), 57);
        EXPECT_FALSE(pos->base().leerConfig(QStringLiteral("tarvo_id")) == QStringLiteral("otro-equipo"));
    }
    // The "vfs_" part keeps the keys apart: a full disk has the same code and system error in both
    // layers, and without it the second figure would have the key of the first. The 8 in the text
    // is written by hand and must follow the number of operations walked above.
    fiabilidad::anotarCifra(QStringLiteral("fallas_%1%2_%3").arg(f.almacenamiento ? "vfs_" : "").arg(f.codigo).arg(f.sistema),
                            QStringLiteral("%1: %2 puntos de falla probados en 8 operaciones (%3), ninguno dejó rastro")
                                .arg(QString::fromUtf8(f.nombre))
                                .arg(total)
                                .arg(f.almacenamiento ? QStringLiteral("cada escritura y sincronización del disco")
                                                      : QStringLiteral("cada sentencia")))
                            ;
    g_vfs = nullptr;
    // Guards against an injection that never fires: every operation would then get through at n =
    // 1, the total would be 0, and the rest of the test would pass without having tried anything.
    EXPECT_GT(total, 40);
}

INSTANTIATE_TEST_SUITE_P(Codigos, FallasDeDisco, ::testing::ValuesIn(kFallas),
                         [](const auto& i) { return std::to_string(i.index); });

// ---- power cuts -------------------------------------------------------------------------------------------

// What must hold of any till file after a cut, whatever operation was running.
void exigirEntera(BaseLocal& b, const std::string& donde) {
    EXPECT_EQ(fiabilidad::integridad(b.db()), QStringLiteral("ok")) << donde;
    EXPECT_EQ(fiabilidad::clavesRotas(b.db()), 0) << donde;
    // Each query counts the rows that break a rule, so the right answer is always 0. A confirmed
    // sale needs exactly one row in the queue, so a duplicate counts as a fault as much as a
    // missing one. The condition on creado_ms leaves out the shop's initial products, which are
    // put in without being queued.
    const struct {
        const char* que;
        const char* sql;
    } sinFaltas[] = {
        {"venta sin líneas", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' "
                             "AND NOT EXISTS (SELECT 1 FROM venta_items i WHERE i.venta_id = v.id)"},
        {"venta sin pago", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' "
                           "AND NOT EXISTS (SELECT 1 FROM pagos p WHERE p.venta_id = v.id)"},
        {"venta sin una fila de envío", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' AND (SELECT COUNT(*) "
                                        "FROM sync_outbox o WHERE o.tipo = 'venta' AND o.entidad_id = v.id) <> 1"},
        {"producto sin fila de envío", "SELECT COUNT(*) FROM productos p WHERE NOT EXISTS (SELECT 1 FROM sync_outbox o "
                                       "WHERE o.tipo = 'producto' AND o.entidad_id = p.id) AND p.creado_ms > 0"},
    };
    for (const auto& c : sinFaltas) {
        Sentencia q(b.db(), c.sql);
        q.paso();
        EXPECT_EQ(q.entero(0), 0) << c.que << ", " << donde;
    }
}

// One step is enough: a COUNT without GROUP BY returns exactly one row, even over an empty table.
qint64 contarEn(BaseLocal& b, const char* sql) {
    Sentencia q(b.db(), sql);
    q.paso();
    return q.entero(0);
}

// The first function runs before the cut is armed and sets up what the operation needs; only the
// second one is cut. Both receive a new shop for each point.
struct OperacionCortada {
    const char* nombre;
    std::function<void(TiendaArchivo&)> preparar;
    std::function<void(TiendaArchivo&)> hacer;
    const char* hecha;  // a count that is 1 once the operation is in the file, 0 before
};

// For each operation, cuts the power at its first write or sync, then at the second, and so on,
// reopening the file each time. An operation that returned must be there; one that threw may be
// there whole, or be absent with the file as it was.
TEST(Apagones, LoCortadoQuedaEnteroOAusenteYLoConfirmadoQueda) {
    vfs_prueba::Vfs vfs;
    g_vfs = &vfs;
    using xlsx::Celda;
    const OperacionCortada ops[] = {
        {"RepoVentas::confirmar", [](TiendaArchivo& t) { t.ventas->guardarPendiente(t.carro(), t.cajero); },
         [](TiendaArchivo& t) { t.ventas->confirmar(t.carro(), MedioPago::efectivo, 50000, true, t.cajero); },
         "SELECT COUNT(*) FROM ventas WHERE estado = 'confirmada'"},
        {"RepoVentas::eliminar", [](TiendaArchivo& t) { t.ventas->confirmar(t.carro(), MedioPago::tarjeta, std::nullopt, false, t.cajero); },
         [](TiendaArchivo& t) {
             // The preparation left a single sale, so the first row is the one to delete. The
             // statement is reset before deleting so that no read stays open during the write.
             // Deletion removes the row, which is why the count for this operation is 1 when the
             // table is empty.
             Sentencia s(t.base->db(), "SELECT id FROM ventas");
             s.paso();
             const QString id = s.texto(0);
             s.reiniciar();
             t.ventas->eliminar(id, t.admin);
         },
         "SELECT COUNT(*) = 0 FROM ventas"},
        {"RepoTurnos::cerrar", [](TiendaArchivo&) {}, [](TiendaArchivo& t) { t.turnos->cerrar(20000, t.admin); },
         "SELECT COUNT(*) FROM turnos WHERE estado = 'cerrado'"},
        {"RepoProductos::guardar (alta)", [](TiendaArchivo&) {},
         [](TiendaArchivo& t) {
             Producto p;
             p.id = QStringLiteral("id-leche");
             p.sku = QStringLiteral("L1");
             p.nombre = QStringLiteral("Leche");
             p.precio = 1100;
             p.stockMilesimas = 12000;
             t.productos->guardar(p, t.admin);
         },
         "SELECT COUNT(*) FROM productos WHERE sku = 'L1'"},
        {"importar::aplicarImportacion", [](TiendaArchivo&) {},
         [](TiendaArchivo& t) {
             const ResultadoImportacion analisis = importar::analizarFilas(
                 importar::leerFilasExcel(xlsx::escribir(
                     {{QStringLiteral("Productos"),
                       {},
                       {{Celda::deTexto(QStringLiteral("Código")), Celda::deTexto(QStringLiteral("Producto")),
                         Celda::deTexto(QStringLiteral("Stock")), Celda::deTexto(QStringLiteral("Precio"))},
                        {Celda::deTexto(QStringLiteral("A1")), Celda::deTexto(QStringLiteral("Arroz grado 1")),
                         Celda::deEntero(40), Celda::deEntero(1390)},
                        {Celda::deTexto(QStringLiteral("N1")), Celda::deTexto(QStringLiteral("Nuevo")),
                         Celda::deEntero(3), Celda::deEntero(500)}}}})),
                 *t.productos);
             pruebas::esperar(importar::aplicarImportacionPorPartes(*t.base, *t.productos, analisis, t.admin,
                                                                    QStringLiteral("lista.xlsx")));
         },
         "SELECT COUNT(*) FROM productos WHERE sku = 'N1' AND (SELECT precio FROM productos WHERE sku = 'A1') = 1390"},
    };
    int cortes = 0;
    for (const OperacionCortada& op : ops) {
        // Unlike the walk with plain failures, every point gets a new shop, since a cut may
        // legitimately leave the operation done and the next attempt would not start from the same
        // state.
        for (int n = 1; n < 10000; ++n) {
            const std::string donde = std::string(op.nombre) + ", corte en la escritura o sincronización " + std::to_string(n);
            TiendaArchivo t;
            op.preparar(t);
            const QString ruta = t.base->ruta();
            const QString antes = fiabilidad::volcado(t.base->db());
            // Armed after the preparation and the dump, so point 1 is the first write or sync of
            // the operation itself.
            vfs.fallarEn(n, SQLITE_IOERR, true);
            bool terminada = true;
            try {
                op.hacer(t);
            } catch (const std::exception&) {
                terminada = false;
            }
            // Read before the power is cut by hand and the layer restored, so it speaks only of
            // the point armed above.
            const bool alcanzada = vfs.fallo();
            EXPECT_TRUE(terminada || alcanzada) << donde << ": falló sin corte";
            // A finished operation: the power goes right after it was reported done.
            if (!vfs.sinLuz())
                vfs.cortarLuz();
            // Closed while the power is still off, so nothing SQLite writes on closing, such as
            // moving the WAL into the main file, can save what was lost. Only then is the layer
            // restored, for the file to be opened as after a restart.
            t.base->cerrar();
            vfs.restablecer();
            auto b = BaseLocal::abrir(ruta);
            exigirEntera(*b, donde);
            if (terminada) {
                EXPECT_EQ(contarEn(*b, op.hecha), 1) << donde << ": se dio por hecha y no quedó";
            } else if (contarEn(*b, op.hecha) == 0) {
                // When the operation threw but its count is 1, the commit reached the disk before
                // the error came back; that is accepted. With a count of 0 the whole dump must
                // match, which catches partial writes the count does not see, such as an import
                // that changed only one of its two products.
                EXPECT_EQ(fiabilidad::volcado(b->db()), antes) << donde << ": quedó a medias";
            }
            b->cerrar();
            if (::testing::Test::HasFailure())
                return;
            // Counted after the checks, and the loop ends only afterwards, so the last round, with
            // the cut coming after the operation finished, is also verified and included.
            ++cortes;
            if (!alcanzada)
                break;  // the whole operation ran before the n-th write: every point was tried
        }
    }
    g_vfs = nullptr;
    fiabilidad::anotarCifra(QStringLiteral("apagones"),
                            QStringLiteral("cortes de luz (escrituras sin sincronizar perdidas): %1 en 5 operaciones, "
                                           "cada una entera o ausente, lo confirmado siempre quedó")
                                .arg(cortes));
}

}  // namespace

}  // namespace test_fiabilidad_fallas

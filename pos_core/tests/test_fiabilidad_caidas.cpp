// The till is switched off in the middle of its work: a child process runs every kind of write on a file in a
// loop (sales, parked sales, deletions, product saves, shift closings, customers, spreadsheet imports) and is
// killed with SIGKILL at random moments, some while it opens the file. After every kill the file must open,
// pass SQLite's check and hold only whole operations: folios without gaps (a deleted sale's folio stays used),
// every sale with its lines, payment, stock movements and one outbox row, each product's stock equal to the
// sum of its movements, and everything the child reported done.
#include "esperar.h"
#include "apoyo_fiabilidad.h"
#include "apoyo_reloj.h"
#include "carrito.h"
#include "db/base_local.h"
#include "db/clientes.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "excel/importar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>

namespace test_fiabilidad_caidas {

namespace {

// The parent passes the database path to the child in this environment variable. In an ordinary
// run it is unset, which is how ProcesoHijo knows that it must skip.
const char* const kVariableHijo = "TARVO_CAIDAS_BASE";
const Usuario kAdmin{QStringLiteral("u-admin"), QStringLiteral("Ana"), Rol::admin};
const Usuario kCajero{QStringLiteral("u-caja"), QStringLiteral("Carlos"), Rol::cajero};

// Reads the first column of the first row, with NULL taken as 0. That matters for MAX(folio),
// which is NULL while there are no confirmed sales.
qint64 uno(BaseLocal& b, const char* sql) {
    Sentencia s(b.db(), sql);
    s.paso();
    return s.esNulo(0) ? 0 : s.entero(0);
}

// Runs once, before the first child. The products go through the repository and not through plain
// SQL because revisar demands an outbox row for each product and a stock equal to the sum of its
// movements, from the very first round.
void prepararTienda(const QString& ruta) {
    auto base = BaseLocal::abrir(ruta);
    RepoProductos productos(*base);
    const struct {
        const char* sku;
        const char* nombre;
        qint64 precio;
        // In thousandths: 500000 is 500 units of rice, 80000 is 80 kilos of cheese.
        qint64 stock;
        Unidad unidad;
    } datos[] = {
        {"A1", "Arroz", 1290, 500000, Unidad::unid()}, {"Q1", "Queso", 8990, 80000, Unidad::kilo()},
        {"L1", "Leche", 1100, 300000, Unidad::unid()}, {"P1", "Pan", 2200, 90000, Unidad::kilo()},
        {"B1", "Bebida", 1800, 0, Unidad::unid()},  // sold below zero, which a sale may do
    };
    for (const auto& d : datos) {
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = QString::fromUtf8(d.sku);
        p.nombre = QString::fromUtf8(d.nombre);
        p.precio = d.precio;
        p.stockMilesimas = d.stock;
        p.unidad = d.unidad;
        productos.guardar(p, kAdmin);
    }
    RepoTurnos(*base).abrir(50000, kAdmin);
}

// Everything a kill must never break. Returns the number of confirmed sales.
qint64 revisar(const QString& ruta, int ronda) {
    // This is the first opening after the kill, so SQLite has to recover here whatever the child
    // left half written. An opening that fails is therefore a failure of the test too.
    auto base = BaseLocal::abrir(ruta);
    EXPECT_EQ(fiabilidad::integridad(base->db()), QStringLiteral("ok")) << "ronda " << ronda;
    EXPECT_EQ(fiabilidad::clavesRotas(base->db()), 0) << "ronda " << ronda;

    // Deleted sales: their folio stays used, their outbox keeps the sale and the deletion.
    base->db()->ejecutar("CREATE TEMP TABLE eliminadas AS SELECT DISTINCT entidad_id AS id FROM sync_outbox "
                         "WHERE tipo = 'venta' AND json_extract(payload, '$.datos.eliminada') = 1");
    // Read together with the two figures below: confirmed sales, deleted sales and the last folio
    // handed out have to add up.
    const qint64 ventas = uno(*base, "SELECT COUNT(*) FROM ventas WHERE estado = 'confirmada'");
    const qint64 eliminadas = uno(*base, "SELECT COUNT(*) FROM eliminadas");
    const qint64 ultimo = base->leerConfig(QStringLiteral("ultimo_folio")).value_or(QStringLiteral("0")).toLongLong();
    // Fewer distinct folios than sales would mean that two sales share a number.
    EXPECT_EQ(uno(*base, "SELECT COUNT(DISTINCT folio) FROM ventas WHERE estado = 'confirmada'"), ventas);
    EXPECT_LE(uno(*base, "SELECT MAX(folio) FROM ventas WHERE estado = 'confirmada'"), ultimo) << "ronda " << ronda;
    // With a last folio of 12 and 2 deleted sales there must be 10 confirmed ones. A folio used up
    // by a sale that was never stored would leave the sum short.
    EXPECT_EQ(ventas + eliminadas, ultimo) << "folios con huecos, ronda " << ronda;

    // Each query counts the rows that break one rule, so the right answer is 0 and a new rule is
    // just a new entry. Stock movements and outbox rows outlive a deleted sale, which is why those
    // checks leave out the ids in eliminadas. The query on open shifts gives 1 only when there are
    // two or more: having none is allowed, because a kill can fall between closing one shift and
    // opening the next.
    const struct {
        const char* que;
        const char* sql;
    } sinFaltas[] = {
        {"venta sin líneas", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' "
                             "AND NOT EXISTS (SELECT 1 FROM venta_items i WHERE i.venta_id = v.id)"},
        {"venta sin pago", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' "
                           "AND NOT EXISTS (SELECT 1 FROM pagos p WHERE p.venta_id = v.id)"},
        {"línea sin movimiento", "SELECT COUNT(*) FROM venta_items i JOIN ventas v ON v.id = i.venta_id "
                                 "WHERE v.estado = 'confirmada' AND NOT EXISTS (SELECT 1 FROM movimientos_stock m WHERE m.tipo = 'venta' AND m.referencia_id = i.venta_id AND m.producto_id = i.producto_id)"},
        {"movimiento sin venta", "SELECT COUNT(*) FROM movimientos_stock m WHERE m.tipo = 'venta' AND NOT EXISTS "
                                 "(SELECT 1 FROM ventas v WHERE v.id = m.referencia_id) AND m.referencia_id NOT IN "
                                 "(SELECT id FROM eliminadas)"},
        {"venta eliminada sin su devolución de stock",
         "SELECT COUNT(*) FROM eliminadas e WHERE (SELECT COUNT(*) FROM movimientos_stock m WHERE m.tipo = 'venta' AND "
         "m.referencia_id = e.id) <> (SELECT COUNT(*) FROM movimientos_stock m WHERE m.tipo = 'ajuste' AND "
         "m.referencia_id = e.id)"},
        {"venta eliminada que sigue", "SELECT COUNT(*) FROM ventas v JOIN eliminadas e ON e.id = v.id"},
        {"venta sin una fila de envío", "SELECT COUNT(*) FROM ventas v WHERE estado = 'confirmada' AND (SELECT COUNT(*) "
                                        "FROM sync_outbox o WHERE o.tipo = 'venta' AND o.entidad_id = v.id) <> 1"},
        {"fila de envío sin venta", "SELECT COUNT(*) FROM sync_outbox o WHERE o.tipo = 'venta' AND NOT EXISTS "
                                    "(SELECT 1 FROM ventas v WHERE v.id = o.entidad_id) AND o.entidad_id NOT IN "
                                    "(SELECT id FROM eliminadas)"},
        {"producto sin su fila de envío", "SELECT COUNT(*) FROM productos p WHERE NOT EXISTS (SELECT 1 FROM "
                                          "sync_outbox o WHERE o.tipo = 'producto' AND o.entidad_id = p.id)"},
        {"cliente sin su fila de envío", "SELECT COUNT(*) FROM clientes c WHERE NOT EXISTS (SELECT 1 FROM "
                                         "sync_outbox o WHERE o.tipo = 'cliente' AND o.entidad_id = c.id)"},
        {"turno cerrado sin su cierre en la cola",
         "SELECT COUNT(*) FROM turnos t WHERE estado = 'cerrado' AND NOT EXISTS (SELECT 1 FROM sync_outbox o WHERE "
         "o.tipo = 'turno' AND o.entidad_id = t.id AND json_extract(o.payload, '$.datos.turno.estado') = 'cerrado')"},
        {"más de un turno abierto", "SELECT COUNT(*) > 1 FROM turnos WHERE estado = 'abierto'"},
        {"stock distinto de sus movimientos",
         "SELECT COUNT(*) FROM productos p WHERE stock_milesimas <> (SELECT COALESCE(SUM(delta_milesimas), 0) "
         "FROM movimientos_stock m WHERE m.producto_id = p.id)"},
    };
    for (const auto& c : sinFaltas)
        EXPECT_EQ(uno(*base, c.sql), 0) << c.que << ", ronda " << ronda;
    // The temporary table belongs to this connection and goes with it, so the next round can
    // create it again under the same name.
    base->cerrar();
    // Deleted sales are included, so a deletion by the child does not lower the figure. The caller
    // relies on that when it requires the figure never to fall from one round to the next.
    return ventas + eliminadas;
}

// Counts of what the child reported done, kept by the parent across rounds: each must still be in the file.
struct Hechos {
    qint64 folio = 0;      // highest folio confirmed
    qint64 clientes = 0;   // customers saved
    qint64 turnos = 0;     // shifts closed
    qint64 importados = 0; // products created by imports
};

// Reads the figures that can only grow: the child deletes sales, but no customers, shifts or
// products, and the last folio stays used after a deletion. This is what lets the parent compare
// them across rounds.
Hechos contarHechos(const QString& ruta) {
    auto base = BaseLocal::abrir(ruta);
    Hechos h;
    h.folio = base->leerConfig(QStringLiteral("ultimo_folio")).value_or(QStringLiteral("0")).toLongLong();
    h.clientes = uno(*base, "SELECT COUNT(*) FROM clientes");
    h.turnos = uno(*base, "SELECT COUNT(*) FROM turnos WHERE estado = 'cerrado'");
    // The prefix is used only by the new product in each import, so the products of prepararTienda
    // are not counted.
    h.importados = uno(*base, "SELECT COUNT(*) FROM productos WHERE sku LIKE 'IMP-%'");
    base->cerrar();
    return h;
}

// The flush is essential: standard output into a pipe is buffered, and a killed process loses what
// is still in its buffer. Without it the parent would miss operations that had been committed, and
// would wait for signals not yet sent. Formats without a placeholder simply ignore the number.
void decir(const char* formato, long long n = 0) {
    std::printf(formato, n);
    std::printf("\n");
    std::fflush(stdout);
}

// The body of the child process (run by the test below through this same executable). Before each operation
// it says which one starts ("op <name>"); after each commit returned, what is now in the file.
TEST(Caidas, ProcesoHijo) {
    const QString ruta = qEnvironmentVariable(kVariableHijo);
    // Without this the ordinary test run would enter the endless loop below.
    if (ruta.isEmpty())
        GTEST_SKIP() << "solo corre como proceso hijo de Caidas.TodaEscrituraSobreviveAUnCorteBrusco";
    // Said before the file is touched, so the parent can aim a kill at the opening itself.
    decir("op apertura");
    auto base = BaseLocal::abrir(ruta);
    RepoProductos productos(*base);
    RepoVentas ventas(*base);
    RepoTurnos turnos(*base);
    RepoClientes clientes(*base);
    // The previous child may have died with the shift open, or just after closing it, so both
    // states are normal here.
    if (!turnos.abierto())
        turnos.abrir(50000, kAdmin);
    QList<Producto> lista = productos.buscar(100);
    ASSERT_FALSE(lista.isEmpty());
    // Tells the parent that the opening is over and that operations follow.
    decir("listo");
    auto* azar = QRandomGenerator::global();
    const MedioPago medios[] = {MedioPago::efectivo, MedioPago::tarjeta, MedioPago::transferencia};
    // There is no way out by design: the process runs until the parent kills it, or until an
    // assertion fails, which the parent reports as a child that ended by itself.
    for (qint64 vuelta = 0;; ++vuelta) {
        // Out of 100 draws, on average 12 delete a sale, 15 save a product, 5 change the shift, 10
        // add a customer, 5 import a list and 53 sell. Sales lead, so there is something to
        // delete.
        const quint32 que = azar->bounded(100);
        if (que < 12) {
            decir("op eliminacion");
            Sentencia s(base->db(), "SELECT id FROM ventas WHERE estado = 'confirmada' ORDER BY random() LIMIT 1");
            if (s.paso()) {
                // The id is copied before the statement is reset, because the row cannot be read
                // afterwards. The reset ends the query, so it is no longer open on the table while
                // the deletion writes.
                const QString id = s.texto(0);
                s.reiniciar();
                ventas.eliminar(id, kAdmin);
            }
        } else if (que < 27) {
            decir("op producto");
            // A copy, since price and stock change before it is saved.
            Producto p = lista[azar->bounded(lista.size())];
            p.precio = 500 + azar->bounded(20000);
            p.stockMilesimas = 1000 * azar->bounded(500);
            productos.guardar(p, kAdmin);
        } else if (que < 32) {
            decir("op turno");
            turnos.cerrar(azar->bounded(200000), kAdmin);
            // Said between the two commits. A kill at this point leaves the shift closed and none
            // open, and the next child opens one.
            decir("turno cerrado");
            turnos.abrir(50000, kAdmin);
        } else if (que < 42) {
            decir("op cliente");
            Cliente c = RepoClientes::nuevo();
            c.nombre = QStringLiteral("Cliente %1").arg(carrito::nuevoId().left(8));
            clientes.guardar(c, kAdmin);
            decir("cliente");
        } else if (que < 47) {
            decir("op importacion");
            using xlsx::Celda;
            // Builds the reading in memory, without a workbook, and then follows the same analysis
            // and saving as an imported file.
            importar::LecturaExcel l;
            l.filas.push_back({Celda::deTexto(QStringLiteral("Código")), Celda::deTexto(QStringLiteral("Producto")),
                               Celda::deTexto(QStringLiteral("Stock")), Celda::deTexto(QStringLiteral("Precio"))});
            // Starts at a random product and wraps round the list: with five products and a start
            // at 4 it takes 4, 0 and 1. They must differ, because a code repeated in the file is
            // an error and the analysis would refuse to apply it.
            const qsizetype desde = azar->bounded(lista.size());
            for (qsizetype k = 0; k < std::min<qsizetype>(3, lista.size()); ++k) {
                const Producto& p = lista[(desde + k) % lista.size()];  // three different products
                l.filas.push_back({Celda::deTexto(p.sku), Celda::deTexto(p.nombre),
                                   Celda::deEntero(100 + azar->bounded(400)), Celda::deEntero(500 + azar->bounded(9000))});
            }
            // One new product for each import, so each "importado" the child reports must add one
            // product with this prefix.
            l.filas.push_back({Celda::deTexto(QStringLiteral("IMP-") + carrito::nuevoId().left(8)),
                               Celda::deTexto(QStringLiteral("Importado")), Celda::deEntero(5), Celda::deEntero(990)});
            const ResultadoImportacion r = importar::analizarFilas(l, productos);
            ASSERT_TRUE(r.puedeAplicar());
            pruebas::esperar(importar::aplicarImportacionPorPartes(*base, productos, r, kAdmin, QStringLiteral("lista.xlsx")));
            decir("importado");
        } else {
            decir("op venta");
            Carrito c;
            // Between one and three lines, and the same product may be drawn more than once.
            const int lineas = 1 + static_cast<int>(azar->bounded(3));
            for (int i = 0; i < lineas; ++i) {
                const Producto& p = lista[azar->bounded(lista.size())];
                // Units with decimals sell from 0.001 to 2.5; the others sell 1, 2 or 3 whole
                // units, as their quantity has to be a multiple of 1000.
                c.agregar(p, p.unidad.decimales ? 1 + azar->bounded(2500) : 1000 * (1 + azar->bounded(3)));
            }
            const MedioPago m = medios[azar->bounded(3)];
            if (azar->bounded(4) == 0)
                ventas.guardarPendiente(c, kCajero);  // a parked sale that the confirmation must drop
            // The cash received covers the dearest cart possible here: three lines of three units
            // at 20499 come to 184491. Other means of payment carry no amount received.
            const Venta v = ventas.confirmar(c, m, m == MedioPago::efectivo ? std::optional<qint64>(10000000) : std::nullopt,
                                             true, kCajero);
            // Told only after the commit returned: the parent holds the file to every folio it read here.
            decir("folio %lld", static_cast<long long>(v.folio.value_or(0)));
        }
        // Read again after each operation, so the next one works with the current prices and stock
        // and can pick products that an import has just added.
        lista = productos.buscar(100);
    }
}

// Each round starts a child on the same file, waits for a known point in its output, kills it
// after a random delay, and compares the file with what the child had reported. The file is not
// renewed between rounds, so later kills hit one that has already survived many.
TEST(Caidas, TodaEscrituraSobreviveAUnCorteBrusco) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("tarvo.db"));
    prepararTienda(ruta);
    auto* azar = QRandomGenerator::global();
    // 200 in the test command; scripts/fuzz-largo.sh asks for more.
    const int kRondas = qEnvironmentVariableIntValue("TARVO_RONDAS_CAIDAS") > 0
                            ? qEnvironmentVariableIntValue("TARVO_RONDAS_CAIDAS")
                            : 200;
    qint64 ventas = 0;
    Hechos antes;
    std::map<std::string, int> cortesEn;  // the operation under way at each kill
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        QProcess hijo;
        QByteArray salida;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set only in the child's environment; the parent's own stays as it was.
        env.insert(QString::fromLatin1(kVariableHijo), ruta);
        hijo.setProcessEnvironment(env);
        // Errors go straight to the console, while standard output is kept, as it is the record
        // the checks below are based on.
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Caidas.ProcesoHijo")});
        ASSERT_TRUE(hijo.waitForStarted(pruebas::limiteEsperaMs));
        // One round in eight the cut falls while the file is being opened (and its journal recovered); the others
        // after a few operations of this run, at a random moment however slow the disk is today.
        const bool alAbrir = ronda % 8 == 0;
        const QByteArray senal = alAbrir ? QByteArray("op apertura") : QByteArray("listo");
        // Output is gathered before it is searched, because one read may end in the middle of a
        // line. The loop also ends if the child dies or stays silent for the whole time limit; the
        // assertion below then tells the cases apart.
        while (!salida.contains(senal) && hijo.state() == QProcess::Running && hijo.waitForReadyRead(pruebas::limiteEsperaMs))
            salida += hijo.readAllStandardOutput();
        ASSERT_TRUE(salida.contains(senal)) << "ronda " << ronda << ": " << salida.constData();
        if (!alAbrir) {
            // The opening also prints "op ", hence the one added: for 3 operations the loop waits
            // for 4 marks, and at that moment the third operation has just started.
            const int operaciones = 1 + static_cast<int>(azar->bounded(6));
            while (salida.count("op ") < operaciones + 1 && hijo.state() == QProcess::Running &&
                   hijo.waitForReadyRead(pruebas::limiteEsperaMs))
                salida += hijo.readAllStandardOutput();
        }
        // In microseconds: up to 20 ms while opening, up to 60 ms otherwise, so that the kill
        // lands at different points of the operation or in one that follows.
        QThread::usleep(azar->bounded(alAbrir ? 20000 : 60000));
        // This has to be looked at before the kill. A child that ended alone has failed, and its
        // last output is shown because it holds the reason.
        if (hijo.state() != QProcess::Running) {
            salida += hijo.readAllStandardOutput();
            FAIL() << "el proceso hijo terminó solo en la ronda " << ronda << ":\n" << salida.right(3000).constData();
        }
        ::kill(static_cast<pid_t>(hijo.processId()), SIGKILL);
        // A killed child may be reported as an error rather than a finish: its state is what counts.
        hijo.waitForFinished(pruebas::limiteEsperaMs);
        ASSERT_EQ(hijo.state(), QProcess::NotRunning) << "ronda " << ronda;
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);
        // What the child wrote just before it died is still in the pipe. Those reports count as
        // well, so they are read before anything is compared.
        salida += hijo.readAllStandardOutput();
        qint64 avisado = 0;
        // The last "op" line names the operation the kill interrupted; the opening is assumed
        // until another one is seen.
        std::string enCurso = "apertura";
        for (const QByteArray& linea : salida.split('\n')) {
            if (linea.startsWith("folio "))
                avisado = std::max(avisado, linea.mid(6).toLongLong());
            if (linea.startsWith("op "))
                enCurso = linea.mid(3).toStdString();
        }
        ++cortesEn[enCurso];
        // The line breaks are part of the search because "op cliente" ends in the same word, and
        // counting it would demand a customer that may never have been saved. The two searches
        // below need no such care: "op turno" and "op importacion" do not contain their texts.
        const int clientesAvisados = static_cast<int>(salida.count("\ncliente\n"));
        const int turnosAvisados = static_cast<int>(salida.count("turno cerrado"));
        const int importadosAvisados = static_cast<int>(salida.count("importado"));

        const qint64 ahora = revisar(ruta, ronda);
        const Hechos despues = contarHechos(ruta);
        EXPECT_GE(ahora, ventas) << "se perdieron ventas confirmadas en la ronda " << ronda;
        EXPECT_GE(despues.folio, avisado) << "una venta dada por confirmada no quedó en el archivo, ronda " << ronda;
        // At least, not exactly: a kill between the commit and its report leaves one more in the
        // file than the child announced. The previous round's figure is the base, as the reports
        // cover this child only.
        EXPECT_GE(despues.clientes, antes.clientes + clientesAvisados) << "ronda " << ronda;
        EXPECT_GE(despues.turnos, antes.turnos + turnosAvisados) << "ronda " << ronda;
        EXPECT_GE(despues.importados, antes.importados + importadosAvisados) << "ronda " << ronda;
        ventas = ahora;
        antes = despues;
        // Later rounds would start from a file already known to be wrong and only repeat the
        // failure.
        if (::testing::Test::HasFailure())
            break;
    }
    // Guards against a run that passes because there was nothing to check.
    EXPECT_GT(ventas, 0) << "el proceso hijo no alcanzó a vender";
    // The figure is noted down only for a run without failures. It lists the interrupted
    // operations with their number of kills, in alphabetical order, as the map keeps them.
    if (!::testing::Test::HasFailure()) {
        QStringList detalle;
        for (const auto& [op, n] : cortesEn)
            detalle << QStringLiteral("%1 %2").arg(QString::fromStdString(op)).arg(n);
        fiabilidad::anotarCifra(QStringLiteral("caidas"),
                                QStringLiteral("cortes bruscos (SIGKILL): %1 sobrevividos, durante: %2; %3 ventas "
                                               "confirmadas intactas, folios sin huecos")
                                    .arg(kRondas)
                                    .arg(detalle.join(QStringLiteral(", ")))
                                    .arg(ventas));
    }
}

}  // namespace

}  // namespace test_fiabilidad_caidas

// The till's hot paths, each beside its floor: the same work done by the bare library underneath, on the
// same data in the same run. Names are "<path>/nuestro" and "<path>/piso"; scripts/medir.sh pairs them.
//   tarvo_bench --datos <generated.sqlite> [Google Benchmark flags]
#include "comun.h"
#include "dinero.h"
#include "esperar.h"
#include "excel/exportar.h"
#include "excel/importar.h"
#include "pdf/boleta_pdf.h"
#include "pdf/ventas_pdf.h"
#include "pos.h"
#include "sincronia.h"
#include "tiempo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <hpdf.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

using banco::revisar;

namespace {

// main sets this before anything else runs, and pos() and Bare both open whatever path it holds,
// so the two sides of each pair work on the same file.
QString g_copia;     // working copy the benchmarks may write to
// Borrowed from the Datos object in main, which owns the folder. Usable only while main is
// running.
QTemporaryDir* g_tmp = nullptr;
// Opened on demand by pos() and dropped by the opening benchmarks and by main at the end.
std::unique_ptr<Pos> g_pos;
// Counted once in main over the whole table, inactive products included. It is the modulus for
// picking barcodes, so it must be above zero.
int g_productos = 0;
// The floors write the same user as the literals 'u-admin' and 'Administrador' in their SQL;
// change them together.
const Usuario kAdmin{QStringLiteral("u-admin"), QStringLiteral("Administrador"), Rol::admin};

// Opens the program on first use and again after a reset. Ask for it each time instead of keeping
// the reference: abrirNuestro and abrirPiso destroy the object behind it.
Pos& pos() {
    if (!g_pos)
        g_pos = Pos::abrir(g_copia);
    return *g_pos;
}

// A bare connection with the program's pragmas.
struct Bare {
    sqlite3* db = nullptr;
    Bare() {
        revisar(db, sqlite3_open(g_copia.toUtf8().constData(), &db));
        // A negative cache_size is in KiB, so -65536 is 64 MiB. In WAL mode synchronous FULL syncs
        // the log at each commit, a cost the write floors have to pay as the till does.
        revisar(db, sqlite3_exec(db, "PRAGMA busy_timeout = 5000; PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                                     "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536;",
                                 nullptr, nullptr, nullptr));
    }
    // The v2 close puts off the real close until the last statement is finalized. Here each St is
    // declared after its connection and so goes first.
    ~Bare() { sqlite3_close_v2(db); }
};

// The floors' one connection, kept open for the whole run as the till keeps its own: both then read from a
// page cache that earlier rows and runs have filled. A fresh connection per run started cold and made a floor
// look slower than the same statement is on a till in use.
std::unique_ptr<Bare> g_bare;
Bare& bare() {
    if (!g_bare)
        g_bare = std::make_unique<Bare>();
    return *g_bare;
}

// One prepared statement, finalized on destruction. Hand it around by reference, as the paso
// lambdas do: a copy would finalize the same handle twice. Placeholders count from 1, and t and n
// return the object so that bindings can be chained.
struct St {
    sqlite3* db;
    sqlite3_stmt* s = nullptr;
    St(sqlite3* d, const char* sql) : db(d) { revisar(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr)); }
    ~St() { sqlite3_finalize(s); }
    St& t(int i, const QByteArray& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns. Callers depend on
        // it when they bind temporaries such as carrito::nuevoId().toUtf8(), which are gone before
        // the statement is stepped.
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    St& n(int i, qint64 v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    // Steps to the end touching every column as the program's readers would; returns rows.
    int leer() {
        int filas = 0, rc;
        // Any code other than SQLITE_ROW ends the loop: SQLITE_DONE when the rows run out, or an
        // error. Both go to revisar below.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++filas;
            for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
                // The type is asked before the value is read, because reading a column may convert
                // it. Everything that is not text is read as an integer, so a NULL counts as 0.
                if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
            }
        }
        revisar(db, rc);
        // Without the reset the next bind on this statement would fail with SQLITE_MISUSE.
        // Bindings survive a reset, but callers bind afresh on each run anyway.
        sqlite3_reset(s);
        return filas;
    }
};

// "arroz" becomes "%arroz%", a match anywhere in the column. The word is not escaped; the fixed
// texts in kTextos contain no % or _.
QByteArray patron(const QString& palabra) { return (QLatin1Char('%') + palabra + QLatin1Char('%')).toUtf8(); }

// ---- register search ------------------------------------------------------------------------------------
const char* const kTextos[] = {"arroz", "arroz andina", "arroz andina integral"};

void buscarNuestro(benchmark::State& st) {
    // range(0) is the Arg given in registrar, an index into kTextos: 0 is one word, 2 is three.
    const QString texto = QString::fromUtf8(kTextos[st.range(0)]);
    for (auto _ : st)
        benchmark::DoNotOptimize(pos().productos().buscar(120, texto));
}
void buscarPiso(benchmark::State& st) {
    Bare& b = bare();
    // Normalizing, splitting and preparing happen once, outside the timing; each run pays for
    // building the patterns, binding and reading.
    const QStringList palabras = dinero::normalizarTexto(QString::fromUtf8(kTextos[st.range(0)])).split(QLatin1Char(' '));
    // Each word adds its own LIKE and all of them must match. "arroz andina" gives two LIKE
    // conditions, so the statement has three placeholders.
    QString sql = QStringLiteral("SELECT * FROM productos WHERE activo = 1");
    for (int i = 0; i < palabras.size(); ++i)
        sql += QStringLiteral(" AND busqueda LIKE ? ESCAPE '\\'");
    sql += QStringLiteral(" ORDER BY nombre COLLATE NOCASE LIMIT ?");
    St s(b.db, sql.toUtf8().constData());
    for (auto _ : st) {
        // After the loop over the words i stands on the LIMIT placeholder: with two words the
        // patterns take 1 and 2 and the limit takes 3. It starts again at 1 on each run.
        int i = 1;
        for (const QString& p : palabras)
            s.t(i++, patron(p));
        s.n(i, 120);
        benchmark::DoNotOptimize(s.leer());
    }
}

// ---- scanner lookup -------------------------------------------------------------------------------------
void codigoNuestro(benchmark::State& st) {
    int i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(pos().productos().porCodigoExacto(banco::barrasDe(i)));
        // A long stride keeps neighbouring runs from asking for neighbouring products. With 20000
        // products the indices go 0, 7919, 15838, 3757. As 7919 is prime, each index comes up once
        // before any repeats, unless the count is a multiple of 7919.
        i = (i + 7919) % g_productos;
    }
}
void codigoPiso(benchmark::State& st) {
    Bare& b = bare();
    // The comparison in ORDER BY is 1 for a barcode match, and 0 or NULL for a row found by its
    // sku alone, so DESC with LIMIT 1 prefers the barcode when both kinds match.
    St s(b.db, "SELECT * FROM productos WHERE activo = 1 AND (codigo_barras = ? OR sku = ? COLLATE NOCASE) "
               "ORDER BY (codigo_barras = ?) DESC LIMIT 1");
    int i = 0;
    for (auto _ : st) {
        const QByteArray c = banco::barrasDe(i).toUtf8();
        s.t(1, c).t(2, c).t(3, c);
        benchmark::DoNotOptimize(s.leer());
        // The same walk as codigoNuestro, so both sides look up the same codes in the same order.
        i = (i + 7919) % g_productos;
    }
}

// ---- confirming a 5-line cash sale ------------------------------------------------------------------------
QList<Producto> cincoProductos() {
    QList<Producto> r;
    // Takes indices 997, 1994, 2991, 3988 and 4985, wrapped when the till has fewer products. The
    // result is dereferenced unchecked, so each of these codes must belong to a product that can
    // be found. It gives the same five each time, which keeps both sides on one cart.
    for (int k = 1; k <= 5; ++k)
        r << *pos().productos().porCodigoExacto(banco::barrasDe(k * 997 % g_productos));
    return r;
}
void abrirTurno() {
    // Opens a shift only when there is none, so either side of the pair can run first, alone or
    // repeatedly.
    if (!pos().turnos().abierto())
        pos().turnos().abrir(20000, kAdmin);
}
// One cash sale of one of each product, through the program, in the open shift.
Venta venderUnoDeCada(const QList<Producto>& prods) {
    Carrito c;
    // Quantities are in thousandths: 1000 is one unit.
    for (const Producto& p : prods)
        c.agregar(p, 1000);
    // The cash handed over is 1000 above the total, which matches the fixed change of 1000 in the
    // floor's payment row.
    return pos().ventas().confirmar(c, MedioPago::efectivo, c.total() + 1000, false, kAdmin);
}
void confirmarNuestro(benchmark::State& st) {
    // The shift and the products are prepared before the loop, so a run times only filling the
    // cart and confirming it.
    abrirTurno();
    const QList<Producto> prods = cincoProductos();
    for (auto _ : st)
        benchmark::DoNotOptimize(venderUnoDeCada(prods));
}
void confirmarPiso(benchmark::State& st) {
    const QList<Producto> prods = cincoProductos();
    Bare& b = bare();
    // The shift comes from a subquery and would be NULL with an empty turnos table; the abrirTurno
    // call before the loop rules that out. Rounding is fixed at 0, so subtotal and total are bound
    // to the same amount.
    St venta(b.db, "INSERT INTO ventas (id, folio, estado, turno_id, usuario_id, usuario_nombre, creada_ms, confirmada_ms, "
                   "subtotal, ajuste_redondeo, total, cliente_id, cliente_nombre) "
                   "VALUES (?, ?, 'confirmada', (SELECT id FROM turnos LIMIT 1), 'u-admin', 'Administrador', ?, ?, ?, 0, ?, NULL, NULL)");
    St item(b.db, "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, precio_unitario, "
                  "cantidad_milesimas, total_linea) VALUES (?,?,?,?,?,?,'unidad',?,1000,?)");
    St pago(b.db, "INSERT INTO pagos (id, venta_id, medio, monto, recibido, vuelto, creado_ms) VALUES (?,?,'efectivo',?,?,1000,?)");
    // Stock is read back for each line because the movement row records it before and after, and
    // each run starts from what the previous one left.
    St leer(b.db, "SELECT stock_milesimas FROM productos WHERE id = ?");
    St subir(b.db, "UPDATE productos SET stock_milesimas = ?, actualizado_ms = ? WHERE id = ?");
    St mov(b.db, "INSERT INTO movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas, "
                 "stock_nuevo_milesimas, origen, referencia_id, usuario_id, creado_ms) VALUES (?,?,'venta',-1000,?,?,?,?,'u-admin',?)");
    St cola(b.db, "INSERT INTO sync_outbox (op_id, tipo, entidad_id, payload, creado_ms) VALUES (?, 'venta', ?, ?, ?)");
    // COALESCE turns the NULL of an empty table into 0, so the first folio would be 1.
    St folio(b.db, "SELECT COALESCE(MAX(folio), 0) FROM ventas");
    // The till also keeps the last folio it gave in its settings (so a folio is never given twice after a sale
    // is deleted): part of the stored result.
    St ultimo(b.db, "INSERT INTO configuracion (clave, valor) VALUES ('ultimo_folio', ?) "
                    "ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor");
    // For statements that return no rows: one step does all the work, and the reset lets the next
    // run bind again.
    auto paso = [&](St& s) {
        revisar(b.db, sqlite3_step(s.s));
        sqlite3_reset(s.s);
    };
    // The cart has one unit of each product, so the total is the plain sum of the prices.
    qint64 total = 0;
    for (const Producto& p : prods)
        total += p.precio;
    // The outbox payload as long as the one the program writes for this cart (items, payment and stock
    // movements): one sale confirmed through the program first, outside the timing.
    abrirTurno();
    venderUnoDeCada(prods);
    // The sale just confirmed is the newest 'venta' row, the one with the highest seq. Only the
    // length is taken; the filler's content does not matter to the floor.
    St largo(b.db, "SELECT length(payload) FROM sync_outbox WHERE tipo = 'venta' ORDER BY seq DESC LIMIT 1");
    sqlite3_step(largo.s);
    const QByteArray carga(sqlite3_column_int(largo.s, 0), 'x');
    // A statement left in the middle of its rows would keep a read transaction open on this
    // connection during the timed loop.
    sqlite3_reset(largo.s);
    for (auto _ : st) {
        // IMMEDIATE takes the write lock before the folio is read. No other connection can then
        // insert a sale between MAX(folio) and the insert that uses it plus one.
        revisar(b.db, sqlite3_exec(b.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        sqlite3_step(folio.s);
        const qint64 f = sqlite3_column_int64(folio.s, 0) + 1;
        sqlite3_reset(folio.s);
        ultimo.t(1, QByteArray::number(f));
        paso(ultimo);
        // One timestamp and one sale id serve the whole transaction; items, payment, movements and
        // outbox row all refer back to that id.
        const qint64 ahora = HoraChile::ahoraMs();
        const QByteArray id = carrito::nuevoId().toUtf8();
        venta.t(1, id).n(2, f).n(3, ahora).n(4, ahora).n(5, total).n(6, total);
        paso(venta);
        // Four statements per line: insert the item, read the stock, lower it, record the
        // movement. A stock of 5000 is updated to 4000, and the movement stores -1000, 5000 and
        // 4000. The line total is the price itself, since the quantity is one unit.
        for (int i = 0; i < prods.size(); ++i) {
            const Producto& p = prods[i];
            const QByteArray pid = p.id.toUtf8();
            item.t(1, carrito::nuevoId().toUtf8()).t(2, id).n(3, i).t(4, pid).t(5, p.sku.toUtf8()).t(6, p.nombre.toUtf8())
                .n(7, p.precio).n(8, p.precio);
            paso(item);
            leer.t(1, pid);
            sqlite3_step(leer.s);
            const qint64 antes = sqlite3_column_int64(leer.s, 0);
            sqlite3_reset(leer.s);
            subir.n(1, antes - 1000).n(2, ahora).t(3, pid);
            paso(subir);
            mov.t(1, carrito::nuevoId().toUtf8()).t(2, pid).n(3, antes).n(4, antes - 1000).t(5, "Venta folio").t(6, id).n(7, ahora);
            paso(mov);
        }
        // A total of 5000 is stored with 6000 received, which agrees with the literal change of
        // 1000 in the statement.
        pago.t(1, carrito::nuevoId().toUtf8()).t(2, id).n(3, total).n(4, total + 1000).n(5, ahora);
        paso(pago);
        cola.t(1, carrito::nuevoId().toUtf8()).t(2, id).t(3, carga).n(4, ahora);
        paso(cola);
        // The sync to disk happens here, so the commit must stay inside the timed loop.
        revisar(b.db, sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr));
    }
}

// ---- inventory list ---------------------------------------------------------------------------------------
const char* const kClaves[] = {"categoria, ", "", "precio, ", "precio DESC, ", "stock_milesimas, "};
// Goes index by index with kClaves above and with ordenes in registrar: index 3 is "precio DESC,
// ", precioMayor and "precio_mayor". The empty key at index 1 leaves the name as the only sort. A
// new order needs an entry in the same place in all three and a higher loop bound in registrar.
const OrdenProductos kOrdenes[] = {OrdenProductos::categoria, OrdenProductos::nombre, OrdenProductos::precioMenor,
                                   OrdenProductos::precioMayor, OrdenProductos::stockMenor};
qsizetype paginaPedida(int r) {
    // Pages count from 0. The last one is worked out from 49 of every 50 products, not from the
    // full count. With 10000 products and 100 to a page, (9800 - 1) / 100 is 97, so page 97 is
    // used; with 60000 it would be 587, and the cap of 499 applies.
    const qsizetype ultima = (g_productos * 49 / 50 - 1) / ListaProductos::kPagina;
    return r == 0 ? 0 : std::min<qsizetype>(499, ultima);  // page 500, or the last one on a small till
}
void listaNuestro(benchmark::State& st) {
    const OrdenProductos orden = kOrdenes[st.range(0)];
    const qsizetype pagina = paginaPedida(int(st.range(1)));
    for (auto _ : st) {
        // The list is built anew inside the loop, so each run pays for asking for the list as well
        // as for reading one page of it.
        ListaProductos l = pos().productos().lista(std::nullopt, false, orden, false, QString());
        // The upper bound is cut to the list's length, so a short last page is read without
        // running past its end.
        for (qsizetype i = pagina * ListaProductos::kPagina;
             i < std::min(l.length(), (pagina + 1) * ListaProductos::kPagina); ++i)
            benchmark::DoNotOptimize(l[i]);
    }
}
void listaPiso(benchmark::State& st) {
    Bare& b = bare();
    // A sort key cannot be bound as a parameter, so it is joined into the text; it comes only from
    // kClaves. LIMIT 100 has to equal ListaProductos::kPagina for both sides to read the same
    // rows.
    const QByteArray sql = QByteArray("SELECT * FROM productos WHERE activo = 1 ORDER BY ") + kClaves[st.range(0)] +
                           "nombre COLLATE NOCASE LIMIT 100 OFFSET ?";
    St s(b.db, sql.constData());
    const qsizetype pagina = paginaPedida(int(st.range(1)));
    for (auto _ : st) {
        // SQLite produces the skipped rows and drops them, so a deep page costs the floor more
        // than the first one.
        s.n(1, pagina * ListaProductos::kPagina);
        benchmark::DoNotOptimize(s.leer());
    }
}

// ---- sales history ----------------------------------------------------------------------------------------
FiltroVentas filtroDe(int r) {
    // 0 is a single month, anything else two full years. Both dates are set in either case,
    // because historialPiso dereferences them.
    FiltroVentas f;
    if (r == 0) {
        f.desde = QDate(2026, 10, 1);
        f.hasta = QDate(2026, 10, 31);
    } else {
        f.desde = QDate(2024, 12, 1);
        f.hasta = QDate(2026, 11, 30);
    }
    return f;
}
void historialNuestro(benchmark::State& st) {
    const FiltroVentas f = filtroDe(int(st.range(0)));
    // The first 1000, as the history screen asks (and as the floor reads).
    for (auto _ : st) {
        // List and summary are timed together, as in the floor. The limit of 1000 applies to the
        // list only; the summary takes no limit.
        benchmark::DoNotOptimize(pos().ventas().historial(f, 1000));
        benchmark::DoNotOptimize(pos().ventas().resumen(f));
    }
}
void historialPiso(benchmark::State& st) {
    Bare& b = bare();
    const FiltroVentas f = filtroDe(int(st.range(0)));
    // The queries use the pair as a half-open range, >= desde and < hasta, so hasta has to be the
    // first millisecond after the last day.
    const auto [desde, hasta] = HoraChile::rangoDias(*f.desde, *f.hasta);
    // The inner join gives one row per payment: a sale without a payment would be left out, and
    // one with two would appear twice.
    St h(b.db, "SELECT v.*, p.medio, p.recibido, p.vuelto FROM ventas v JOIN pagos p ON p.venta_id = v.id "
               "WHERE v.estado = 'confirmada' AND v.confirmada_ms >= ? AND v.confirmada_ms < ? ORDER BY v.folio DESC LIMIT 1000");
    // SUM over no rows is NULL; COALESCE makes it 0, so an empty period still gives one complete
    // row.
    St r(b.db, "SELECT COALESCE(SUM(v.total), 0), COUNT(*) FROM ventas v JOIN pagos p ON p.venta_id = v.id "
               "WHERE v.estado = 'confirmada' AND v.confirmada_ms >= ? AND v.confirmada_ms < ?");
    for (auto _ : st) {
        h.n(1, desde).n(2, hasta);
        benchmark::DoNotOptimize(h.leer());
        r.n(1, desde).n(2, hasta);
        benchmark::DoNotOptimize(r.leer());
    }
}

// ---- spreadsheet import and export ------------------------------------------------------------------------
QList<Producto> todos() {
    // Read once and kept for the whole run. productosImportacion relies on this: its raised and
    // restored prices both start from this snapshot, and reading the table again after an import
    // would shift them.
    static QList<Producto> t = pos().productos().buscar(g_productos);
    return t;
}
// The 10 000 products of the import, as the workbook of run `vuelta` holds them: even runs raise each price
// by 10 and each stock by one unit, odd runs put them back. Ours and the floor take turns on one counter, so
// every run changes every row (its price, and its stock: a movement) whatever ran before it.
int g_vuelta = 0;
QList<Producto> productosImportacion(int vuelta) {
    QList<Producto> diez = todos().mid(0, 10000);
    if (vuelta % 2 == 0)
        for (Producto& p : diez) {
            p.precio += 10;
            p.stockMilesimas += 1000;
        }
    return diez;
}
QString libroImportacion(int vuelta) {
    // One workbook per parity, written on first request and reused after that. Run 6 gets the same
    // file as run 0.
    static QString rutas[2];
    QString& ruta = rutas[vuelta % 2];
    if (ruta.isEmpty()) {
        ruta = g_tmp->filePath(QStringLiteral("importar-%1.xlsx").arg(vuelta % 2));
        // The file object lives only inside this block, so it is flushed and closed before the
        // path is handed to a reader.
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(exportar::exportarProductos(productosImportacion(vuelta)));
    }
    return ruta;
}
double msDesde(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
void importarNuestro(benchmark::State& st) {
    // Both workbooks are loaded before the loop, so our reading phase starts from bytes in memory.
    QByteArray libros[2];
    for (int i = 0; i < 2; ++i) {
        QFile f(libroImportacion(i));
        f.open(QIODevice::ReadOnly);
        libros[i] = f.readAll();
    }
    // The three phases apart, in ms per run, printed under the row by scripts/medir.sh.
    double lecturaMs = 0, analisisMs = 0, aplicacionMs = 0;
    for (auto _ : st) {
        const int vuelta = g_vuelta++;
        // The sums so far; subtracting them at the end of the run leaves this run's share.
        const double antes = lecturaMs + analisisMs + aplicacionMs;
        auto t0 = std::chrono::steady_clock::now();
        const importar::LecturaExcel lectura = importar::leerFilasExcel(libros[vuelta % 2]);
        lecturaMs += msDesde(t0);
#ifndef TARVO_BENCH_SOLO_LECTURA
        t0 = std::chrono::steady_clock::now();
        // Left out together with the application when TARVO_BENCH_SOLO_LECTURA is defined; the
        // loop then only reads and changes nothing in the database.
        ResultadoImportacion r = importar::analizarFilas(lectura, pos());
        analisisMs += msDesde(t0);
        if (!r.puedeAplicar()) {
            // SkipWithError only marks the row as failed; it does not leave the loop, hence the
            // return.
            st.SkipWithError("el libro generado no se puede aplicar");
            return;
        }
        t0 = std::chrono::steady_clock::now();
        // The result is moved away here, so puedeAplicar has to be asked before this line and r
        // must not be used after it.
        pruebas::esperar(importar::aplicarImportacionPorPartes(pos(), std::move(r), kAdmin, QStringLiteral("importar.xlsx")));
        aplicacionMs += msDesde(t0);
#else
        benchmark::DoNotOptimize(lectura);
#endif
        // Google Benchmark expects seconds. If the sums went from 300 to 620 ms, this run took 320
        // ms and 0.32 is reported. The row is registered with UseManualTime, so this is the time
        // it shows.
        st.SetIterationTime((lecturaMs + analisisMs + aplicacionMs - antes) / 1e3);
    }
    const double n = double(st.iterations());
    // Averages per run: 600 ms of reading over two iterations shows as 300.
    st.counters["fase_lectura"] = lecturaMs / n;
    st.counters["fase_analisis"] = analisisMs / n;
    st.counters["fase_aplicacion"] = aplicacionMs / n;
}

// openpyxl reading the workbook, timed inside Python: starting the interpreter and importing the library are
// not reading (they were half of a whole python3 process's time). Returns ms, or a negative number on failure.
double leerConPython(const QString& ruta) {
    // In read_only mode openpyxl parses rows as they are asked for, so counting them with
    // iter_rows is what makes it read the whole sheet. The script prints one number, the elapsed
    // milliseconds.
    const QByteArray orden = "/usr/bin/python3 -c \"import time,sys,openpyxl; t=time.perf_counter(); "
                             "wb=openpyxl.load_workbook(sys.argv[1], read_only=True); "
                             "n=sum(1 for _ in wb.worksheets[0].iter_rows(values_only=True)); "
                             "print((time.perf_counter()-t)*1e3)\" " + ruta.toUtf8();
    FILE* f = popen(orden.constData(), "r");
    if (!f)
        return -1;
    char linea[64] = {0};
    const bool leido = std::fgets(linea, sizeof linea, f) != nullptr;
    const int rc = pclose(f);
    // Needs both a printed line and exit code 0. If openpyxl is not installed, Python prints
    // nothing to the pipe and exits with an error, and the caller gets -1.
    return leido && rc == 0 ? std::atof(linea) : -1;
}

// The application's floor: the same rows written with bare SQLite in one transaction (each product's changed
// columns, its stock movement and its outbox row of the program's length), committed with synchronous FULL.
double aplicarConSqlite(Bare& b, const QList<Producto>& productos, int largoCarga) {
    // The clock starts before the statements are prepared and stops after the commit, so both are
    // part of the result.
    const auto t0 = std::chrono::steady_clock::now();
    St subir(b.db, "UPDATE productos SET precio = ?, stock_milesimas = ?, actualizado_ms = ? WHERE id = ?");
    St antes(b.db, "SELECT stock_milesimas FROM productos WHERE id = ?");
    St mov(b.db, "INSERT INTO movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas, "
                 "stock_nuevo_milesimas, origen, referencia_id, usuario_id, creado_ms) "
                 "VALUES (?,?,'importacion',?,?,?,'importar.xlsx',NULL,'u-admin',?)");
    St cola(b.db, "INSERT INTO sync_outbox (op_id, tipo, entidad_id, payload, creado_ms) VALUES (?, 'producto', ?, ?, ?)");
    const QByteArray carga(largoCarga, 'x');
    auto paso = [&b](St& s) {
        revisar(b.db, sqlite3_step(s.s));
        sqlite3_reset(s.s);
    };
    // One transaction for the whole list means one commit, and not a sync for each product.
    revisar(b.db, sqlite3_exec(b.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    const qint64 ahora = HoraChile::ahoraMs();
    for (const Producto& p : productos) {
        const QByteArray id = p.id.toUtf8();
        antes.t(1, id);
        sqlite3_step(antes.s);
        // The old stock is read before the update because the movement needs the difference: from
        // 5000 to 6000 it stores a delta of 1000.
        const qint64 previo = sqlite3_column_int64(antes.s, 0);
        sqlite3_reset(antes.s);
        // Price and stock are written as final values, not as increments, so the result depends
        // only on the list passed in.
        subir.n(1, p.precio).n(2, p.stockMilesimas).n(3, ahora).t(4, id);
        paso(subir);
        mov.t(1, carrito::nuevoId().toUtf8()).t(2, id).n(3, p.stockMilesimas - previo).n(4, previo)
            .n(5, p.stockMilesimas).n(6, ahora);
        paso(mov);
        cola.t(1, carrito::nuevoId().toUtf8()).t(2, id).t(3, carga).n(4, ahora);
        paso(cola);
    }
    revisar(b.db, sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr));
    return msDesde(t0);
}

void importarPiso(benchmark::State& st) {
    Bare& b = bare();
    // The outbox row as long as the program's for one imported product (its product and movement objects).
    int largo = 700;
    {
        // The LIKE tells rows left by an import from other product changes, and the highest seq
        // takes the newest. The block finalizes the statement before the timed loop begins.
        St s(b.db, "SELECT length(payload) FROM sync_outbox WHERE tipo = 'producto' AND payload LIKE '%importacion%' "
                   "ORDER BY seq DESC LIMIT 1");
        if (sqlite3_step(s.s) == SQLITE_ROW)
            largo = sqlite3_column_int(s.s, 0);
    }
    // Indexed by the same parity as the workbooks, so the rows written are the ones in the file
    // just read.
    const QList<Producto> productos[2] = {productosImportacion(0), productosImportacion(1)};
    double lecturaMs = 0, aplicacionMs = 0;
    for (auto _ : st) {
        const int vuelta = g_vuelta++;
        // Python reports its own time, so neither starting the process nor writing the workbook on
        // the first request enters the result.
        const double lectura = leerConPython(libroImportacion(vuelta));
        if (lectura < 0) {
            st.SkipWithError("python3-openpyxl no pudo leer el libro");
            return;
        }
        lecturaMs += lectura;
#ifndef TARVO_BENCH_SOLO_LECTURA
        const double aplicacion = aplicarConSqlite(b, productos[vuelta % 2], largo);
        aplicacionMs += aplicacion;
#else
        // With reading only, the application adds nothing and the reported time is the reading
        // alone.
        const double aplicacion = 0;
#endif
        st.SetIterationTime((lectura + aplicacion) / 1e3);
    }
    const double n = double(st.iterations());
    st.counters["fase_lectura"] = lecturaMs / n;
    st.counters["fase_aplicacion"] = aplicacionMs / n;
}
void exportarNuestro(benchmark::State& st) {
    const QList<Producto> t = todos();
    for (auto _ : st)
        benchmark::DoNotOptimize(exportar::exportarProductos(t));
}
void exportarPiso(benchmark::State& st) {
    const QList<Producto> t = todos();
    const QByteArray ruta = g_tmp->filePath(QStringLiteral("piso.xlsx")).toUtf8();
    for (auto _ : st) {
        // libxlsxwriter writes to a file, while our exporter returns bytes. The floor therefore
        // reads its file back, so both sides end with the workbook in memory.
        lxw_workbook* wb = workbook_new(ruta.constData());
        lxw_worksheet* h = workbook_add_worksheet(wb, "Productos");
        const char* titulos[] = {"Código", "Producto", "Categoría", "Unidad", "Stock", "Precio", "Código de barras", "Costo"};
        for (int c = 0; c < 8; ++c)
            worksheet_write_string(h, 0, c, titulos[c], nullptr);
        // Row 0 holds the titles, so products start at row 1.
        lxw_row_t fila = 1;
        for (const Producto& p : t) {
            worksheet_write_string(h, fila, 0, p.sku.toUtf8().constData(), nullptr);
            worksheet_write_string(h, fila, 1, p.nombre.toUtf8().constData(), nullptr);
            worksheet_write_string(h, fila, 2, p.categoria.toUtf8().constData(), nullptr);
            worksheet_write_string(h, fila, 3, p.unidad.nombre.toUtf8().constData(), nullptr);
            // Thousandths to units: 1500 is written as 1.5.
            worksheet_write_number(h, fila, 4, double(p.stockMilesimas) / 1000, nullptr);
            worksheet_write_number(h, fila, 5, double(p.precio), nullptr);
            // A product without a barcode passes empty text here, and one without a cost gets 0
            // below.
            worksheet_write_string(h, fila, 6, p.codigoBarras.value_or(QString()).toUtf8().constData(), nullptr);
            worksheet_write_number(h, fila, 7, double(p.costo.value_or(0)), nullptr);
            ++fila;
        }
        // Closing is what writes the file, and it also frees the workbook and its sheets. Nothing
        // can be read back before it, and wb and h are dead after it.
        workbook_close(wb);
        QFile f(QString::fromUtf8(ruta));
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
}

// ---- PDF ----------------------------------------------------------------------------------------------------
Venta ventaDe(int lineas) {
    // A sale made in memory and never stored, so drawing it needs no query beyond the products.
    // The folio must be set, because textoVenta dereferences it.
    Venta v;
    v.id = QStringLiteral("v-banco");
    v.folio = 123456;
    v.estado = EstadoVenta::confirmada;
    v.confirmadaMs = v.creadaMs = HoraChile::ahoraMs();
    v.usuarioNombre = QStringLiteral("Administrador");
    v.medio = MedioPago::tarjeta;
    const QList<Producto> t = todos();
    for (int i = 0; i < lineas; ++i) {
        const Producto& p = t[(i * 131) % t.size()];
        LineaVenta l;
        l.productoId = p.id;
        l.sku = p.sku;
        l.nombre = p.nombre;
        l.unidad = p.unidad;
        l.precioUnitario = p.precio;
        // Two units, which is why the subtotal adds the price twice. The two have to change
        // together.
        l.cantidadMilesimas = 2000;
        v.lineas << l;
        v.subtotal += p.precio * 2;
    }
    v.total = v.subtotal;
    return v;
}
// libharu writing lines of text one under another, new page when full, bytes read back: the floor of a PDF.
QByteArray haruTexto(const QStringList& lineas, double ancho, double alto) {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    // Helvetica is one of the standard PDF fonts, so no font file is loaded. The text goes in as
    // Latin-1, whose accented letters have the same codes in WinAnsiEncoding.
    HPDF_Font fuente = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    HPDF_Page pag = nullptr;
    double y = 0;
    for (const QString& l : lineas) {
        // y counts up from the bottom of the page. Text starts 20 points below the top and goes
        // down 10 per line until less than 20 are left. On a page 841.89 high the first line is at
        // 821.89 and the 81st at 21.89, so the 82nd opens a new page.
        if (!pag || y < 20) {
            // The text block of the full page must be ended before its handle is replaced. The
            // last page gets the same after the loop.
            if (pag)
                HPDF_Page_EndText(pag);
            pag = HPDF_AddPage(doc);
            HPDF_Page_SetWidth(pag, HPDF_REAL(ancho));
            HPDF_Page_SetHeight(pag, HPDF_REAL(alto));
            HPDF_Page_BeginText(pag);
            // Font and size belong to the page, so they are set again on each new one.
            HPDF_Page_SetFontAndSize(pag, fuente, 8);
            y = alto - 20;
        }
        HPDF_Page_TextOut(pag, 10, HPDF_REAL(y), l.toLatin1().constData());
        y -= 10;
    }
    if (pag)
        HPDF_Page_EndText(pag);
    // The document has to be saved to its stream before the size can be asked and the bytes read.
    HPDF_SaveToStream(doc);
    QByteArray r(int(HPDF_GetStreamSize(doc)), Qt::Uninitialized);
    HPDF_UINT32 n = HPDF_UINT32(r.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(r.data()), &n);
    // The stream belongs to the document, so it is freed only once the bytes are in r.
    HPDF_Free(doc);
    return r;
}
QStringList textoVenta(const Venta& v) {
    // Two opening lines, two per product and one for the total: a sale of 30 lines gives 63
    // strings. Two units at 990 read "2 x 990 = 1980".
    QStringList r{QStringLiteral("Folio %1").arg(*v.folio), v.usuarioNombre.value_or(QString())};
    for (const LineaVenta& l : v.lineas)
        r << l.nombre << QStringLiteral("%1 x %2 = %3").arg(l.cantidadMilesimas / 1000).arg(l.precioUnitario)
                             .arg(l.precioUnitario * l.cantidadMilesimas / 1000);
    r << QStringLiteral("Total %1").arg(v.total);
    return r;
}
void boletaNuestro(benchmark::State& st) {
    const Venta v = ventaDe(30);
    for (auto _ : st)
        benchmark::DoNotOptimize(boleta_pdf::armarBoleta(v, std::nullopt, QStringLiteral("RUT 76.123.456-7\nAv. Central 123"),
                                                         PapelBoleta::rollo80, QStringLiteral("Almacén Banco")));
}
void boletaPiso(benchmark::State& st) {
    const QStringList texto = textoVenta(ventaDe(30));
    // 226.77 points is 80 mm. The height grows with the text so that it fits one page, like a
    // roll: 63 strings give 670 points, the first at 650 and the last at 30, above the limit of 20
    // for a new page.
    for (auto _ : st)
        benchmark::DoNotOptimize(haruTexto(texto, 226.77, 20 + texto.size() * 10.0 + 20));
}
QList<Venta> milVentas() {
    static QList<Venta> r;
    // Filled on the first call and shared by both sides, so the database reads stay outside the
    // timing. Each sale is fetched again by its id through detalle, whose result is dereferenced
    // and so must exist.
    if (r.isEmpty()) {
        FiltroVentas f;
        for (const Venta& v : pos().ventas().historial(f, 1000))
            r << *pos().ventas().detalle(v.id);
    }
    return r;
}
void informeNuestro(benchmark::State& st) {
    const QList<Venta> ventas = milVentas();
    for (auto _ : st)
        benchmark::DoNotOptimize(ventas_pdf::armarInforme(ventas, {}, QStringLiteral("Almacén Banco"),
                                                          QStringLiteral("Todas"), HoraChile::ahoraMs()));
}
void informePiso(benchmark::State& st) {
    // The text of all the sales is put together once; the loop times only haruTexto, on pages of
    // 595.28 by 841.89 points, which is A4.
    QStringList texto;
    for (const Venta& v : milVentas())
        texto << textoVenta(v);
    for (auto _ : st)
        benchmark::DoNotOptimize(haruTexto(texto, 595.28, 841.89));
}

// ---- opening the till and a first search ----------------------------------------------------------------------
void abrirNuestro(benchmark::State& st) {
    g_pos.reset();  // the shared ones would hold the file open
    g_bare.reset();
    for (auto _ : st) {
        // A new Pos on each run, so opening, the search and closing are all timed.
        auto p = Pos::abrir(g_copia);
        benchmark::DoNotOptimize(p->productos().buscar(120, QStringLiteral("arroz")));
        p->cerrar();
    }
}
void abrirPiso(benchmark::State& st) {
    // Closes the shared connections as abrirNuestro does, so both sides start with none of them
    // open. pos() and bare() open new ones if asked later.
    g_pos.reset();
    g_bare.reset();
    for (auto _ : st) {
        Bare b;
        St s(b.db, "SELECT * FROM productos WHERE activo = 1 AND busqueda LIKE ? ESCAPE '\\' "
                   "ORDER BY nombre COLLATE NOCASE LIMIT ?");
        s.t(1, "%arroz%").n(2, 120);
        benchmark::DoNotOptimize(s.leer());
    }
}

// Rows are timed by the wall clock, because CPU time would miss the waiting on the disk. The
// import rows use manual time and report what they pass to SetIterationTime.
void registrar() {
    using benchmark::kMillisecond;
    using benchmark::kMicrosecond;
    const char* palabras[] = {"1_palabra", "2_palabras", "3_palabras"};
    // The index is passed as Arg and picks the text in kTextos, so these labels must keep the same
    // order.
    for (int i = 0; i < 3; ++i) {
        benchmark::RegisterBenchmark((std::string("buscar_") + palabras[i] + "/nuestro").c_str(), buscarNuestro)->Arg(i)->Unit(kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("buscar_") + palabras[i] + "/piso").c_str(), buscarPiso)->Arg(i)->Unit(kMicrosecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("codigo_exacto/nuestro", codigoNuestro)->Unit(kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("codigo_exacto/piso", codigoPiso)->Unit(kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("confirmar_5_lineas/nuestro", confirmarNuestro)->Unit(kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("confirmar_5_lineas/piso", confirmarPiso)->Unit(kMicrosecond)->UseRealTime();
    const char* ordenes[] = {"categoria", "nombre", "precio_menor", "precio_mayor", "stock_menor"};
    for (int o = 0; o < 5; ++o)
        for (int p = 0; p < 2; ++p) {
            const std::string n = std::string("lista_") + ordenes[o] + (p ? "_pag500" : "_pag1");
            // Args are read back as range(0), the order, and range(1), the page: {3, 1} is
            // "lista_precio_mayor_pag500".
            benchmark::RegisterBenchmark((n + "/nuestro").c_str(), listaNuestro)->Args({o, p})->Unit(kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark((n + "/piso").c_str(), listaPiso)->Args({o, p})->Unit(kMillisecond)->UseRealTime();
        }
    for (int r = 0; r < 2; ++r) {
        const std::string n = r ? "historial_2_anos" : "historial_1_mes";
        benchmark::RegisterBenchmark((n + "/nuestro").c_str(), historialNuestro)->Arg(r)->Unit(kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((n + "/piso").c_str(), historialPiso)->Arg(r)->Unit(kMillisecond)->UseRealTime();
    }
    #ifdef TARVO_BENCH_SOLO_LECTURA
    benchmark::RegisterBenchmark("importar_10000_solo_lectura/nuestro", importarNuestro)->Iterations(2)->Unit(kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("importar_10000_solo_lectura/piso", importarPiso)->Iterations(2)->Unit(kMillisecond)->UseManualTime();
#else
    // Two iterations are one raise and one return, so each side leaves prices and stock as it
    // found them and the next side starts on an even run.
    benchmark::RegisterBenchmark("importar_10000/nuestro", importarNuestro)->Iterations(2)->Unit(kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("importar_10000/piso", importarPiso)->Iterations(2)->Unit(kMillisecond)->UseManualTime();
#endif
    benchmark::RegisterBenchmark("exportar_productos/nuestro", exportarNuestro)->Iterations(2)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("exportar_productos/piso", exportarPiso)->Iterations(2)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("boleta_80mm_30_lineas/nuestro", boletaNuestro)->Unit(kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("boleta_80mm_30_lineas/piso", boletaPiso)->Unit(kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("informe_1000_ventas/nuestro", informeNuestro)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("informe_1000_ventas/piso", informePiso)->Unit(kMillisecond)->UseRealTime();
    // Gets a function and not a reference, so the Pos is looked up when it is needed and not at
    // registration.
    banco::registrarSync([]() -> Pos& { return pos(); });
    // Registered last because these rows close the shared connections; rows running after them
    // would have to reopen the file and start with an empty page cache.
    benchmark::RegisterBenchmark("abrir_y_buscar/nuestro", abrirNuestro)->Unit(kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("abrir_y_buscar/piso", abrirPiso)->Unit(kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Owns the temporary folder, so it must outlive all that uses g_tmp or g_copia.
    banco::Datos datos;
    if (const int rc = banco::prepararDatos(argc, argv, "tarvo_bench", datos))
        return rc;
    g_tmp = datos.carpeta.get();
    g_copia = datos.copia;
    {
        // Needs g_copia, set just above. The block closes this connection before the program opens
        // the file.
        Bare b;
        St s(b.db, "SELECT COUNT(*) FROM productos");
        sqlite3_step(s.s);
        g_productos = int(sqlite3_column_int64(s.s, 0));
    }
    pos();  // opened once before any row: a file from an older build gets the till's own indexes here, untimed
    registrar();
    // Arguments left over from prepararDatos go to Google Benchmark, which takes out the ones it
    // knows and lowers n to match.
    int n = int(datos.resto.size());
    benchmark::Initialize(&n, datos.resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Everything is closed by hand while app and datos still exist; left to the globals'
    // destructors, the connections would outlast both.
    banco::cerrarSync();
    g_bare.reset();
    g_pos.reset();
    return 0;
}

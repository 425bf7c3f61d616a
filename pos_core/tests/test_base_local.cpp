/*
 * Opens BaseLocal databases and checks what they promise: the schema and settings after opening,
 * migration of older files, nested transactions, the configuration store, the outbox and WAL
 * checkpoints. The helpers read schema facts or single values through Sentencia on the same
 * connection, while fichaEnVersion builds an older file by hand that BaseLocal::abrir must then
 * bring to version 5. Tests that depend on the file itself (WAL, reopening, migration) work in a
 * temporary directory and the others in ":memory:". RelojFijo fixes the time where a stored
 * timestamp is compared.
 */
#include "apoyo_reloj.h"
#include "db/abrir_nativo.h"
#include "db/base_local.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "esperar.h"

namespace test_base_local {

namespace {
// Indexes that SQLite creates by itself for PRIMARY KEY and UNIQUE constraints have a null sql
// column, so the filter leaves just those made with CREATE INDEX. The order by name lets the
// result be compared with a fixed list.
QStringList indices(BaseLocal& b) {
    Sentencia s(b.db(), "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    QStringList r;
    while (s.paso())
        r << s.texto(0);
    return r;
}
int columnas(BaseLocal& b, const char* tabla) {
    Sentencia s(b.db(), QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(tabla)));
    int n = 0;
    while (s.paso())
        ++n;
    return n;
}
// The result of paso() can be ignored because a count(*) without GROUP BY yields exactly one row,
// even on an empty table.
qint64 contar(BaseLocal& b, const char* sql) {
    Sentencia s(b.db(), sql);
    s.paso();
    return s.entero(0);
}
// Reads the value as text, so numeric settings are compared with strings such as "2".
QString pragma(BaseLocal& b, const char* p) {
    Sentencia s(b.db(), QStringLiteral("PRAGMA %1").arg(QLatin1String(p)));
    s.paso();
    return s.texto(0);
}

// Builds a file at an older schema version with the real scripts.
void fichaEnVersion(const QString& ruta, int version, const char* datos) {
    // Opened directly and not through BaseLocal::abrir, which would migrate the file to the
    // current version at once.
    sqlite3* db = abrir_nativo::abrirSqlite(ruta);
    auto con = std::make_shared<Conexion>(db);
    for (int v = 1; v <= version; ++v)
        con->ejecutar(BaseLocal::scriptMigracion(v));
    // The data goes in after the last script, so the same INSERT has to fit the tables of
    // whichever version was asked for.
    con->ejecutar(datos);
    // Written last, this mark is what tells the file's version when it is opened again.
    con->ejecutar(QStringLiteral("PRAGMA user_version = %1").arg(version));
    // Closed here so that the caller can open the same path with no other connection on it.
    con->cerrar();
}
}  // namespace

TEST(BaseLocal, ArchivoNuevoQuedaEnVersion5ConSusIndices) {
    QTemporaryDir dir;
    auto b = BaseLocal::abrir(dir.filePath("tarvo.db"));
    EXPECT_EQ(b->versionEsquema(), 5);
    // WAL mode, synchronous 2 (FULL) and the 5000 ms busy timeout are settings of a file database;
    // foreign_keys must be switched on for each connection, since SQLite leaves it off by default.
    EXPECT_EQ(pragma(*b, "journal_mode"), "wal");
    EXPECT_EQ(pragma(*b, "synchronous"), "2");
    EXPECT_EQ(pragma(*b, "foreign_keys"), "1");
    EXPECT_EQ(pragma(*b, "busy_timeout"), "5000");
    // A negative cache_size counts KiB instead of pages: 65536 KiB is 64 MiB.
    EXPECT_EQ(pragma(*b, "cache_size"), "-65536");
    // The list must stay in byte order, as the query returns it: "venta_items_venta" comes before
    // "ventas_cliente" because '_' sorts before 's'. A new index in a migration has to be added
    // here in its place.
    QStringList esperados{"clientes_nombre", "clientes_rut", "movimientos_producto", "productos_barras_nocase",
                          "productos_categoria", "productos_en_venta", "productos_lista",
                          "productos_orden_categoria", "productos_orden_nombre", "productos_orden_precio",
                          "productos_orden_precio_mayor", "productos_orden_stock", "productos_sku_nocase",
                          "productos_stock_bajo", "productos_unidad", "sync_outbox_enviado", "sync_outbox_pendientes",
                          "turnos_un_abierto", "venta_items_venta", "ventas_cliente",
                          "ventas_confirmada", "ventas_pendientes"};
    EXPECT_EQ(indices(*b), esperados);
    EXPECT_EQ(columnas(*b, "productos"), 15);
    EXPECT_EQ(columnas(*b, "ventas"), 14);
    // The highest cid is the last column, which shows that costo was appended after the existing
    // ones.
    Sentencia ultima(b->db(), "SELECT name FROM pragma_table_info('productos') ORDER BY cid DESC LIMIT 1");
    ultima.paso();
    EXPECT_EQ(ultima.texto(0), "costo");
}

// SQLite cannot use WAL for an in-memory database and reports "memory" as its journal mode, yet
// the scripts and foreign keys apply as in a file.
TEST(BaseLocal, MemoriaNoPideWalPeroMigra) {
    auto b = BaseLocal::abrir(":memory:");
    EXPECT_EQ(b->versionEsquema(), 5);
    EXPECT_EQ(pragma(*b, "journal_mode"), "memory");
    EXPECT_EQ(pragma(*b, "foreign_keys"), "1");
}

TEST(BaseLocal, MigraDesdeCadaVersionConservandoDatos) {
    // The productos row has no column list, so its 14 values fit only a table of 14 columns. The
    // finished table has 15, with costo last, which is why the loop below stops at version 3.
    const char* datosV1 =
        "INSERT INTO productos VALUES ('p1','P00001','780','Leche','Lácteos','kilo',990,1500,0,NULL,1,'leche',1,2);"
        "INSERT INTO turnos (id,numero,estado,abierto_ms,abierto_por,fondo_inicial) VALUES ('t1',1,'abierto',1,'u',0);"
        "INSERT INTO ventas (id,folio,estado,turno_id,creada_ms,confirmada_ms,subtotal,total) "
        "VALUES ('v1',1,'confirmada','t1',1,1,990,990);"
        "INSERT INTO venta_items VALUES ('i1','v1',0,'p1','P00001','Leche','kilo',990,1000,990);";
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        QTemporaryDir dir;
        QString ruta = dir.filePath("vieja.db");
        fichaEnVersion(ruta, version, datosV1);
        auto b = BaseLocal::abrir(ruta);
        EXPECT_EQ(b->versionEsquema(), 5);
        Sentencia s(b->db(), "SELECT sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas, "
                             "busqueda, creado_ms, actualizado_ms, costo FROM productos");
        ASSERT_TRUE(s.paso());
        EXPECT_EQ(s.texto("sku"), "P00001");
        EXPECT_EQ(s.texto("codigo_barras"), "780");
        EXPECT_EQ(s.texto("categoria"), "Lácteos");
        EXPECT_EQ(s.entero("stock_milesimas"), 1500);
        EXPECT_EQ(s.entero("actualizado_ms"), 2);
        // A product from before the column existed has an unknown cost, which must stay null and
        // not turn into 0.
        EXPECT_TRUE(s.esNulo("costo"));
        // The sale line refers to rows of migrated tables; a count of 1 shows that it was neither
        // dropped nor doubled on the way.
        EXPECT_EQ(contar(*b, "SELECT count(*) FROM venta_items"), 1);
        // After the rebuild any unit code of 1 to 60 characters is accepted.
        b->db()->ejecutar("UPDATE productos SET unidad = 'otra:1:Litro'");
    }
}

TEST(BaseLocal, MigracionConHuerfanosFallaYQuedaEnVersion1) {
    QTemporaryDir dir;
    QString ruta = dir.filePath("huerfana.db");
    // The line points to a sale 'nadie' that does not exist. It gets in because foreign keys are
    // not enforced on the connection that builds the file, so the migration is the first to notice
    // it.
    fichaEnVersion(ruta, 1, "INSERT INTO venta_items VALUES ('i1','nadie',0,'p','s','n','unidad',1,1000,1);");
    try {
        BaseLocal::abrir(ruta);
        FAIL() << "debía fallar";
    } catch (const ErrorEstado& e) {
        // The v2 in the message is the step that failed, the first one after the file's version 1.
        EXPECT_EQ(e.mensaje(), "La actualización de la base dejó datos sin relación (v2).");
    }
    // A plain connection again: BaseLocal::abrir would retry the migration and throw before the
    // version could be read.
    sqlite3* db = abrir_nativo::abrirSqlite(ruta);
    auto con = std::make_shared<Conexion>(db);
    Sentencia s(con, "PRAGMA user_version");
    s.paso();
    EXPECT_EQ(s.entero(0), 1);
}

TEST(BaseLocal, TransaccionesAnidadasUsanPuntosDeGuardado) {
    auto b = BaseLocal::abrir(":memory:");
    // The inner failure is caught inside the outer function, so the outer transaction sees no
    // error. Only the work since the inner one began is undone: "a" and "c" are committed and "b"
    // is not.
    b->transaccion([&] {
        b->guardarConfig("a", QString("1"));
        try {
            b->transaccion([&] {
                b->guardarConfig("b", QString("2"));
                throw ErrorPos("no");
            });
        } catch (const ErrorPos&) {
        }
        b->guardarConfig("c", QString("3"));
    });
    EXPECT_EQ(b->leerConfig("a"), QString("1"));
    EXPECT_FALSE(b->leerConfig("b").has_value()) << "la escritura interna fallida no debe quedar";
    EXPECT_EQ(b->leerConfig("c"), QString("3"));
    EXPECT_FALSE(b->enTransaccion());

    // Uncaught, the inner failure rolls back the outer work too.
    EXPECT_THROW(b->transaccion([&] {
        b->guardarConfig("d", QString("4"));
        b->transaccion([&] { throw ErrorPos("no"); });
    }),
                 ErrorPos);
    EXPECT_FALSE(b->leerConfig("d").has_value());
    EXPECT_FALSE(b->enTransaccion());
}

TEST(BaseLocal, FallaDeEscrituraPropagaLaCausaOriginal) {
    auto b = BaseLocal::abrir(":memory:");
    try {
        b->transaccion([&] {
            b->guardarConfig("a", QString("1"));
            // Makes the write of "b" fail as if the disk were full. The caller must receive that
            // SQLITE_FULL and not some later error from undoing the transaction, and "a", written
            // before the failure, must be gone.
            sqlite::fallarPaso(1, SQLITE_FULL);
            b->guardarConfig("b", QString("2"));
        });
        FAIL();
    } catch (const ErrorSqlite& e) {
        EXPECT_EQ(e.codigoPrimario(), SQLITE_FULL);
    }
    EXPECT_FALSE(b->leerConfig("a").has_value());
    EXPECT_FALSE(b->enTransaccion());
}

TEST(BaseLocal, TransaccionLargaNoSeAnida) {
    auto b = BaseLocal::abrir(":memory:");
    b->transaccion([&] {
        try {
            // The try holds both the call and the wait, so the refusal is caught whether it is
            // thrown at once or when the task is awaited.
            auto t = b->transaccionLarga<int>([]() -> QCoro::Task<int> { co_return 1; });
            pruebas::esperar(std::move(t));
            FAIL();
        } catch (const ErrorEstado& e) {
            EXPECT_EQ(e.mensaje(), "Ya hay una transacción abierta.");
        }
    });
    // With no transaction open the long one runs: the value of co_return reaches the caller and
    // its write is committed.
    auto t = b->transaccionLarga<int>([&]() -> QCoro::Task<int> {
        b->guardarConfig("x", QString("y"));
        co_return 7;
    });
    EXPECT_EQ(pruebas::esperar(std::move(t)), 7);
    EXPECT_EQ(b->leerConfig("x"), QString("y"));
}

TEST(BaseLocal, ConfigYSobreDeLaCola) {
    RelojFijo reloj(1736085789123);  // 2025-01-05T14:03:09.123Z
    auto b = BaseLocal::abrir(":memory:");
    b->guardarConfig("k", QString("1"));
    b->guardarConfig("k", QString("2"));
    EXPECT_EQ(b->leerConfig("k"), QString("2"));
    // An empty string is a stored value, distinct from an absent key; writing nullopt is what
    // removes the key.
    b->guardarConfig("k", QString(""));
    EXPECT_EQ(b->leerConfig("k"), QString(""));
    b->guardarConfig("k", std::nullopt);
    EXPECT_FALSE(b->leerConfig("k").has_value());

    // The payload is compared as exact text, so the keys must keep their insertion order (sorted,
    // foto would come first) and the null must be written out, not omitted.
    Json datos;
    datos["nombre"] = "Ñandú";
    datos["precio"] = 990;
    datos["foto"] = nullptr;
    QString op1, op2;
    b->transaccion([&] {
        op1 = b->encolar("producto", "p1", datos);
        op2 = b->encolar("cliente", "c1", Json::object());
    });
    Sentencia s(b->db(), "SELECT op_id, tipo, entidad_id, payload, creado_ms, intentos, proximo_intento_ms, "
                         "enviado_ms FROM sync_outbox ORDER BY seq");
    ASSERT_TRUE(s.paso());
    // Read after encolar has run; the dereference needs the key to exist by then, and the envelope
    // must carry this same value.
    const QString tarvo = *b->leerConfig("tarvo_id");
    EXPECT_EQ(s.texto("payload"), QStringLiteral("{\"op_id\":\"%1\",\"tipo\":\"producto\",\"tarvo_id\":\"%2\","
                                                 "\"creado_en\":\"2025-01-05T14:03:09.123Z\",\"datos\":"
                                                 "{\"nombre\":\"Ñandú\",\"precio\":990,\"foto\":null}}")
                                      .arg(op1, tarvo));
    EXPECT_EQ(s.entero("creado_ms"), 1736085789123);
    // A null enviado_ms marks a row that is still to be sent.
    EXPECT_TRUE(s.esNulo("enviado_ms"));
    ASSERT_TRUE(s.paso());
    EXPECT_TRUE(s.texto("payload").contains(tarvo));

    // A change rolled back takes its outbox row with it.
    EXPECT_THROW(b->transaccion([&] {
        b->encolar("producto", "p2", datos);
        throw ErrorPos("x");
    }),
                 ErrorPos);
    EXPECT_EQ(contar(*b, "SELECT count(*) FROM sync_outbox"), 2);
}

// `filas` rows of about a page each in one commit.
void escribirPaginas(BaseLocal& b, int desde, int filas = 1500) {
    // Two rows of 3000 characters do not fit in SQLite's default page of 4096 bytes, so `filas`
    // rows dirty about that many pages. The number at the end of each value ties it to its key.
    const QString relleno(3000, QLatin1Char('x'));
    b.transaccion([&] {
        for (int i = desde; i < desde + filas; ++i)
            b.guardarConfig(QStringLiteral("relleno_%1").arg(i), relleno + QString::number(i));
    });
}

TEST(BaseLocal, UnaConfirmacionGrandeSeCopiaAlArchivoEnOtroHiloYAlCerrarNadaQuedaAfuera) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("tarvo.db");
    auto b = BaseLocal::abrir(ruta);
    // A database in a file has the background checkpoint object that the rest of the test watches.
    ASSERT_NE(b->db()->puntoDeControl(), nullptr);
    // Small commits past the threshold (a day of sales): the one that crosses it copies the WAL itself, as
    // SQLite does, so that the WAL starts over.
    qint64 antes = QFileInfo(ruta).size();
    // Ten commits of 150 rows write keys 0 to 1499. The main file grows only when the WAL is
    // copied into it, so growth of over 3,000,000 bytes with 0 completed by the worker shows that
    // a commit did the copying.
    for (int i = 0; i < 10; ++i)
        escribirPaginas(*b, i * 150, 150);
    EXPECT_GT(QFileInfo(ruta).size(), antes + 1000 * 3000);
    EXPECT_EQ(b->db()->puntoDeControl()->completados(), 0);
    // More than a thousand pages in one commit (an import): the worker alone brings them into the file.
    antes = QFileInfo(ruta).size();
    escribirPaginas(*b, 1500);
    // The worker runs on its own thread, so the test polls for its completion before measuring the
    // file.
    EXPECT_TRUE(pruebas::esperarQue([&] { return b->db()->puntoDeControl()->completados() >= 1; }));
    EXPECT_GT(QFileInfo(ruta).size(), antes + 1500 * 3000);
    // Closed while the worker may still be copying: it waits, the last connection merges the rest and removes
    // the WAL, and everything is there on the next open.
    escribirPaginas(*b, 3000);
    b->cerrar();
    EXPECT_FALSE(QFileInfo::exists(ruta + "-wal"));
    auto otra = BaseLocal::abrir(ruta);
    // Three batches of 1500 rows, keys 0 to 4499, make 4500; the last key's value is then checked
    // whole.
    EXPECT_EQ(contar(*otra, "SELECT count(*) FROM configuracion WHERE clave LIKE 'relleno_%'"), 4500);
    EXPECT_EQ(otra->leerConfig("relleno_4499"), QString(3000, QLatin1Char('x')) + "4499");
    // A caller's own full checkpoint waits for the worker's instead of finding the file busy.
    escribirPaginas(*otra, 4500);
    otra->db()->vaciarWal();
    EXPECT_EQ(QFileInfo(ruta + "-wal").size(), 0);
}

TEST(BaseLocal, CerradaRechazaTodoUso) {
    auto b = BaseLocal::abrir(":memory:");
    // Prepared before closing and still alive afterwards: using it must throw ErrorEstado and not
    // reach the closed connection.
    Sentencia viva(b->db(), "SELECT 1");
    b->cerrar();
    // A second close does nothing.
    b->cerrar();
    EXPECT_THROW(b->leerConfig("x"), ErrorEstado);
    EXPECT_THROW(b->transaccion([] {}), ErrorEstado);
    EXPECT_THROW(viva.paso(), ErrorEstado);
    // Unlike the other calls, this query answers false on a closed base instead of throwing.
    EXPECT_FALSE(b->enTransaccion());
}

}  // namespace test_base_local

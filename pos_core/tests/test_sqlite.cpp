// The connection keeps prepared statements for reuse; a reused one must behave exactly like a fresh one.
#include "db/sqlite.h"

#include <gtest/gtest.h>
#include <memory>

namespace test_sqlite {

namespace {
ConexionPtr memoria() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open");
    auto con = std::make_shared<Conexion>(db);
    con->ejecutar("CREATE TABLE t (n INTEGER UNIQUE, texto TEXT); INSERT INTO t VALUES (1,'a'),(2,'b'),(3,'c');");
    return con;
}
}  // namespace

TEST(SentenciaReusada, EmpiezaSinEnlacesYDesdeLaPrimeraFila) {
    auto con = memoria();
    const char* sql = "SELECT n FROM t WHERE ?1 IS NULL OR n >= ?1 ORDER BY n";
    {
        Sentencia s(con, sql);
        s.args(qint64(2));
        ASSERT_TRUE(s.paso());
        EXPECT_EQ(s.entero("n"), 2);  // left mid-way, with a binding
    }
    Sentencia s(con, sql);  // the same text: the kept statement
    ASSERT_TRUE(s.paso());
    EXPECT_EQ(s.entero("n"), 1);  // no binding survived, no row skipped
    int filas = 1;
    while (s.paso())
        ++filas;
    EXPECT_EQ(filas, 3);
}

TEST(SentenciaReusada, DosVivasConElMismoTextoNoSeMezclan) {
    auto con = memoria();
    const char* sql = "SELECT n FROM t WHERE n >= ? ORDER BY n";
    Sentencia a(con, sql);
    a.args(qint64(1));
    Sentencia b(con, sql);
    b.args(qint64(3));
    ASSERT_TRUE(a.paso());
    ASSERT_TRUE(b.paso());
    EXPECT_EQ(a.entero(0), 1);
    EXPECT_EQ(b.entero(0), 3);
    ASSERT_TRUE(a.paso());
    EXPECT_EQ(a.entero(0), 2);
    EXPECT_FALSE(b.paso());
}

TEST(SentenciaReusada, VeColumnasNuevasYSigueTrasUnaFalla) {
    auto con = memoria();
    const char* ins = "INSERT INTO t (n, texto) VALUES (?, ?)";
    EXPECT_THROW(Sentencia(con, ins).args(qint64(1), QStringLiteral("x")).ejecutar(), ErrorSqlite);
    Sentencia(con, ins).args(qint64(4), QStringLiteral("d")).ejecutar();  // the failed statement is usable again

    const char* todo = "SELECT * FROM t WHERE n = 4";
    {
        Sentencia s(con, todo);
        ASSERT_TRUE(s.paso());
        EXPECT_THROW(s.indice("extra"), ErrorArgumento);
    }
    con->ejecutar("ALTER TABLE t ADD COLUMN extra INTEGER DEFAULT 7");
    Sentencia s(con, todo);
    ASSERT_TRUE(s.paso());
    EXPECT_EQ(s.texto("texto"), QStringLiteral("d"));
    EXPECT_EQ(s.entero("extra"), 7);
}

TEST(SentenciaColumnas, PorNombreEnCualquierOrdenYLaPrimeraDeNombresRepetidos) {
    auto con = memoria();
    Sentencia s(con, "SELECT 1 AS a, 2 AS b, 3 AS a, 4 AS c");
    ASSERT_TRUE(s.paso());
    EXPECT_EQ(s.entero("c"), 4);
    EXPECT_EQ(s.entero("b"), 2);
    EXPECT_EQ(s.entero("a"), 1);  // after "b" the next "a" is the repeated one; the first still wins
    EXPECT_EQ(s.entero("c"), 4);
    EXPECT_EQ(s.entero("a"), 1);
    EXPECT_THROW(s.indice("d"), ErrorArgumento);
}

TEST(SentenciaReusada, CerrarConSentenciasGuardadasYVivas) {
    auto con = memoria();
    Sentencia(con, "SELECT n FROM t").paso();  // leaves one kept statement
    auto viva = std::make_unique<Sentencia>(con, "SELECT texto FROM t");
    ASSERT_TRUE(viva->paso());
    con->cerrar();
    EXPECT_THROW(viva->paso(), ErrorEstado);
    EXPECT_THROW(Sentencia(con, "SELECT n FROM t"), ErrorEstado);
    viva.reset();  // finalized after the close without touching a freed connection (ASan watches)
}

}  // namespace test_sqlite

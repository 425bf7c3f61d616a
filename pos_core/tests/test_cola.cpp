/*
 * Checks the outgoing queue in the table sync_outbox: which rows leave together, and what happens
 * after a failure. BaseLocal adds rows; ColaSync offers the next batch with siguientes and is then
 * told the outcome through marcarEnviada or marcarFallo. Rows leave in order of seq, so a failed
 * row at the head holds back those behind it until its waiting time ends. A row rejected
 * repeatedly is set aside for an hour and stops blocking. Waiting is simulated by moving the fixed
 * clock.
 */
#include "apoyo_reloj.h"
#include "sync/cola.h"

#include <gtest/gtest.h>

namespace test_cola {

namespace {
constexpr qint64 kAhora = 1736085789000; // 2025-01-05

// The members are built in the order declared: the clock is fixed before the database opens, and
// cola needs *base, so base must stay above it.
class Cola : public ::testing::Test {
protected:
    RelojFijo reloj{kAhora};
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(":memory:");
    ColaSync cola{*base};

    // Adds a row through the real path and returns its seq, taking the highest one as the row just
    // added.
    qint64 encolar(const QString& tipo, const QString& entidad, Json datos) {
        base->encolar(tipo, entidad, datos);
        Sentencia s(base->db(), "SELECT MAX(seq) FROM sync_outbox");
        s.paso();
        return s.entero(0);
    }
    qint64 producto(const QString& id, bool eliminado = false) {
        Json d;
        d["producto"] = {{"id", id.toStdString()}, {"nombre", "x"}};
        if (eliminado)
            d["eliminado"] = true;
        return encolar("producto", id, d);
    }
    qint64 venta(const QString& id) {
        return encolar("venta", id, Json{{"venta", {{"id", id.toStdString()}}}});
    }
    // Writes columns directly, to put a row in a state that would otherwise need several failures.
    // The assignment is pasted into the SQL as it is, so text values need their own quotes.
    void fijar(qint64 seq, const char* asignacion) {
        base->db()->ejecutar(
            QStringLiteral("UPDATE sync_outbox SET %1 WHERE seq = %2").arg(asignacion).arg(seq));
    }
    std::vector<qint64> lote() {
        std::vector<qint64> r;
        for (const auto& op : cola.siguientes())
            r.push_back(op.seq);
        return r;
    }
    // Gives an absolute time in milliseconds, so tests subtract the current clock to get the wait.
    qint64 proximo(qint64 seq) {
        Sentencia s(base->db(), "SELECT proximo_intento_ms FROM sync_outbox WHERE seq = ?");
        s.args(seq).paso();
        return s.entero(0);
    }
    QString error(qint64 seq) {
        Sentencia s(base->db(), "SELECT ultimo_error FROM sync_outbox WHERE seq = ?");
        s.args(seq).paso();
        return s.texto(0);
    }
};
} // namespace

TEST_F(Cola, VaciaNoTieneNada) {
    EXPECT_TRUE(cola.siguientes().isEmpty());
    EXPECT_FALSE(cola.siguiente());
    EXPECT_EQ(cola.pendientes(), 0);
    EXPECT_EQ(cola.apartadas(), 0);
    EXPECT_FALSE(cola.ultimoEnvioMs());
    EXPECT_FALSE(cola.ultimoError());
    // A seq that does not exist gives false, not an error.
    EXPECT_FALSE(cola.marcarFallo(99, "x", true));
}

TEST_F(Cola, LoteDeProductosDistintosSinSaltarFilas) {
    // The batch stops at the second change of A and does not jump over it, so one batch never
    // holds two versions of this product. a2 leaves once a and b are sent.
    const qint64 a = producto("A"), b = producto("B"), a2 = producto("A");
    EXPECT_EQ(lote(), (std::vector<qint64>{a, b}));
    const auto ops = cola.siguientes();
    EXPECT_EQ(ops[0].tipo, "producto");
    EXPECT_EQ(ops[0].payload["datos"]["producto"]["id"], "A");
    // op_id comes first because keys keep their insertion order; sorted, "datos" would precede it.
    EXPECT_EQ(ops[0].payload.begin().key(), "op_id");

    cola.marcarEnviada(a);
    cola.marcarEnviada(b);
    EXPECT_EQ(lote(), (std::vector<qint64>{a2}));
}

TEST_F(Cola, LoteDeDiezComoMaximo) {
    std::vector<qint64> seqs;
    for (int i = 0; i < 12; ++i)
        seqs.push_back(producto(QStringLiteral("P%1").arg(i)));
    const auto primero = lote();
    // Twelve rows leave as ten and then two.
    ASSERT_EQ(primero, std::vector<qint64>(seqs.begin(), seqs.begin() + 10));
    for (qint64 s : primero)
        cola.marcarEnviada(s);
    EXPECT_EQ(lote(), std::vector<qint64>(seqs.begin() + 10, seqs.end()));
}

TEST_F(Cola, LoQueViajaSolo) {
    const qint64 v = venta("V1");
    producto("A");
    EXPECT_EQ(lote(), (std::vector<qint64>{v})) << "una venta viaja sola";
    cola.marcarEnviada(v);

    const qint64 a = producto("B");
    const qint64 borrado = producto("C", true);
    // Removes the rows before B, including the product A still pending from above, so that B is at
    // the head.
    base->db()->ejecutar(QStringLiteral("DELETE FROM sync_outbox WHERE seq < %1").arg(a));
    EXPECT_EQ(lote(), (std::vector<qint64>{a})) << "el lote para antes de una eliminación";
    cola.marcarEnviada(a);
    producto("D");
    EXPECT_EQ(lote(), (std::vector<qint64>{borrado})) << "la eliminación va sola";

    cola.marcarEnviada(borrado);
    // Marks all rows as sent, including D, which leaves the customer added next as the only
    // pending row.
    base->db()->ejecutar("UPDATE sync_outbox SET enviado_ms = 1");
    const qint64 cliente = encolar("cliente", "K", Json{{"cliente", {{"id", "K"}}}});
    EXPECT_EQ(lote().front(), cliente);
    EXPECT_EQ(lote().size(), 1u);
}

TEST_F(Cola, CabezaEnEsperaBloqueaLaCola) {
    const qint64 a = producto("A");
    const qint64 b = producto("B");
    // The last argument tells whether the server rejected the data; false means another failure,
    // such as no connection. B never failed, yet it waits too, because overtaking the head would
    // change the order.
    cola.marcarFallo(a, "Sin conexión: No hay conexión con el servidor", false);
    RelojFijo::poner(kAhora + 2000);
    EXPECT_TRUE(cola.siguientes().isEmpty()) << "la cabeza espera 5 s";
    RelojFijo::poner(kAhora + 5000);
    // The row is due at exactly 5000 ms, not one millisecond later.
    EXPECT_EQ(lote(), (std::vector<qint64>{a, b}));

    // A later row that is waiting ends the batch.
    const qint64 c = producto("C");
    const qint64 d = producto("D");
    cola.marcarEnviada(a);
    cola.marcarEnviada(b);
    RelojFijo::poner(kAhora + 10000);
    // d now waits until 15 s while c is ready at 10 s, so the batch holds only c.
    cola.marcarFallo(d, "falla", false);
    EXPECT_EQ(lote(), (std::vector<qint64>{c}));
}

TEST_F(Cola, EsperasDeReintento) {
    // The wait is 5 s doubled for each earlier attempt, up to 300 s: five earlier attempts give
    // 5000 × 32 = 160000, and six would give 320000 and are capped. A rejection with four or more
    // earlier attempts, the fifth or later, sets the row aside for 3600000 ms instead; with three
    // it still waits 40000.
    const struct {
        int intentosAntes;
        bool rechazado;
        qint64 esperaMs;
        bool apartada;
    } casos[] = {
        {0, false, 5000, false},   {1, false, 10000, false},  {2, false, 20000, false},
        {3, true, 40000, false},   {4, false, 80000, false},  {5, false, 160000, false},
        {6, false, 300000, false}, {9, false, 300000, false}, {4, true, 3600000, true},
        {7, true, 3600000, true},
    };
    for (const auto& k : casos) {
        const qint64 s = producto("A");
        fijar(s, QStringLiteral("intentos = %1").arg(k.intentosAntes).toUtf8());
        EXPECT_EQ(cola.marcarFallo(s, "No se aceptó", k.rechazado), k.apartada) << k.intentosAntes;
        EXPECT_EQ(proximo(s) - kAhora, k.esperaMs) << k.intentosAntes << " " << k.rechazado;
        // A rejection is stored with the prefix "Rechazado: ", and other failures keep their text
        // unchanged.
        EXPECT_EQ(error(s), k.rechazado ? "Rechazado: No se aceptó" : "No se aceptó");
        cola.marcarEnviada(s);
    }
}

TEST_F(Cola, ApartadaSeSaltaHastaSuHora) {
    const qint64 a = producto("A");
    const qint64 b = producto("B");
    // Four earlier attempts make the next rejection the fifth, the one that sets the row aside.
    fijar(a, "intentos = 4");
    EXPECT_TRUE(cola.marcarFallo(a, "precio inválido", true));
    EXPECT_EQ(cola.apartadas(), 1);
    EXPECT_EQ(cola.ultimoError(), "Rechazado: precio inválido");
    EXPECT_EQ(lote(), (std::vector<qint64>{b})) << "la apartada no bloquea";
    cola.marcarEnviada(b);
    EXPECT_TRUE(cola.siguientes().isEmpty());

    RelojFijo::poner(kAhora + 3600000);
    EXPECT_EQ(lote(), (std::vector<qint64>{a})) << "pasada la hora se intenta de nuevo";

    // A failure of another kind ends the setting aside: the row blocks again with the normal back-off.
    EXPECT_FALSE(cola.marcarFallo(a, "Sin conexión: No hay conexión con el servidor", false));
    EXPECT_EQ(cola.apartadas(), 0);
    EXPECT_EQ(proximo(a) - (kAhora + 3600000), 160000) << "sexto intento";
    // C is ready, but the failed row is again at the head and blocks it.
    producto("C");
    EXPECT_TRUE(cola.siguientes().isEmpty());

    cola.adelantarReintentos();
    EXPECT_EQ(lote().front(), a);
}

TEST_F(Cola, SinConexionNuncaSeAparta) {
    const qint64 a = producto("A");
    // Eight failures pass the count of five, but none is a rejection, so the row stays in the
    // normal queue.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(cola.marcarFallo(a, "Sin conexión: No hay conexión con el servidor", false));
    EXPECT_EQ(cola.apartadas(), 0);
    EXPECT_EQ(cola.pendientes(), 1);
}

TEST_F(Cola, AdelantarIncluyeApartadas) {
    const qint64 a = producto("A");
    fijar(a, "intentos = 6");
    cola.marcarFallo(a, "x", true);
    const qint64 b = venta("V");
    cola.marcarFallo(b, "y", false);
    cola.adelantarReintentos();
    EXPECT_EQ(proximo(a), 0);
    EXPECT_EQ(proximo(b), 0);
    // Both rows are due again, and the batch stops before the sale, which travels alone.
    EXPECT_EQ(lote(), (std::vector<qint64>{a}));
}

TEST_F(Cola, ApartadasSuperadasSeDanPorEnviadas) {
    const qint64 p = producto("A");
    const qint64 v = venta("V");
    // Attempts, error prefix and waiting time are all that is set here, and they are enough for
    // the row to count as set aside.
    fijar(p, "intentos = 5, ultimo_error = 'Rechazado: x', proximo_intento_ms = " +
                 QByteArray::number(kAhora + 1000000));
    fijar(v, "intentos = 5, ultimo_error = 'Rechazado: x', proximo_intento_ms = " +
                 QByteArray::number(kAhora + 1000000));
    // Newer rows for the same product and the same sale. B gets none, so nothing can replace its
    // row.
    const qint64 p2 = producto("A");
    const qint64 v2 = venta("V");
    const qint64 otro = producto("B");
    fijar(otro, "intentos = 5, ultimo_error = 'Rechazado: x', proximo_intento_ms = " +
                    QByteArray::number(kAhora + 1000000));
    EXPECT_EQ(cola.apartadas(), 3);

    // Nothing newer was sent yet: nothing is dropped.
    EXPECT_EQ(lote(), (std::vector<qint64>{p2}));
    EXPECT_EQ(cola.apartadas(), 3);

    RelojFijo::poner(kAhora + 10);
    cola.marcarEnviada(p2);
    cola.marcarEnviada(v2);
    // Sending p2 makes the old p pointless, since it carries an earlier state of the same product.
    // The sale is not replaced by a later row with its id, and B has no newer row, so those two
    // remain.
    EXPECT_TRUE(cola.siguientes().isEmpty());
    EXPECT_EQ(cola.apartadas(), 2) << "la venta y el otro producto siguen apartados";
    EXPECT_EQ(cola.pendientes(), 2);
    Sentencia s(base->db(), "SELECT enviado_ms FROM sync_outbox WHERE seq = ?");
    s.args(p).paso();
    // The replaced row is not deleted but marked as sent at the current time, so it leaves the
    // pending count.
    EXPECT_EQ(s.entero(0), kAhora + 10);
    EXPECT_EQ(cola.ultimoEnvioMs(), kAhora + 10);
}

TEST_F(Cola, FilasDanadasFallan) {
    const qint64 a = producto("A");
    // Valid JSON of the wrong kind must fail like broken JSON. An exception keeps a damaged row
    // visible, where skipping it would lose an operation unnoticed.
    fijar(a, "payload = '[1,2]'");
    EXPECT_THROW(cola.siguientes(), ErrorEstado);
    fijar(a, "payload = 'no es json'");
    EXPECT_THROW(cola.siguiente(), ErrorEstado);
    // SQLite can hold text in a column meant for numbers, so the read has to check the type
    // itself.
    fijar(a, "payload = '{}', intentos = 'mucho'");
    EXPECT_THROW(cola.siguiente(), ErrorEstado);
}

TEST_F(Cola, UltimoErrorEsElDeLaFilaMasAntigua) {
    const qint64 a = producto("A");
    const qint64 b = producto("B");
    // B fails first and A afterwards, so the latest failure and the oldest row happen to be the
    // same here. What decides is shown below: once A is sent, the error of B, the oldest row left,
    // is reported.
    cola.marcarFallo(b, "segundo", false);
    cola.marcarFallo(a, "primero", false);
    EXPECT_EQ(cola.ultimoError(), "primero");
    cola.marcarEnviada(a);
    EXPECT_EQ(cola.ultimoError(), "segundo");
    EXPECT_EQ(cola.pendientes(), 1);
}

}  // namespace test_cola

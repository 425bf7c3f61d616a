/*
 * Drives the sync engine against an in-memory database, a fixed clock and a scripted destination,
 * then checks what was sent, what sync_outbox recorded and which status was published. Tests queue
 * changes, call sincronizar() and turn the event loop until the pass ends; its result is the
 * number of changes sent. When the destination holds its sends, a test can inspect or disturb the
 * engine in the middle of a pass and then emit soltar() to let it go on. The clock is moved by
 * hand, so retry times can be compared exactly.
 */
#include "apoyo_reloj.h"
#include "db/base_local.h"
#include "esperar.h"
#include "sync/motor.h"

#include <QCoroSignal>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace test_motor_sync {

namespace {
constexpr qint64 kInicio = 1736085789123;  // 2025-01-05T14:03:09.123Z

// A destination that answers from a script. With `retener` every send waits until soltar() is emitted.
class DestinoGuion : public QObject, public DestinoSync {
    Q_OBJECT
public:
    bool listo = true;
    bool retener = false;
    // Sends that have started and not yet been released.
    int enVuelo = 0;
    // Highest value enVuelo reached, which shows how many changes the engine sends at once.
    int maxEnVuelo = 0;
    QStringList enviados;  // op_id of each send, in the order they started
    // Runs after the send is released. While it is empty, each send is accepted.
    std::function<void(const Json& sobre)> respuesta;  // throws to refuse

    bool configurado() override { return listo; }
    // The payload is taken by value so that it lives in the coroutine frame, whatever the caller
    // does while the send is suspended.
    QCoro::Task<void> enviar(QString payload) override {
        const Json sobre = Json::parse(payload.toStdString());
        enviados << QString::fromStdString(sobre["op_id"].get<std::string>());
        ++enVuelo;
        maxEnVuelo = std::max(maxEnVuelo, enVuelo);
        // Sends that are waiting share this signal, so one emit resumes them together. A batch
        // that starts later needs its own emit.
        if (retener)
            co_await qCoro(this, &DestinoGuion::soltar);
        // Counted down before respuesta runs, so a refusal that throws does not leave enVuelo too
        // high.
        --enVuelo;
        if (respuesta)
            respuesta(sobre);
    }
signals:
    void soltar();
};

// Turns the event loop until the condition holds. It throws when the wait gives up, which ends the
// test there instead of letting it go on from a state it never reached.
void girarHasta(const std::function<bool()>& cond) {
    if (!pruebas::esperarQue(cond))
        throw std::runtime_error("la condición no llegó");
}

// The retry columns of one sync_outbox row; error and enviado are empty while the column is null.
struct Fila {
    qint64 intentos;
    std::optional<QString> error;
    qint64 proximo;
    std::optional<qint64> enviado;
};

class MotorSyncTest : public ::testing::Test {
protected:
    // Declared first so that the clock is already fixed when the database is opened.
    RelojFijo reloj{kInicio};
    // Database, queue, destination and engine are declared in order of dependence, so they are
    // destroyed in reverse and the engine goes before what it refers to. The pointers let a test
    // destroy them earlier.
    std::unique_ptr<BaseLocal> base = BaseLocal::abrir(QStringLiteral(":memory:"));
    std::unique_ptr<ColaSync> cola = std::make_unique<ColaSync>(*base);
    DestinoGuion destino;
    std::unique_ptr<MotorSync> motor = std::make_unique<MotorSync>(*cola, destino);
    QList<InfoSync> publicados;

    void SetUp() override {
        QObject::connect(motor.get(), &MotorSync::infoSync, [this](const InfoSync& i) { publicados << i; });
    }

    // Queues a product change inside a transaction and returns its op_id, the key that fila() and
    // the destination's log use. The data is minimal because the scripted destination reads just
    // the op_id.
    QString producto(const QString& id) {
        Json datos = {{"producto", {{"id", id.toStdString()}, {"sku", "P1"}, {"nombre", "x"}}}, {"movimiento", nullptr}};
        return base->transaccion([&] { return base->encolar(QStringLiteral("producto"), id, datos); });
    }
    QString venta(const QString& id) {
        Json datos = {{"venta", {{"id", id.toStdString()}}}, {"items", Json::array()}};
        return base->transaccion([&] { return base->encolar(QStringLiteral("venta"), id, datos); });
    }
    Fila fila(const QString& opId) {
        Sentencia s(base->db(), "SELECT intentos, ultimo_error, proximo_intento_ms, enviado_ms FROM sync_outbox WHERE op_id = ?");
        s.args(opId);
        // paso() moves to the row, so it has to run before the columns are read.
        EXPECT_TRUE(s.paso());
        return {s.entero("intentos"), s.textoOpt("ultimo_error"), s.entero("proximo_intento_ms"), s.enteroOpt("enviado_ms")};
    }
    static QString opDe(const Json& sobre) { return QString::fromStdString(sobre["op_id"].get<std::string>()); }
};
}  // namespace

TEST_F(MotorSyncTest, SinDestinoConfiguradoSoloPublicaYNoLeeLaCola) {
    destino.listo = false;
    const QString op = producto(QStringLiteral("a"));
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    EXPECT_TRUE(destino.enviados.isEmpty());
    EXPECT_EQ(fila(op).intentos, 0);
    ASSERT_EQ(publicados.size(), 1);
    // The fields are status, changes still pending, message and time of the last successful sync.
    // The pending change is counted even though nothing is sent.
    EXPECT_EQ(publicados[0], (InfoSync{EstadoSync::noConfigurado, 1, std::nullopt, std::nullopt}));
}

TEST_F(MotorSyncTest, DoceProductosViajanDiezALaVezYLuegoDos) {
    QStringList ops;
    for (int i = 0; i < 12; ++i)
        ops << producto(QStringLiteral("p%1").arg(i));
    destino.retener = true;
    auto pasada = motor->sincronizar();
    // Ten held sends are the full first batch; the other two products cannot start until these
    // finish.
    girarHasta([&] { return destino.enVuelo == 10; });
    EXPECT_EQ(destino.enviados, ops.mid(0, 10));
    emit destino.soltar();
    // The first ten have been counted down by now, so 2 means that the second batch is in flight.
    girarHasta([&] { return destino.enVuelo == 2; });
    EXPECT_EQ(destino.enviados.mid(10), ops.mid(10));
    emit destino.soltar();
    EXPECT_EQ(pruebas::esperar(std::move(pasada)), 12);
    EXPECT_EQ(destino.maxEnVuelo, 10);
    EXPECT_EQ(publicados.last(), (InfoSync{EstadoSync::sincronizado, 0, std::nullopt, kInicio}));

}

TEST_F(MotorSyncTest, LotesAByARepetidoNoViajanJuntos) {
    // Two changes to A with B between them. In flight together, the older A could reach the server
    // last and win, so the batch ends before the repeated id: A and B first, then A again.
    const QString a1 = producto(QStringLiteral("A")), b = producto(QStringLiteral("B")), a2 = producto(QStringLiteral("A"));
    destino.retener = true;
    auto pasada = motor->sincronizar();
    girarHasta([&] { return destino.enVuelo == 2; });
    EXPECT_EQ(destino.enviados, (QStringList{a1, b}));
    emit destino.soltar();
    girarHasta([&] { return destino.enVuelo == 1; });
    EXPECT_EQ(destino.enviados, (QStringList{a1, b, a2}));
    emit destino.soltar();
    EXPECT_EQ(pruebas::esperar(std::move(pasada)), 3);
}

TEST_F(MotorSyncTest, RechazoAlCuartoIntentoYAlQuintoQuedaApartadoUnaHora) {
    const QString malo = producto(QStringLiteral("malo"));
    // Three attempts already on record make the next refusal the fourth, one short of being set
    // aside.
    Sentencia(base->db(), "UPDATE sync_outbox SET intentos = 3").ejecutar();
    const QString mensaje = QStringLiteral("El servidor rechazó el cambio: duplicate key value violates unique constraint");
    destino.respuesta = [&](const Json& s) {
        // The second argument separates the two kinds of refusal: with true the change can be set
        // aside, with false, as in the permission test, it keeps blocking the queue.
        if (opDe(s) == malo)
            throw ErrorServidor(mensaje, true);
    };
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    Fila f = fila(malo);
    EXPECT_EQ(f.intentos, 4);
    EXPECT_EQ(f.error, QStringLiteral("Rechazado: ") + mensaje);
    // Attempt 4 waits 40 s. The waits in these tests, 5 s after attempt 1, 40 s after 4 and 300 s
    // after 7, fit a delay that doubles from 5 s and stops at 5 minutes.
    EXPECT_EQ(f.proximo, kInicio + 40000);
    // The published message is the bare one; the "Rechazado: " prefix goes into the row.
    EXPECT_EQ(publicados.last(), (InfoSync{EstadoSync::error, 1, mensaje, std::nullopt}));

    // Attempt 5 sets it aside; the pass goes on with what follows it.
    const QString otro = producto(QStringLiteral("otro"));
    const QString ventaOk = venta(QStringLiteral("v1"));
    // Exactly the stored retry time, so a change is due at that millisecond and not one later.
    RelojFijo::poner(kInicio + 40000);
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 2);
    f = fila(malo);
    EXPECT_EQ(f.intentos, 5);
    // The fifth refusal replaces the doubling delay with one hour, counted from the new clock
    // time.
    EXPECT_EQ(f.proximo, kInicio + 40000 + 3600000);
    EXPECT_TRUE(fila(otro).enviado.has_value());
    EXPECT_TRUE(fila(ventaOk).enviado.has_value());
    // The pass itself ended well, so estado() says sincronizado, while the published info reports
    // an error because one change is still set aside.
    EXPECT_EQ(motor->estado(), EstadoSync::sincronizado);
    EXPECT_EQ(publicados.last(),
              (InfoSync{EstadoSync::error, 1,
                        QStringLiteral("La nube no aceptó 1 cambio; lo demás ya se envió. Rechazado: ") + mensaje,
                        kInicio + 40000}));
}

TEST_F(MotorSyncTest, PermisoDenegadoNuncaQuedaApartadoYTrabaLaCola) {
    const QString op = producto(QStringLiteral("p"));
    const QString despues = venta(QStringLiteral("v"));
    // Six attempts are already past the five at which a rejected change is set aside, so the count
    // alone would not keep this one at the head.
    Sentencia(base->db(), "UPDATE sync_outbox SET intentos = 6 WHERE tipo = 'producto'").ejecutar();
    const QString mensaje = QStringLiteral("Permiso denegado en el servidor: Solo un administrador puede cambiar productos.");
    destino.respuesta = [&](const Json& s) {
        if (opDe(s) == op)
            throw ErrorServidor(mensaje, false);
    };
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    const Fila f = fila(op);
    EXPECT_EQ(f.intentos, 7);
    EXPECT_EQ(f.error, mensaje);
    // Five minutes and not an hour: the change stays in the normal retry cycle.
    EXPECT_EQ(f.proximo, kInicio + 300000);
    EXPECT_FALSE(fila(despues).enviado.has_value());
    // Both changes still count as pending, because the sale waits behind the refused product.
    EXPECT_EQ(publicados.last(), (InfoSync{EstadoSync::error, 2, mensaje, std::nullopt}));
}

TEST_F(MotorSyncTest, SinRedSeAnotaEnLaCabezaYLasDemasQuedanIntactas) {
    const QString v1 = venta(QStringLiteral("v1")), v2 = venta(QStringLiteral("v2")), v3 = venta(QStringLiteral("v3"));
    bool hayRed = false;
    destino.respuesta = [&](const Json&) {
        if (!hayRed)
            throw ErrorRed();
    };
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    // The pass stops at the first network failure, so v2 and v3 are not tried and keep zero
    // attempts.
    EXPECT_EQ(destino.enviados, QStringList{v1});
    const Fila f = fila(v1);
    EXPECT_EQ(f.intentos, 1);
    // The row stores the prefixed text; ultimoError() and the published info carry it without the
    // prefix.
    EXPECT_EQ(f.error, QStringLiteral("Sin conexión: No hay conexión con el servidor"));
    EXPECT_EQ(f.proximo, kInicio + 5000);
    for (const auto& op : {v2, v3}) {
        const Fila g = fila(op);
        EXPECT_EQ(g.intentos, 0);
        EXPECT_FALSE(g.error.has_value());
    }
    EXPECT_EQ(motor->ultimoError(), QStringLiteral("No hay conexión con el servidor"));
    EXPECT_EQ(publicados.last(),
              (InfoSync{EstadoSync::sinConexion, 3, QStringLiteral("No hay conexión con el servidor"), std::nullopt}));

    // Still inside the back-off: nothing is due, the status stays.
    RelojFijo::poner(kInicio + 2000);
    // Two seconds in, the 5 s delay of v1 has not run out, and the two sales behind it do not
    // overtake it.
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    EXPECT_EQ(publicados.last().estado, EstadoSync::sinConexion);

    hayRed = true;
    RelojFijo::poner(kInicio + 15000);
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 3);
    EXPECT_EQ(publicados.last(), (InfoSync{EstadoSync::sincronizado, 0, std::nullopt, kInicio + 15000}));
}

TEST_F(MotorSyncTest, ForzarEnviaLoQueEsperabaSuReintento) {
    const QString op = venta(QStringLiteral("v"));
    destino.respuesta = [](const Json&) { throw ErrorRed(); };
    pruebas::esperar(motor->sincronizar());
    // Leaves the function empty, so from here the destination accepts what it gets.
    destino.respuesta = nullptr;
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);  // waiting for its retry
    // With true the pass ignores the stored retry time; the clock has not moved since the failure.
    EXPECT_EQ(pruebas::esperar(motor->sincronizar(true)), 1);
    EXPECT_TRUE(fila(op).enviado.has_value());
}

TEST_F(MotorSyncTest, UnaPasadaPedidaDuranteOtraSoloPublica) {
    producto(QStringLiteral("a"));
    destino.retener = true;
    auto primera = motor->sincronizar();
    girarHasta([&] { return destino.enVuelo == 1; });
    const int antes = publicados.size();
    // Returns at once with 0 instead of waiting for the first pass, which is still held and could
    // not finish here.
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    EXPECT_EQ(publicados.size(), antes + 1);
    EXPECT_EQ(publicados.last().estado, EstadoSync::pendiente);
    EXPECT_EQ(destino.enviados.size(), 1);
    emit destino.soltar();
    EXPECT_EQ(pruebas::esperar(std::move(primera)), 1);
}

TEST_F(MotorSyncTest, IniciarDosVecesDejaUnTemporizadorYUnaPasadaEnseguida) {
    producto(QStringLiteral("a"));
    motor->iniciar();
    motor->iniciar();
    EXPECT_TRUE(motor->timerActivo());
    // This test makes no call to sincronizar(), so the queue can empty only through the pass that
    // iniciar() started.
    girarHasta([&] { return cola->pendientes() == 0; });
    EXPECT_EQ(destino.enviados.size(), 1);  // the second start found the first pass done or running
}

TEST_F(MotorSyncTest, DetenerEsperaLaPasadaEnCursoYNoDejaEmpezarOtra) {
    for (int i = 0; i < 12; ++i)
        producto(QStringLiteral("p%1").arg(i));
    destino.retener = true;
    auto pasada = motor->sincronizar();
    girarHasta([&] { return destino.enVuelo == 10; });
    bool detenido = false;
    // The lambda takes its data as parameters and captures nothing. The lambda object dies at the
    // end of this statement while its coroutine is still suspended, so captures would dangle; the
    // references point to objects that outlive it.
    auto espera = [](MotorSync& m, bool& listo) -> QCoro::Task<void> {
        co_await m.detener();
        listo = true;
    }(*motor, detenido);
    // Gives the loop a turn, so a detener() that did not wait for the pass would show up as
    // finished.
    QCoreApplication::processEvents();
    EXPECT_FALSE(detenido);
    // The timer stops right away, before the running batch has ended.
    EXPECT_FALSE(motor->timerActivo());
    emit destino.soltar();
    pruebas::esperar(std::move(espera));
    EXPECT_TRUE(detenido);
    EXPECT_FALSE(motor->ocupado());
    // The running batch was recorded; the next one waits for iniciar.
    EXPECT_EQ(pruebas::esperar(std::move(pasada)), 10);
    EXPECT_EQ(cola->pendientes(), 2);
    // After detener() a pass sends nothing, even with two changes pending, until iniciar() is
    // called again.
    EXPECT_EQ(pruebas::esperar(motor->sincronizar()), 0);
    EXPECT_EQ(destino.enviados.size(), 10);
    destino.retener = false;
    motor->iniciar();
    girarHasta([&] { return cola->pendientes() == 0; });
}

TEST_F(MotorSyncTest, LaBaseCerradaDuranteElEnvioTerminaLaPasadaConSuError) {
    producto(QStringLiteral("a"));
    destino.retener = true;
    auto pasada = motor->sincronizar();
    girarHasta([&] { return destino.enVuelo == 1; });
    // Closed between the send and the recording of its result. The failed write comes out of the
    // awaited pass as ErrorEstado.
    base->cerrar();
    emit destino.soltar();
    EXPECT_THROW(pruebas::esperar(std::move(pasada)), ErrorEstado);
    // The busy mark is cleared on the error path too; otherwise later passes would be turned away.
    EXPECT_FALSE(motor->ocupado());
}

TEST_F(MotorSyncTest, ElMotorDestruidoDuranteElEnvioNoSeTocaDespues) {
    producto(QStringLiteral("a"));
    destino.retener = true;
    auto pasada = motor->sincronizar();
    girarHasta([&] { return destino.enVuelo == 1; });
    // The engine goes first because it refers to the queue, and the queue to the database. The
    // suspended pass lives on in pasada.
    motor.reset();
    cola.reset();
    base.reset();
    emit destino.soltar();  // AddressSanitizer catches any touch of the freed engine, queue or database
    // The destination accepted the send, but with the engine gone nothing is recorded, so it does
    // not count.
    EXPECT_EQ(pruebas::esperar(std::move(pasada)), 0);
}

TEST_F(MotorSyncTest, DisposeCierraElFlujoYLaPasadaEnCursoNoTocaLaCola) {
    producto(QStringLiteral("a"));
    destino.retener = true;
    auto pasada = motor->sincronizar();
    girarHasta([&] { return destino.enVuelo == 1; });
    // Unlike the test that closes the database without dispose(), the pass now ends without an
    // error and publishes nothing more.
    motor->dispose();
    base->cerrar();  // what a restart does next
    const int antes = publicados.size();
    emit destino.soltar();
    EXPECT_NO_THROW(pruebas::esperar(std::move(pasada)));
    EXPECT_EQ(publicados.size(), antes);
}

}  // namespace test_motor_sync

#include "test_motor_sync.moc"

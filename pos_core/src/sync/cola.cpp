/*
 * Keeps the queue of operations waiting to be sent, stored in the table sync_outbox and taken in
 * seq order. siguientes() hands out the next batch, and the result of each operation comes back
 * through marcarEnviada or marcarFallo. A row is pending while enviado_ms is NULL, and sent rows
 * stay in the table because later queries read them. A failed head holds back the queue until its
 * retry time, except when it has been set aside after repeated refusals: then the rows behind it
 * may pass.
 */
#include "sync/cola.h"

#include "tiempo.h"

#include <QSet>
#include <algorithm>

namespace {
// Columns read for an operation, with the proximo_intento_ms the batch walk needs.
const char* const kColumnas = "seq, tipo, op_id, payload, intentos, proximo_intento_ms";
// A set-aside row (refused five or more times, last failure a refusal) that is still waiting.
const char* const kApartadaEsperando =
    "((intentos >= 5 AND ultimo_error LIKE 'Rechazado: %') AND proximo_intento_ms > ?)";
} // namespace

// The wait doubles from 5 s: attempts 1, 2 and 3 give 5000, 10000 and 20000 ms. Attempt 7 would
// give 320000 and is cut to 300000. Limiting k keeps the shift in range for any count.
qint64 ColaSync::esperaMs(int intentos) {
    const int k = std::clamp(intentos - 1, 0, 6);
    return std::clamp<qint64>(5000LL << k, 5000, 300000);
}

// SQLite does not force a column's declared type on its values, so the stored types are checked
// before reading. A damaged row throws and is not skipped.
OperacionSync ColaSync::_desdeFila(const Sentencia& s) {
    auto exigir = [&](const char* columna, int tipo) {
        if (s.tipo(s.indice(columna)) != tipo)
            throw ErrorEstado(
                QStringLiteral("Fila dañada en la cola de envío (columna %1).").arg(QLatin1String(columna)));
    };
    exigir("seq", SQLITE_INTEGER);
    exigir("tipo", SQLITE_TEXT);
    exigir("op_id", SQLITE_TEXT);
    exigir("payload", SQLITE_TEXT);
    exigir("intentos", SQLITE_INTEGER);
    OperacionSync op;
    op.seq = s.entero("seq");
    op.tipo = s.texto("tipo");
    op.texto = s.texto("payload");
    // With false as the last argument, bad JSON gives a discarded value instead of an exception,
    // and the is_object test catches it.
    op.payload = Json::parse(op.texto.toStdString(), nullptr, false);
    if (!op.payload.is_object())
        throw ErrorEstado(
            QStringLiteral("Fila dañada en la cola de envío (seq %1): el contenido no es un objeto.")
                .arg(op.seq));
    return op;
}

// The pointer leads into op.payload, so it is valid only while op lives unchanged.
const Json* ColaSync::_datos(const OperacionSync& op) {
    auto it = op.payload.find("datos");
    if (it == op.payload.end() || !it->is_object())
        return nullptr;
    return &*it;
}

std::optional<QString> ColaSync::_productoDe(const OperacionSync& op) {
    const Json* datos = _datos(op);
    if (!datos)
        return std::nullopt;
    auto p = datos->find("producto");
    if (p == datos->end() || !p->is_object())
        return std::nullopt;
    auto id = p->find("id");
    if (id == p->end() || !id->is_string())
        return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

bool ColaSync::_enviableEnGrupo(const OperacionSync& op) {
    if (op.tipo != QLatin1String("producto"))
        return false;
    const Json* datos = _datos(op);
    if (datos) {
        auto e = datos->find("eliminado");
        if (e != datos->end() && e->is_boolean() && e->get<bool>())
            return false;
    }
    // Without a product id two operations on one product could not be told apart: send it alone.
    return _productoDe(op).has_value();
}

std::optional<OperacionSync> ColaSync::siguiente() {
    const qint64 ahora = HoraChile::ahoraMs();
    Sentencia s(_base.db(), QStringLiteral("SELECT %1 FROM sync_outbox WHERE enviado_ms IS NULL AND NOT %2 "
                                           "ORDER BY seq LIMIT 1")
                                .arg(QLatin1String(kColumnas), QLatin1String(kApartadaEsperando)));
    // Set-aside rows are left out only while they wait. Once their time comes, their low seq puts
    // them at the head again.
    s.args(ahora);
    if (!s.paso())
        return std::nullopt;
    // The queue is strictly ordered: a head waiting for its retry holds back everything after it.
    if (s.entero("proximo_intento_ms") > ahora)
        return std::nullopt;
    return _desdeFila(s);
}

QList<OperacionSync> ColaSync::siguientes() {
    // This runs before siguiente() so that a superseded row cannot be picked as the head.
    if (apartadas() > 0)
        _descartarSuperadas();
    auto cabeza = siguiente();
    if (!cabeza)
        return {};
    QList<OperacionSync> lote{*cabeza};
    if (!_enviableEnGrupo(*cabeza))
        return lote;

    const qint64 ahora = HoraChile::ahoraMs();
    Sentencia s(_base.db(),
                QStringLiteral("SELECT %1 FROM sync_outbox WHERE enviado_ms IS NULL AND seq > ? AND NOT %2 "
                               "ORDER BY seq LIMIT ?")
                    .arg(QLatin1String(kColumnas), QLatin1String(kApartadaEsperando)));
    s.args(cabeza->seq, ahora, kTamanoLote - 1);
    QSet<QString> productos{*_productoDe(*cabeza)};
    // The walk stops at the first row that does not fit and never skips it, which preserves the
    // order. Products A, B, then a sale, then C give the batch A, B; so do A, B, A.
    while (s.paso()) {
        if (s.entero("proximo_intento_ms") > ahora)
            break;
        OperacionSync op = _desdeFila(s);
        if (!_enviableEnGrupo(op))
            break;
        const QString producto = *_productoDe(op);
        if (productos.contains(producto))
            break;
        productos.insert(producto);
        lote.append(std::move(op));
    }
    return lote;
}

// Closes a set-aside operation when a later one of the same type and entity has already been sent,
// so an old version cannot overwrite it. Sales are exempt. The sent time it writes also counts in
// ultimoEnvioMs().
void ColaSync::_descartarSuperadas() {
    Sentencia s(_base.db(), "UPDATE sync_outbox SET enviado_ms = ? WHERE enviado_ms IS NULL "
                            "AND (intentos >= 5 AND ultimo_error LIKE 'Rechazado: %') AND tipo <> 'venta' "
                            "AND EXISTS (SELECT 1 FROM sync_outbox n WHERE n.tipo = sync_outbox.tipo "
                            "AND n.entidad_id = sync_outbox.entidad_id AND n.seq > sync_outbox.seq AND "
                            "n.enviado_ms IS NOT NULL)");
    s.args(HoraChile::ahoraMs()).ejecutar();
}

void ColaSync::marcarEnviada(qint64 seq) {
    Sentencia s(_base.db(), "UPDATE sync_outbox SET enviado_ms = ?, ultimo_error = NULL WHERE seq = ?");
    s.args(HoraChile::ahoraMs(), seq).ejecutar();
}

// Returns true when the row is now set aside, and false without writing if seq does not exist.
// intentos counts failures of both sorts, but only a refusal can set a row aside.
bool ColaSync::marcarFallo(qint64 seq, const QString& texto, bool rechazado) {
    qint64 intentos = 0;
    {
        Sentencia s(_base.db(), "SELECT intentos FROM sync_outbox WHERE seq = ?");
        s.args(seq);
        if (!s.paso())
            return false;
        intentos = s.entero(0);
    }
    // The cap keeps the conversion to int and the added 1 from overflowing.
    const int n = static_cast<int>(std::min<qint64>(intentos, 1000000)) + 1;
    const bool apartada = rechazado && n >= kIntentosApartar;
    const qint64 espera = apartada ? kEsperaApartadaMs : esperaMs(n);
    // The queries recognise refusals by this prefix and write the limit as 5, so both must agree
    // with the values used here.
    const QString guardado = rechazado ? QStringLiteral("Rechazado: ") + texto : texto;
    Sentencia u(
        _base.db(),
        "UPDATE sync_outbox SET intentos = ?, ultimo_error = ?, proximo_intento_ms = ? WHERE seq = ?");
    u.args(static_cast<qint64>(n), guardado, HoraChile::ahoraMs() + espera, seq).ejecutar();
    return apartada;
}

// Set-aside rows become due as well. intentos is kept, so another failure continues with the
// longer waits.
void ColaSync::adelantarReintentos() {
    Sentencia s(_base.db(), "UPDATE sync_outbox SET proximo_intento_ms = 0 WHERE enviado_ms IS NULL");
    s.ejecutar();
}

int ColaSync::pendientes() {
    Sentencia s(_base.db(), "SELECT COUNT(*) AS n FROM sync_outbox WHERE enviado_ms IS NULL");
    // COUNT gives a row even for an empty table, so the result of paso() needs no check.
    s.paso();
    return static_cast<int>(s.entero(0));
}

int ColaSync::apartadas() {
    Sentencia s(_base.db(), "SELECT COUNT(*) AS n FROM sync_outbox WHERE enviado_ms IS NULL "
                            "AND intentos >= 5 AND ultimo_error LIKE 'Rechazado: %'");
    s.paso();
    return static_cast<int>(s.entero(0));
}

std::optional<QString> ColaSync::ultimoError() {
    Sentencia s(_base.db(), "SELECT ultimo_error FROM sync_outbox WHERE enviado_ms IS NULL "
                            "AND ultimo_error IS NOT NULL ORDER BY seq LIMIT 1");
    if (!s.paso())
        return std::nullopt;
    return s.texto(0);
}

std::optional<qint64> ColaSync::ultimoEnvioMs() {
    Sentencia s(_base.db(), "SELECT MAX(enviado_ms) AS m FROM sync_outbox");
    // MAX over no sent rows still gives one row, holding NULL, hence the second test.
    if (!s.paso() || s.esNulo(0))
        return std::nullopt;
    return s.entero(0);
}

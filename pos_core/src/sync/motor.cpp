/*
 * Drains the outbox: a pass takes a batch from the queue, starts its sends together, records the
 * results in one transaction and repeats until the queue yields nothing, a failure stops it or a
 * pause is asked for. The timer, iniciar and direct callers all go through sincronizar, where
 * _ocupado keeps passes from overlapping. A pass suspends while sending, so the engine may be
 * paused, disposed of or destroyed meanwhile, and the flags are read again afterwards. info
 * combines the last outcome with the queue's counts.
 */
#include "sync/motor.h"

#include "db/base_local.h"

#include <QCoroSignal>
#include <QDebug>
#include <vector>

namespace {
struct Falla {
    QString texto;    // what the outbox row stores
    QString mensaje;  // what the status shows
    bool rechazado = false;
    bool red = false;
};

// Rethrows the stored exception so that the catch clauses can sort it by type.
Falla describir(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const ErrorRed& r) {
        return {QStringLiteral("Sin conexión: ") + r.mensaje(), r.mensaje(), false, true};
    } catch (const ErrorServidor& s) {
        return {s.mensaje(), s.mensaje(), s.rechazado(), false};
    } catch (const ErrorBase& b) {
        // The two flags left out stay false: neither a refusal nor a lost connection.
        return {b.mensaje(), b.mensaje()};
    } catch (const QString& t) {
        return {t, t};
    } catch (const std::exception& x) {
        const QString t = QString::fromUtf8(x.what());
        return {t, t};
    } catch (...) {
        const QString t = QStringLiteral("Error desconocido");
        return {t, t};
    }
}
}  // namespace

MotorSync::MotorSync(ColaSync& cola, DestinoSync& destino, QObject* padre)
    : QObject(padre), _cola(cola), _destino(destino) {
    _temporizador.setInterval(kIntervaloMs);
    connect(&_temporizador, &QTimer::timeout, this, &MotorSync::_lanzarPasada);
}

MotorSync::~MotorSync() { *_vivo = false; }

void MotorSync::iniciar() {
    if (_desechado)
        return;
    _pausado = false;
    _temporizador.start();  // restarting keeps a single timer
    // Runs from the event loop, not inside iniciar; with this as context, it is dropped if the
    // engine is destroyed first.
    QTimer::singleShot(0, this, &MotorSync::_lanzarPasada);
}

QCoro::Task<void> MotorSync::detener() {
    _temporizador.stop();
    _pausado = true;
    // A copy held by the coroutine, since the member itself is gone if the engine is destroyed
    // during the wait. It is tested before _ocupado for the same reason.
    auto vivo = _vivo;
    while (*vivo && _ocupado)
        co_await qCoro(this, &MotorSync::pasadaTerminada);
}

void MotorSync::dispose() {
    _temporizador.stop();
    _pausado = true;
    _desechado = true;
}

void MotorSync::_lanzarPasada() { _vigilar(sincronizar(), alFallarPasada); }

// Static, with the handler taken by value, so a failure can still be reported after the engine is
// gone.
QCoro::Task<void> MotorSync::_vigilar(QCoro::Task<int> pasada, std::function<void(std::exception_ptr)> manejar) {
    try {
        co_await std::move(pasada);
    } catch (...) {
        if (manejar) {
            manejar(std::current_exception());
        } else {
            qWarning().noquote() << "Pasada de sincronización fallida:" << describir(std::current_exception()).texto;
        }
    }
}

QCoro::Task<ResultadoEnvio> MotorSync::_enviar(DestinoSync& destino, QString payload) {
    // Static on purpose: after the wait it touches nothing but its own result.
    try {
        co_await destino.enviar(std::move(payload));
    } catch (...) {
        // The failure becomes a value, so one failed send does not keep the pass from collecting
        // the others.
        co_return ResultadoEnvio{std::current_exception()};
    }
    co_return ResultadoEnvio{};
}

void MotorSync::_publicar() {
    if (_desechado)
        return;
    emit infoSync(info());
}

InfoSync MotorSync::info() {
    const int p = _cola.pendientes();
    const auto u = _cola.ultimoEnvioMs();
    if (!_destino.configurado())
        return {EstadoSync::noConfigurado, p, std::nullopt, u};
    if (p == 0)
        return {EstadoSync::sincronizado, 0, std::nullopt, u};
    // Only set-aside rows remain: 3 pending with 3 set aside gives this error, while with 2 set
    // aside the last outcome decides.
    if (_estado != EstadoSync::sinConexion && p == _cola.apartadas()) {
        const QString cuantos = p == 1 ? QStringLiteral("1 cambio") : QString::number(p) + QStringLiteral(" cambios");
        return {EstadoSync::error, p,
                QStringLiteral("La nube no aceptó ") + cuantos + QStringLiteral("; lo demás ya se envió. ") +
                    _cola.ultimoError().value_or(QString()),
                u};
    }
    if (_estado == EstadoSync::sinConexion || _estado == EstadoSync::error)
        return {_estado, p, _ultimoError, u};
    return {EstadoSync::pendiente, p, std::nullopt, u};
}

QCoro::Task<int> MotorSync::sincronizar(bool forzar) {
    if (_desechado)
        co_return 0;
    // Nothing suspends between this test and setting _ocupado, so a second call on the same thread
    // cannot slip in.
    if (_ocupado || _pausado || !_destino.configurado()) {
        _publicar();
        co_return 0;
    }
    _ocupado = true;
    auto vivo = _vivo;
    int enviadas = 0;
    std::exception_ptr falla;
    try {
        if (forzar)
            _cola.adelantarReintentos();
        // A pause asked for during a batch takes effect before the next one.
        while (!_pausado) {
            const QList<OperacionSync> lote = _cola.siguientes();
            if (lote.isEmpty())
                break;
            // Every send of the batch starts before the first is awaited: they travel together.
            std::vector<QCoro::Task<ResultadoEnvio>> envios;
            envios.reserve(lote.size());
            for (const auto& op : lote)
                envios.push_back(_enviar(_destino, op.texto));
            std::vector<std::exception_ptr> resultados;
            resultados.reserve(envios.size());
            // Awaited in batch order, whichever finishes first, so resultados[i] belongs to
            // lote[i].
            for (auto& envio : envios)
                resultados.push_back((co_await std::move(envio)).falla);
            if (!*vivo)
                co_return 0;  // the engine is gone: its queue and database may be too
            // The results go unrecorded, but the code after the loop still clears _ocupado and
            // wakes detener.
            if (_desechado)
                break;

            std::optional<Falla> primera;
            int n = 0;
            _cola.base().transaccion([&] {
                primera.reset();
                n = 0;
                for (qsizetype i = 0; i < lote.size(); ++i) {
                    if (!resultados[i]) {
                        _cola.marcarEnviada(lote[i].seq);
                        ++n;
                        continue;
                    }
                    Falla f = describir(resultados[i]);
                    const bool apartada = _cola.marcarFallo(lote[i].seq, f.texto, f.rechazado);
                    // A set-aside operation does not stop the pass. With 8 accepted, 1 set aside
                    // and 1 network failure, n is 8 and primera holds the network failure.
                    if (!apartada && !primera)
                        primera = f;
                }
            });
            enviadas += n;
            if (primera) {
                _estado = primera->red ? EstadoSync::sinConexion : EstadoSync::error;
                _ultimoError = primera->mensaje;
                break;
            }
            _estado = EstadoSync::sincronizado;
            _ultimoError.reset();
        }
    } catch (...) {
        falla = std::current_exception();
    }
    if (!*vivo)
        co_return 0;
    // Cleared before any signal, because detener tests it again when pasadaTerminada wakes it.
    _ocupado = false;
    try {
        _publicar();
    } catch (...) {
        // A failure to publish must not prevent pasadaTerminada, and the earlier failure of the
        // pass takes precedence.
        if (!falla)
            falla = std::current_exception();
    }
    // Last: a waiter of detener may dispose of the engine as soon as it hears this.
    if (*vivo)
        emit pasadaTerminada();
    // From here on only locals are used, as a listener may have destroyed the engine.
    if (falla)
        std::rethrow_exception(falla);
    co_return enviadas;
}

#pragma once
// The sync engine: drains the outbox into a destination in batches, records every result in one transaction
// and publishes its status.
#include "sync/cola.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

enum class EstadoSync { noConfigurado = 0, sincronizado = 1, pendiente = 2, sinConexion = 3, error = 4 };

struct InfoSync {
    EstadoSync estado = EstadoSync::sincronizado;
    int pendientes = 0;
    std::optional<QString> ultimoError;  // shown with sinConexion or error
    std::optional<qint64> ultimoEnvioMs;
    bool operator==(const InfoSync&) const = default;
};

// Where the outbox goes. A failure of enviar is an ErrorRed or an ErrorServidor.
class DestinoSync {
public:
    virtual ~DestinoSync() = default;
    virtual bool configurado() = 0;
    // Sends one operation's envelope, given as the text stored in the outbox. Completing means accepted.
    virtual QCoro::Task<void> enviar(QString payload) = 0;
};

// The outcome of one send: no failure means accepted.
struct ResultadoEnvio {
    std::exception_ptr falla;
};

class MotorSync : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervaloMs = 15000;
    const int tamanoLote = ColaSync::kTamanoLote;

    MotorSync(ColaSync& cola, DestinoSync& destino, QObject* padre = nullptr);
    ~MotorSync() override;

    // Starts the periodic passes (one right after the current event, then every 15 s) and lifts a pause.
    void iniciar();
    // Pauses: no timer, and no pass starts until iniciar. Completes when a pass that was running has ended,
    // so a caller that is about to open a long transaction or close the database can wait for it.
    QCoro::Task<void> detener();
    // One pass; returns the number of operations marked sent. While another pass runs, while paused or
    // without a configured destination it only publishes the status.
    QCoro::Task<int> sincronizar(bool forzar = false);
    InfoSync info();
    // Ends the engine: no timer, no further pass and no further status event.
    void dispose();

    bool ocupado() const { return _ocupado; }
    bool enPausa() const { return _pausado; }
    EstadoSync estado() const { return _estado; }
    const std::optional<QString>& ultimoError() const { return _ultimoError; }
    bool timerActivo() const { return _temporizador.isActive(); }

    // Receives the failure of a pass started by the timer or by iniciar (nobody awaits those).
    std::function<void(std::exception_ptr)> alFallarPasada;

signals:
    void infoSync(const InfoSync& info);
    void pasadaTerminada();

private:
    static QCoro::Task<ResultadoEnvio> _enviar(DestinoSync& destino, QString payload);
    static QCoro::Task<void> _vigilar(QCoro::Task<int> pasada, std::function<void(std::exception_ptr)> manejar);
    void _lanzarPasada();
    void _publicar();

    ColaSync& _cola;
    DestinoSync& _destino;
    bool _ocupado = false;
    bool _pausado = false;
    bool _desechado = false;
    EstadoSync _estado = EstadoSync::sincronizado;
    std::optional<QString> _ultimoError;
    QTimer _temporizador;
    // Copied into every suspended pass: false once the engine is gone, so a pass that resumes later
    // touches nothing of it.
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
};

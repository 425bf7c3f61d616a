#pragma once
// The reading side of the outbox: which rows go out next, in which groups, their failures and back-off.
// Everything lives in the table sync_outbox, so the queue survives restarts and restores.
#include "db/base_local.h"

#include <QList>
#include <QString>
#include <optional>

struct OperacionSync {
    qint64 seq = 0;
    QString tipo;
    Json payload;   // the envelope, decoded
    QString texto;  // the envelope exactly as stored; this is what goes out
};

class ColaSync {
public:
    static constexpr int kTamanoLote = 10;
    static constexpr int kIntentosApartar = 5;
    static constexpr qint64 kEsperaApartadaMs = 3600000;

    explicit ColaSync(BaseLocal& base) : _base(base) {}
    BaseLocal& base() const { return _base; }

    std::optional<OperacionSync> siguiente();
    QList<OperacionSync> siguientes();
    void marcarEnviada(qint64 seq);
    // Returns whether the operation is now set aside.
    bool marcarFallo(qint64 seq, const QString& texto, bool rechazado);
    void adelantarReintentos();
    int pendientes();
    int apartadas();
    std::optional<QString> ultimoError();
    std::optional<qint64> ultimoEnvioMs();

    // The wait after the n-th failed attempt that does not set the operation aside.
    static qint64 esperaMs(int intentos);

private:
    static OperacionSync _desdeFila(const Sentencia& s);
    static const Json* _datos(const OperacionSync& op);
    static std::optional<QString> _productoDe(const OperacionSync& op);
    static bool _enviableEnGrupo(const OperacionSync& op);
    void _descartarSuperadas();

    BaseLocal& _base;
};

#pragma once
// Cash shifts: opening with a float, the per-method summary of a shift's sales, closing with the cash
// counted, and the list of past shifts. Opening and closing are queued for the cloud.
#include "db/base_local.h"
#include "modelos.h"

#include <QList>
#include <optional>

class RepoTurnos {
public:
    explicit RepoTurnos(BaseLocal& base) : _base(base) {}

    std::optional<Turno> abierto();
    std::optional<Turno> porId(const QString& id);
    Turno abrir(qint64 fondoInicial, const Usuario& actor);
    ResumenTurno resumen(const QString& turnoId);
    Turno cerrar(qint64 efectivoContado, const Usuario& actor);
    QList<Turno> historial();

    static Turno desdeFila(const Sentencia& fila);
    static Json aJson(const Turno& t);

private:
    std::optional<Turno> _una(const char* sql, const std::optional<QString>& arg = std::nullopt);
    BaseLocal& _base;
};

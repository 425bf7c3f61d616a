#pragma once
#include "tiempo.h"

#include <QDateTime>
#include <QTimeZone>

// Fixes the till's clock for one test.
struct RelojFijoApp {
    explicit RelojFijoApp(qint64 ms) {
        HoraChile::reloj = [ms] { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    }
    ~RelojFijoApp() { HoraChile::relojDelSistema(); }
};

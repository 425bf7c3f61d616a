#pragma once
// Test helpers: a fixed clock and a temporary folder.
#include "tiempo.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

struct RelojFijo {
    explicit RelojFijo(qint64 ms) { poner(ms); }
    ~RelojFijo() { HoraChile::relojDelSistema(); }
    static void poner(qint64 ms) {
        HoraChile::reloj = [ms] { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    }
};

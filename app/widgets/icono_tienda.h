#pragma once
#include "widgets/iconos.h"

#include <QList>
#include <QString>
#include <optional>

// One of the icons a shop picks for itself.
struct IconoTienda {
    QString id;
    QString nombre;
    Icono icono;

    static const QList<IconoTienda>& todos();
    // The entry with that id, or "tienda" when none (also for none).
    static const IconoTienda& porId(const std::optional<QString>& id);
};

#pragma once
// A catalogue item the shop marked to add, with what was typed for it.
#include "catalogo.h"

#include <QString>
#include <optional>

struct Eleccion {
    ItemCatalogo item;
    QString precio;
    QString cantidad = QStringLiteral("0");
    std::optional<QString> errorPrecio;
    std::optional<QString> errorCantidad;
    explicit Eleccion(ItemCatalogo i);
};

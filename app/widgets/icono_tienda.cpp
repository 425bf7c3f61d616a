/*
 * Holds the fixed list of shop icons and finds an entry by its id, handing out references into one
 * static list that lives until the program ends.
 */
#include "widgets/icono_tienda.h"

const QList<IconoTienda>& IconoTienda::todos() {
    static const QList<IconoTienda> lista = {
        {"tienda", "Tienda", iconos::tienda},
        {"ferreteria", QStringLiteral("Ferretería"), iconos::martilloDestornillador},
        {"almacen", QStringLiteral("Almacén"), iconos::carro},
        {"panaderia", QStringLiteral("Panadería"), iconos::croissant},
        {"botilleria", QStringLiteral("Botillería"), iconos::botellaLicor},
        {"cafe", QStringLiteral("Café"), iconos::tazaCafe},
        {"farmacia", "Farmacia", iconos::cruzFarmacia},
        {"ropa", "Ropa", iconos::colgador},
        {"mascotas", "Mascotas", iconos::huella},
        {"libreria", QStringLiteral("Librería"), iconos::libroAbierto},
        {"tecnologia", QStringLiteral("Tecnología"), iconos::dispositivos},
        {"belleza", "Belleza", iconos::loto},
    };
    return lista;
}

// Compares ids exactly, case included; an absent id skips the search.
const IconoTienda& IconoTienda::porId(const std::optional<QString>& id) {
    const auto& lista = todos();
    if (id)
        for (const auto& t : lista)
            if (t.id == *id)
                return t;
    // The fallback is whatever stands first, so "tienda" must stay at the head of the list.
    return lista.front();
}

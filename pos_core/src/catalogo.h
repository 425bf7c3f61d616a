#pragma once
// The shop's own reference catalogue: products it may sell but does not stock yet. Kept whole in the
// setting `catalogo_cambios`; local to the till, never queued for the cloud.
#include "db/base_local.h"
#include "modelos.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Pos;

struct ItemCatalogo {
    QString codigo; // "CP" + at least 4 digits
    QString nombre;
    QString categoria;
    Unidad unidad;
    qint64 precio = 0;

    bool operator==(const ItemCatalogo&) const = default;
};

// One item picked for the inventory, with its price and opening quantity.
struct EleccionCatalogo {
    ItemCatalogo item;
    qint64 precio = 0;
    qint64 stockMilesimas = 0;
};

class CatalogoTienda {
public:
    explicit CatalogoTienda(Pos& pos) : _pos(pos) {}

    QList<ItemCatalogo> items();
    QStringList categorias();
    QList<ItemCatalogo> buscar(const std::optional<QString>& categoria, const QString& texto);
    ItemCatalogo crear(const QString& categoria, const QString& nombre, qint64 precio, const Unidad& unidad,
                       const Usuario& usuario);
    ItemCatalogo modificar(const ItemCatalogo& item, const QString& categoria, const QString& nombre,
                           qint64 precio, const Unidad& unidad, const Usuario& usuario);
    void eliminar(const QString& codigo, const Usuario& usuario);
    int renombrarCategoria(const QString& antes, const QString& nueva, const Usuario& usuario);
    Unidad corregirUnidad(const Unidad& unidad, const QString& nombre, bool decimales,
                          const Usuario& usuario);

private:
    struct Guardado {
        Json propios = Json::array();
        qint64 siguiente = 1;
    };
    Guardado _leer();
    void _guardar(const Guardado& g);
    ItemCatalogo _validar(const QString& codigo, const QString& nombre, const QString& categoria,
                          const Unidad& unidad, qint64 precio, const Usuario& usuario);
    static Json _aMapa(const ItemCatalogo& item);
    static ItemCatalogo _desdeMapa(const Json& m);
    static QStringList _ordenCategorias(const QList<ItemCatalogo>& items);

    Pos& _pos;
};

namespace CatalogoDeLaTienda {
CatalogoTienda catalogo(Pos& pos);
}

namespace catalogo {
int agregarDesdeCatalogo(Pos& pos, const QList<EleccionCatalogo>& elecciones, const Usuario& actor);
QSet<QString> codigosYaAgregados(Pos& pos);
} // namespace catalogo

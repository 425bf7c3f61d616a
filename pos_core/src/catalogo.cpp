/*
 * Keeps the shop's catalogue as one JSON document in a setting and moves chosen items from it into
 * the products. Each change reads the whole document with _leer, alters the copy and writes it all
 * back with _guardar, so a copy must not be held across another save. Name and price rules sit in
 * _validar, which crear and modificar call before they save. Operations that touch both the
 * catalogue and the products run inside one transaction on the base.
 */
#include "catalogo.h"

#include "carrito.h"
#include "db/ajustes.h"
#include "dinero.h"
#include "letras.h"
#include "pos.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A missing key and a value that is not text are reported alike, with the key named in the error.
QString texto(const Json& j, const char* clave) {
    auto it = j.find(clave);
    if (it == j.end() || !it->is_string())
        throw ErrorEstado(
            QStringLiteral("El catálogo guardado está dañado (falta «%1»).").arg(QLatin1String(clave)));
    return QString::fromStdString(it->get<std::string>());
}
} // namespace

// With no setting saved yet the result is an empty list and a counter of 1. A missing key likewise
// keeps its default, but a key of the wrong type is an error, so damaged data is not silently
// replaced by the next save.
CatalogoTienda::Guardado CatalogoTienda::_leer() {
    Guardado g;
    const auto valor = ajustes::catalogoCambios.leer(_pos.base());
    if (!valor)
        return g;
    // With exceptions turned off, unreadable text yields a discarded value, which is not an object
    // and so meets the same error as a document of the wrong shape.
    const Json doc = Json::parse(valor->toStdString(), nullptr, false);
    if (!doc.is_object())
        throw ErrorEstado(QStringLiteral("El catálogo guardado está dañado."));
    if (auto p = doc.find("propios"); p != doc.end()) {
        if (!p->is_array())
            throw ErrorEstado(QStringLiteral("El catálogo guardado está dañado."));
        g.propios = *p;
    }
    if (auto s = doc.find("siguiente"); s != doc.end()) {
        if (!s->is_number_integer())
            throw ErrorEstado(QStringLiteral("El catálogo guardado está dañado."));
        g.siguiente = s->get<qint64>();
    }
    // Every entry must read; a damaged one is reported now, not half-way through a change.
    for (const Json& m : g.propios)
        _desdeMapa(m);
    return g;
}

// Replaces the whole document. The counter has to travel with the list, or crear would start
// numbering from 1 again.
void CatalogoTienda::_guardar(const Guardado& g) {
    Json doc;
    doc["propios"] = g.propios;
    doc["siguiente"] = g.siguiente;
    ajustes::catalogoCambios.guardar(_pos.base(), BaseLocal::aTexto(doc));
}

Json CatalogoTienda::_aMapa(const ItemCatalogo& i) {
    Json m;
    m["codigo"] = i.codigo.toStdString();
    m["nombre"] = i.nombre.toStdString();
    m["categoria"] = i.categoria.toStdString();
    m["unidad"] = i.unidad.codigo.toStdString();
    m["precio"] = i.precio;
    return m;
}

// Must accept what _aMapa writes: four text fields and an integer price. The unit is stored by its
// code alone and rebuilt from it, so a change to one of these two methods needs the same change in
// the other.
ItemCatalogo CatalogoTienda::_desdeMapa(const Json& m) {
    if (!m.is_object())
        throw ErrorEstado(QStringLiteral("El catálogo guardado está dañado."));
    ItemCatalogo i;
    i.codigo = texto(m, "codigo");
    i.nombre = texto(m, "nombre");
    i.categoria = texto(m, "categoria");
    i.unidad = Unidad::desdeCodigo(texto(m, "unidad"));
    auto p = m.find("precio");
    if (p == m.end() || !p->is_number_integer())
        throw ErrorEstado(QStringLiteral("El catálogo guardado está dañado (falta «precio»)."));
    i.precio = p->get<qint64>();
    return i;
}

// Lists each exact spelling once, sorted by normalised text. Spellings that normalise alike stay
// separate and keep their order of first appearance.
QStringList CatalogoTienda::_ordenCategorias(const QList<ItemCatalogo>& items) {
    QStringList cats;
    for (const ItemCatalogo& i : items)
        if (!cats.contains(i.categoria))
            cats.append(i.categoria);
    std::stable_sort(cats.begin(), cats.end(), [](const QString& a, const QString& b) {
        return dinero::normalizarTexto(a) < dinero::normalizarTexto(b);
    });
    return cats;
}

QList<ItemCatalogo> CatalogoTienda::items() {
    QList<ItemCatalogo> lista;
    // The loop's reference to `propios` keeps the temporary Guardado alive until the loop ends.
    for (const Json& m : _leer().propios)
        lista.append(_desdeMapa(m));
    const QStringList orden = _ordenCategorias(lista);
    // Ranks by position in `orden`, which was built from this same list, so each category is
    // found. The stable sort leaves the items of one category in their stored order.
    std::stable_sort(lista.begin(), lista.end(), [&](const ItemCatalogo& a, const ItemCatalogo& b) {
        return orden.indexOf(a.categoria) < orden.indexOf(b.categoria);
    });
    return lista;
}

QStringList CatalogoTienda::categorias() {
    QList<ItemCatalogo> lista;
    for (const Json& m : _leer().propios)
        lista.append(_desdeMapa(m));
    return _ordenCategorias(lista);
}

// Every word must appear somewhere in the name, category or code, in any order and also inside a
// longer word. A blank search has no words, so it returns everything in the category, or the whole
// catalogue when no category is given. The category itself is compared exactly.
QList<ItemCatalogo> CatalogoTienda::buscar(const std::optional<QString>& categoria,
                                           const QString& textoBuscado) {
    const QStringList palabras =
        dinero::normalizarTexto(textoBuscado).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<ItemCatalogo> r;
    for (const ItemCatalogo& i : items()) {
        if (categoria && *categoria != i.categoria)
            continue;
        // The spaces stop a word from matching across the end of one field and the start of the
        // next.
        const QString donde =
            dinero::normalizarTexto(i.nombre + QLatin1Char(' ') + i.categoria + QLatin1Char(' ') + i.codigo);
        if (std::all_of(palabras.begin(), palabras.end(),
                        [&](const QString& p) { return donde.contains(p); }))
            r.append(i);
    }
    return r;
}

// Checks the user and the fields, then returns the item with name and category trimmed; it saves
// nothing. Callers must store the returned item rather than the texts they were given.
ItemCatalogo CatalogoTienda::_validar(const QString& codigo, const QString& nombre, const QString& categoria,
                                      const Unidad& unidad, qint64 precio, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar el catálogo.");
    const QString n = nombre.trimmed();
    const QString c = categoria.trimmed();
    if (n.isEmpty())
        throw ErrorPos(QStringLiteral("Escribe el nombre del producto."));
    if (n.size() > 80)
        throw ErrorPos(QStringLiteral("El nombre es muy largo (máximo 80 letras)."));
    if (c.isEmpty())
        throw ErrorPos(QStringLiteral("Escribe o elige una categoría."));
    if (precio < 1)
        throw ErrorPos(QStringLiteral("El precio debe ser mayor que $0."));
    const QString normal = dinero::normalizarTexto(n);
    for (const Json& m : _leer().propios) {
        const ItemCatalogo otro = _desdeMapa(m);
        // The item's own code is skipped, so modificar can keep the name or change just the price.
        // Names are compared across the whole catalogue, whatever their category.
        if (otro.codigo != codigo && dinero::normalizarTexto(otro.nombre) == normal)
            throw ErrorPos(
                QStringLiteral("«%1» ya está en el catálogo (%2).").arg(otro.nombre, otro.categoria));
    }
    return ItemCatalogo{codigo, n, c, unidad, precio};
}

ItemCatalogo CatalogoTienda::crear(const QString& categoria, const QString& nombre, qint64 precio,
                                   const Unidad& unidad, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar el catálogo.");
    Guardado g = _leer();
    // The number is padded to four digits and grows past them when needed: 7 gives CP0007 and
    // 12345 gives CP12345.
    const QString codigo = QStringLiteral("CP%1").arg(g.siguiente, 4, 10, QLatin1Char('0'));
    const ItemCatalogo item = _validar(codigo, nombre, categoria, unidad, precio, usuario);
    g.propios.push_back(_aMapa(item));
    // The counter moves on only with a successful save, so an item refused by _validar uses up no
    // number. eliminar leaves the counter alone, so the code of a deleted item is not given out
    // again.
    g.siguiente += 1;
    _guardar(g);
    return item;
}

ItemCatalogo CatalogoTienda::modificar(const ItemCatalogo& item, const QString& categoria,
                                       const QString& nombre, qint64 precio, const Unidad& unidad,
                                       const Usuario& usuario) {
    // The code comes from the item passed in and cannot change here; it is how the stored entry is
    // found. If that entry has been deleted meanwhile, the loop finds nothing and the call ends in
    // an error instead of adding it again.
    const ItemCatalogo nuevo = _validar(item.codigo, nombre, categoria, unidad, precio, usuario);
    Guardado g = _leer();
    for (Json& m : g.propios) {
        if (_desdeMapa(m).codigo == item.codigo) {
            m = _aMapa(nuevo);
            _guardar(g);
            return nuevo;
        }
    }
    throw ErrorPos(QStringLiteral("Ese producto ya no está en el catálogo."));
}

// An unknown code is no error: the same list is saved again.
void CatalogoTienda::eliminar(const QString& codigo, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar el catálogo.");
    Guardado g = _leer();
    Json quedan = Json::array();
    for (const Json& m : g.propios)
        if (_desdeMapa(m).codigo != codigo)
            quedan.push_back(m);
    g.propios = quedan;
    _guardar(g);
}

// Returns the count given by the products' own rename. Catalogue entries are not counted, so 0 can
// also mean that the catalogue alone changed.
int CatalogoTienda::renombrarCategoria(const QString& antes, const QString& nuevaEscrita,
                                       const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar categorías.");
    static const QRegularExpression espacios(QStringLiteral("\\s+"));
    // Inner runs of spaces become one, so "Pan   dulce" is stored as "Pan dulce".
    const QString nueva = nuevaEscrita.trimmed().replace(espacios, QStringLiteral(" "));
    if (nueva.isEmpty())
        throw ErrorPos(QStringLiteral("Escribe el nombre de la categoría."));
    if (letras::contar(nueva) > 40)
        throw ErrorPos(QStringLiteral("El nombre es muy largo (máximo 40 letras)."));
    if (nueva == antes)
        return 0;
    // Categories of products and of the catalogue are pooled, because the new name must not clash
    // with one used in either.
    const QStringList deProductos = _pos.productos().categorias();
    QStringList todas = categorias();
    for (const QString& c : deProductos)
        if (!todas.contains(c))
            todas.append(c);
    const QString normal = dinero::normalizarTexto(nueva);
    for (const QString& c : todas)
        if (c != antes && dinero::normalizarTexto(c) == normal)
            throw ErrorPos(QStringLiteral("La categoría «%1» ya existe. Elige otro nombre.").arg(c));
    return _pos.base().transaccion([&] {
        Guardado g = _leer();
        bool cambio = false;
        for (Json& m : g.propios) {
            if (_desdeMapa(m).categoria == antes) {
                // Changes this one field in place; the rest of the entry stays as stored.
                m["categoria"] = nueva.toStdString();
                cambio = true;
            }
        }
        if (cambio)
            _guardar(g);
        if (deProductos.contains(antes))
            return static_cast<int>(_pos.productos().renombrarCategoria(antes, nueva, usuario));
        return 0;
    });
}

// The products go first because the code of the unit they return is what the catalogue entries
// receive. Entries are matched by the code of the old unit.
Unidad CatalogoTienda::corregirUnidad(const Unidad& unidad, const QString& nombre, bool decimales,
                                      const Usuario& usuario) {
    return _pos.base().transaccion([&] {
        const Unidad nueva = _pos.productos().corregirUnidad(unidad, nombre, decimales, usuario);
        Guardado g = _leer();
        bool cambio = false;
        for (Json& m : g.propios) {
            if (_desdeMapa(m).unidad.codigo == unidad.codigo) {
                m["unidad"] = nueva.codigo.toStdString();
                cambio = true;
            }
        }
        if (cambio)
            _guardar(g);
        return nueva;
    });
}

namespace CatalogoDeLaTienda {
CatalogoTienda catalogo(Pos& pos) {
    return CatalogoTienda(pos);
}
} // namespace CatalogoDeLaTienda

namespace catalogo {
// All choices are checked before the transaction opens, so one bad choice stops the whole batch
// before anything is saved. Returns how many products were saved, which is less than the number
// chosen when some are skipped as already present.
int agregarDesdeCatalogo(Pos& pos, const QList<EleccionCatalogo>& elecciones, const Usuario& actor) {
    exigirAdmin(actor, "Solo un administrador puede agregar productos.");
    for (const EleccionCatalogo& e : elecciones) {
        const QString& nombre = e.item.nombre;
        if (e.precio < 1)
            throw ErrorPos(QStringLiteral("El precio de «%1» debe ser mayor que cero.").arg(nombre));
        if (e.stockMilesimas < 0)
            throw ErrorPos(QStringLiteral("La cantidad de «%1» no puede ser negativa.").arg(nombre));
        // Quantities are in thousandths: 2000 is two whole units, while 1500 leaves 500 and is
        // refused for a unit without decimals.
        if (!e.item.unidad.decimales && e.stockMilesimas % 1000 != 0)
            throw ErrorPos(QStringLiteral("«%1» se vende por %2: la cantidad no puede tener decimales.")
                               .arg(nombre, e.item.unidad.nombre.toLower()));
    }
    return pos.base().transaccion([&] {
        int n = 0;
        for (const EleccionCatalogo& e : elecciones) {
            // Saving compares codes ignoring case, and with barcodes too: an item that would clash is left out.
            Sentencia existe(pos.base().db(), "SELECT 1 FROM productos WHERE sku = ? COLLATE NOCASE OR "
                                              "codigo_barras = ? COLLATE NOCASE LIMIT 1");
            // The same code fills both placeholders, one for the SKU and one for the barcode.
            existe.args(e.item.codigo, e.item.codigo);
            if (existe.paso())
                continue;
            Producto p;
            p.id = carrito::nuevoId();
            p.sku = e.item.codigo;
            p.nombre = e.item.nombre;
            p.categoria = e.item.categoria;
            p.unidad = e.item.unidad;
            // Price comes from the choice, not from the catalogue item, so it may differ from the
            // reference price.
            p.precio = e.precio;
            p.stockMilesimas = e.stockMilesimas;
            p.stockMinimoMilesimas = 0;
            p.activo = true;
            pos.productos().guardar(p, actor, QStringLiteral("Catálogo"));
            ++n;
        }
        return n;
    });
}

// Returns catalogue codes, not product SKUs. An item counts as added when either its code or its
// normalised name matches a product, so one entered by hand under another SKU is recognised too.
QSet<QString> codigosYaAgregados(Pos& pos) {
    QSet<QString> skus, nombres;
    for (const Producto& p : pos.productos().todosPorSku().values()) {
        skus.insert(p.sku);
        nombres.insert(dinero::normalizarTexto(p.nombre));
    }
    QSet<QString> r;
    for (const ItemCatalogo& i : CatalogoTienda(pos).items())
        if (skus.contains(i.codigo) || nombres.contains(dinero::normalizarTexto(i.nombre)))
            r.insert(i.codigo);
    return r;
}
} // namespace catalogo

// Unit and category operations of RepoProductos over the settings `unidades`, `unidades_ocultas` and
// `categorias` (JSON arrays of texts).
#include "db/productos.h"

#include "db/ajustes.h"
#include "dinero.h"
#include "letras.h"

#include <algorithm>

namespace {

// Builds the lists of units and categories by joining what the product rows use with what the JSON
// settings remember, so a value in use is listed even when its setting lacks it. Names are
// compared through mismoNombre, after normalizing, while stored codes and category texts are
// matched exactly. The create, change, hide and remove operations first demand an administrator;
// _recordarCategoria leaves that to its caller. Renames rewrite the product rows through _upsert
// and then the settings, and removal is refused while a product still holds the value.
bool mismoNombre(const QString& a, const QString& b) {
    return dinero::normalizarTexto(a) == dinero::normalizarTexto(b);
}

// Inner runs of spaces collapse too, so "  Pan   dulce " is stored as "Pan dulce". The limit is
// inclusive: a name of exactly 40 passes.
QString limpiarCategoria(const QString& nombre) {
    const QString n = nombre.simplified();
    if (n.isEmpty())
        throw ErrorPos(QStringLiteral("Escribe el nombre de la categoría."));
    if (letras::contar(n) > 40)
        throw ErrorPos(QStringLiteral("El nombre es muy largo (máximo 40 letras)."));
    return n;
}

// Only the ends are trimmed here; unlike in a category, double spaces inside the name stay.
QString limpiarUnidad(const QString& nombre) {
    const QString n = nombre.trimmed();
    if (n.isEmpty())
        throw ErrorPos(QStringLiteral("Escribe el nombre de la unidad."));
    if (letras::contar(n) > 30)
        throw ErrorPos(QStringLiteral("El nombre es muy largo (máximo 30 letras)."));
    // A separate test from the length: a name within the 30 letters can still fail to fit in a
    // code, since some emoji take up more than one letter.
    if (!Unidad::cabeCodigo(n))
        throw ErrorPos(QStringLiteral("Ese nombre no se puede guardar: las banderas y los emoji con tono de piel "
                                      "ocupan más que una letra. Acórtalo o usa menos emoji."));
    return n;
}
} // namespace

// A missing or unreadable setting counts as an empty list, so one damaged value never blocks the pickers.
QStringList RepoProductos::_leerLista(const ajustes::Texto& ajuste) {
    return _listaDesde(ajuste.leer(base));
}

QStringList RepoProductos::_listaDesde(const std::optional<QString>& texto) {
    QStringList r;
    if (!texto)
        return r;
    // With exceptions turned off, bad JSON gives a discarded value that is not an array, so it
    // falls into the empty result below. Elements that are not strings are skipped one by one:
    // ["a", 5, "b"] gives a and b.
    const Json j = Json::parse(texto->toStdString(), nullptr, false);
    if (!j.is_array())
        return r;
    for (const Json& v : j)
        if (v.is_string())
            r << QString::fromStdString(v.get<std::string>());
    return r;
}

// Replaces the whole setting, so callers read the current list, change it and pass all of it back.
void RepoProductos::_guardarLista(const ajustes::Texto& ajuste, const QStringList& valores) {
    Json j = Json::array();
    for (const QString& v : valores)
        j.push_back(v.toStdString());
    ajuste.guardar(base, BaseLocal::aTexto(j));
}

void RepoProductos::_guardarOcultas(QSet<QString> ocultas) {
    QStringList l(ocultas.begin(), ocultas.end());
    // A QSet has no fixed order; sorting makes the same set always produce the same stored text.
    l.sort();
    _guardarLista(ajustes::unidadesOcultas, l);
}

// ---------------------------------------------------------------------------------------------------------
// Units

QList<Unidad> RepoProductos::unidades(bool conOcultas) {
    // Remembered codes come first and those found in products are added, so a unit still used by a
    // product cannot drop out because the setting lost it. Repeats between the two sources are
    // removed below.
    QStringList codigos = _leerLista(ajustes::unidades);
    Sentencia s(base.db(), "SELECT DISTINCT unidad FROM productos");
    while (s.paso())
        codigos << s.texto(0);
    QList<Unidad> propias;
    QSet<QString> vistos;
    for (const QString& c : codigos) {
        Unidad u;
        try {
            u = Unidad::desdeCodigo(c);
        } catch (const ErrorArgumento&) {
            continue; // a damaged code is left out of the pickers instead of emptying them
        }
        // Built-in units are skipped because they are all put in front further down; keeping them
        // here would list them twice.
        if (u.integrada() || vistos.contains(u.codigo))
            continue;
        vistos.insert(u.codigo);
        propias << u;
    }
    // Only the shop's own units are sorted, so the built-in ones keep their given order ahead of
    // them.
    std::stable_sort(propias.begin(), propias.end(), [](const Unidad& a, const Unidad& b) {
        return dinero::normalizarTexto(a.nombre) < dinero::normalizarTexto(b.nombre);
    });
    QList<Unidad> r = Unidad::integradas() + propias;
    if (!conOcultas) {
        const QSet<QString> ocultas = unidadesOcultas();
        // Applies to built-in units as well: they cannot be renamed or removed, but they can be
        // hidden.
        r.removeIf([&](const Unidad& u) { return ocultas.contains(u.codigo); });
    }
    return r;
}

QSet<QString> RepoProductos::unidadesOcultas() {
    const QStringList l = _leerLista(ajustes::unidadesOcultas);
    return QSet<QString>(l.begin(), l.end());
}

// Unidad::desdeTexto has the first say; the stored units are read and compared by name only when
// it does not recognize the text.
std::optional<Unidad> RepoProductos::buscarUnidad(const QString& nombre) {
    if (auto u = Unidad::desdeTexto(nombre))
        return u;
    for (const Unidad& u : unidades())
        if (mismoNombre(u.nombre, nombre))
            return u;
    return std::nullopt;
}

Unidad RepoProductos::crearUnidad(const QString& nombre, bool decimales, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede crear unidades.");
    const QString n = limpiarUnidad(nombre);
    // The search goes by name alone, so asking for an existing name with the other value of
    // decimales is refused too.
    if (auto existente = buscarUnidad(n))
        throw ErrorPos(QStringLiteral("La unidad «") + existente->nombre +
                       QStringLiteral("» ya existe. Elígela de la lista."));
    const Unidad u = Unidad::otra(n, decimales);
    base.transaccion([&] {
        QStringList codigos = _leerLista(ajustes::unidades);
        if (!codigos.contains(u.codigo))
            codigos << u.codigo;
        _guardarLista(ajustes::unidades, codigos);
    });
    return u;
}

// Products store the unit's code, so a correction yields a new unit whose code must replace the
// old one everywhere it is still live: products, lines of pending sales, the hidden set and the
// remembered list. All four change in one transaction.
Unidad RepoProductos::corregirUnidad(const Unidad& u, const QString& nombre, bool decimales,
                                     const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar unidades.");
    if (u.integrada())
        throw ErrorPos(QStringLiteral("«") + u.nombre +
                       QStringLiteral("» viene con la tarvo y no se puede cambiar."));
    const QString limpio = limpiarUnidad(nombre);
    // A match with the unit being corrected is allowed; otherwise changing only its capitals or
    // its decimals would be rejected as a duplicate.
    if (auto otraUnidad = buscarUnidad(limpio); otraUnidad && *otraUnidad != u)
        throw ErrorPos(QStringLiteral("La unidad «") + otraUnidad->nombre +
                       QStringLiteral("» ya existe. Usa otro nombre."));
    const Unidad n = Unidad::otra(limpio, decimales);
    if (n == u)
        return u;
    // Stock is held in thousandths, so a remainder of 1000 means a fraction: 1500 leaves 500 and
    // blocks the change, 2000 leaves 0 and passes. The minimum stock is held to the same rule, and
    // the first product found is named in the message.
    if (!decimales) {
        Sentencia s(base.db(),
                    "SELECT nombre FROM productos WHERE unidad = ? AND (stock_milesimas % 1000 <> 0 OR "
                    "stock_minimo_milesimas % 1000 <> 0) LIMIT 1");
        s.args(u.codigo);
        if (s.paso())
            throw ErrorPos(
                QStringLiteral("«") + s.texto(0) +
                QStringLiteral("» tiene stock con decimales. Déjalo en un número entero antes de apagar "
                               "«Se vende en partes»."));
    }
    base.transaccion([&] {
        QStringList ids;
        {
            // The ids are collected and the statement closed before any update, because _upsert
            // changes the very column this query filters on.
            Sentencia s(base.db(), "SELECT id FROM productos WHERE unidad = ?");
            s.args(u.codigo);
            while (s.paso())
                ids << s.texto(0);
        }
        CambiosProducto c;
        c.unidad = n;
        for (const QString& id : ids)
            if (auto p = porId(id))
                _upsert(p->copyWith(c), usuario, QStringLiteral("Cambio de unidad"),
                        QStringLiteral("ajuste"));
        // Only lines of pending sales follow the new code; those of sales in any other state keep
        // the unit they were recorded with.
        Sentencia(base.db(), "UPDATE venta_items SET unidad = ? WHERE unidad = ? AND venta_id IN "
                             "(SELECT id FROM ventas WHERE estado = 'pendiente')")
            .args(n.codigo, u.codigo)
            .ejecutar();
        QSet<QString> ocultas = unidadesOcultas();
        // The hidden mark moves to the new code; without this a hidden unit would reappear after
        // being corrected.
        if (ocultas.remove(u.codigo)) {
            ocultas.insert(n.codigo);
            _guardarOcultas(ocultas);
        }
        QStringList codigos = _leerLista(ajustes::unidades);
        codigos.removeAll(u.codigo);
        // Dropping the new code as well before appending leaves it exactly once: [A, B, N] with A
        // corrected to N becomes [B, N].
        codigos.removeAll(n.codigo);
        codigos << n.codigo;
        _guardarLista(ajustes::unidades, codigos);
    });
    return n;
}

void RepoProductos::quitarUnidad(const Unidad& u, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede quitar unidades.");
    if (u.integrada())
        throw ErrorPos(QStringLiteral("«") + u.nombre +
                       QStringLiteral("» viene con la tarvo y no se puede quitar."));
    // The count has no filter on activo, so an inactive product also keeps its unit from being
    // removed.
    const qint64 n = contarConUnidad(u);
    if (n >= 1)
        throw ErrorPos(
            QStringLiteral("«") + u.nombre + QStringLiteral("» la ") +
            (n == 1 ? QStringLiteral("usa 1 producto") : QStringLiteral("usan %1 productos").arg(n)) +
            QStringLiteral(". Cámbiales la unidad antes de quitarla."));
    base.transaccion([&] {
        QStringList codigos = _leerLista(ajustes::unidades);
        codigos.removeAll(u.codigo);
        _guardarLista(ajustes::unidades, codigos);
        // A unit made again under the same name must not come back hidden.
        QSet<QString> ocultas = unidadesOcultas();
        if (ocultas.remove(u.codigo))
            _guardarOcultas(ocultas);
    });
}

void RepoProductos::mostrarUnidad(const Unidad& u, bool mostrar, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar las unidades.");
    base.transaccion([&] {
        QSet<QString> ocultas = unidadesOcultas();
        if (mostrar) {
            ocultas.remove(u.codigo);
        } else {
            // Hiding needs some other unit that is still visible. With three units and two hidden,
            // hiding the third throws before anything is saved. Showing a unit needs no such test.
            const QList<Unidad> todas = unidades();
            const bool otraVisible = std::any_of(todas.begin(), todas.end(), [&](const Unidad& x) {
                return x != u && !ocultas.contains(x.codigo);
            });
            if (!otraVisible)
                throw ErrorPos(QStringLiteral("Deja al menos una unidad a la vista."));
            ocultas.insert(u.codigo);
        }
        _guardarOcultas(ocultas);
    });
}

// Each pair is a name and whether the unit takes decimals. The units named become the visible ones
// and the rest are hidden.
void RepoProductos::usarUnidades(const QList<std::pair<QString, bool>>& pares, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar las unidades.");
    base.transaccion([&] {
        QSet<QString> usadas;
        for (const auto& [nombre, decimales] : pares) {
            const std::optional<Unidad> u = buscarUnidad(nombre);
            // The decimals flag counts only when the unit has to be created; one already found
            // keeps its own. crearUnidad opens a transaction inside this one, so base.transaccion
            // has to accept nesting.
            usadas.insert(u ? u->codigo : crearUnidad(nombre, decimales, usuario).codigo);
        }
        // An empty selection leaves the hidden set untouched; going on would hide every unit.
        if (usadas.isEmpty())
            return;
        // Built from nothing rather than added to the saved set, so a named unit that was hidden
        // shows again. With units A, B and C and only B named, the result is {A, C}.
        QSet<QString> ocultas;
        for (const Unidad& u : unidades())
            if (!usadas.contains(u.codigo))
                ocultas.insert(u.codigo);
        _guardarOcultas(ocultas);
    });
}

qint64 RepoProductos::contarConUnidad(const Unidad& u) {
    Sentencia s(base.db(), "SELECT COUNT(*) AS n FROM productos WHERE unidad = ?");
    s.args(u.codigo);
    // COUNT without GROUP BY gives one row even when nothing matches, so zero needs no special
    // case.
    s.paso();
    return s.entero("n");
}

// ---------------------------------------------------------------------------------------------------------
// Categories

QStringList RepoProductos::categorias(bool soloConProductos) {
    // With soloConProductos only categories of active products count. Otherwise inactive products
    // and the remembered names are included, so a category without products is listed too.
    QStringList r;
    QSet<QString> vistos;
    const auto agregar = [&](const QString& c) {
        if (!vistos.contains(c)) {
            vistos.insert(c);
            r << c;
        }
    };
    // One index seek per category (the next name after the last one found) instead of reading every product's
    // entry: the register asks at every refresh, and a large shop has a few dozen categories over 100 000
    // products. The same names as a DISTINCT; the order is set below.
    Sentencia s(base.db(), soloConProductos
                               ? "WITH RECURSIVE c(x) AS (SELECT (SELECT MIN(categoria) FROM productos WHERE activo = 1) "
                                 "UNION ALL SELECT (SELECT MIN(categoria) FROM productos WHERE activo = 1 AND "
                                 "categoria > c.x) FROM c WHERE c.x IS NOT NULL) SELECT x FROM c WHERE x IS NOT NULL"
                               : "WITH RECURSIVE c(x) AS (SELECT (SELECT MIN(categoria) FROM productos) "
                                 "UNION ALL SELECT (SELECT MIN(categoria) FROM productos WHERE categoria > c.x) "
                                 "FROM c WHERE c.x IS NOT NULL) SELECT x FROM c WHERE x IS NOT NULL");
    // For products in B, A and B the query yields A, then B, then a NULL because nothing is
    // greater than B; that NULL ends the recursion and is filtered out.
    while (s.paso())
        agregar(s.texto(0));
    if (!soloConProductos)
        for (const QString& c : _leerLista(ajustes::categorias))
            agregar(c);
    std::stable_sort(r.begin(), r.end(), _compararCategorias);
    return r;
}

// Returns the name as stored, not as typed, so messages can show the existing spelling.
std::optional<QString> RepoProductos::categoriaExistente(const QString& nombre) {
    for (const QString& c : categorias())
        if (mismoNombre(c, nombre))
            return c;
    return std::nullopt;
}

QString RepoProductos::crearCategoria(const QString& nombre, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede crear categorías.");
    const QString n = limpiarCategoria(nombre);
    if (auto existente = categoriaExistente(n))
        throw ErrorPos(QStringLiteral("La categoría «") + *existente + QStringLiteral("» ya existe."));
    _recordarCategoria(n);
    return n;
}

// Returns how many products held the old name, or 0 when the cleaned name equals it and nothing is
// written.
qint64 RepoProductos::renombrarCategoria(const QString& anterior, const QString& nuevo,
                                         const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede cambiar categorías.");
    const QString n = limpiarCategoria(nuevo);
    if (n == anterior)
        return 0;
    // The old name is skipped and the search goes on, so a change of capitals alone passes while a
    // clash with a different category is still found.
    for (const QString& c : categorias())
        if (c != anterior && mismoNombre(c, n))
            throw ErrorPos(QStringLiteral("La categoría «") + c +
                           QStringLiteral("» ya existe. Elige otro nombre."));
    return base.transaccion([&] {
        QStringList ids;
        {
            Sentencia s(base.db(), "SELECT id FROM productos WHERE categoria = ?");
            s.args(anterior);
            while (s.paso())
                ids << s.texto(0);
        }
        CambiosProducto c;
        c.categoria = n;
        for (const QString& id : ids)
            if (auto p = porId(id))
                _upsert(p->copyWith(c), usuario, QStringLiteral("Cambio de categoría"),
                        QStringLiteral("ajuste"));
        QStringList lista = _leerLista(ajustes::categorias);
        // Both names are taken out before the new one is added, which leaves it once even if it
        // was already remembered.
        lista.removeAll(anterior);
        lista.removeAll(n);
        lista << n;
        _guardarLista(ajustes::categorias, lista);
        return qint64(ids.size());
    });
}

void RepoProductos::quitarCategoria(const QString& nombre, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede quitar categorías.");
    const qint64 n = contarEnCategoria(nombre);
    if (n >= 1)
        throw ErrorPos(QStringLiteral("«") + nombre + QStringLiteral("» tiene ") +
                       (n == 1 ? QStringLiteral("1 producto") : QStringLiteral("%1 productos").arg(n)) +
                       QStringLiteral(". Cámbiales la categoría antes de quitarla."));
    QStringList lista = _leerLista(ajustes::categorias);
    // The setting is written only if the name was in it; no product rows need changing, since the
    // count above was zero.
    if (lista.removeAll(nombre) > 0)
        _guardarLista(ajustes::categorias, lista);
}

qint64 RepoProductos::contarEnCategoria(const QString& nombre) {
    Sentencia s(base.db(), "SELECT COUNT(*) AS n FROM productos WHERE categoria = ?");
    s.args(nombre);
    s.paso();
    return s.entero("n");
}

void RepoProductos::_recordarCategoria(const QString& nombre) {
    // Read on every call (anything may have changed the list), parsed again only when its text changed: an
    // import records the category of each of its rows.
    std::optional<QString> texto = ajustes::categorias.leer(base);
    // The flag marks whether the cache was ever filled, which the text alone cannot tell, as a
    // missing setting also has no text.
    if (!_categoriasLeidasYa || texto != _textoCategorias) {
        _categoriasLeidas = _listaDesde(texto);
        _textoCategorias = std::move(texto);
        _categoriasLeidasYa = true;
    }
    // This match is exact: spellings that differ only in capitals count as different here, so
    // checking for similar names is up to the caller.
    if (_categoriasLeidas.contains(nombre))
        return;
    // The cache itself is not touched. The saved text will differ from _textoCategorias, so the
    // next call parses it again, and if the write is undone the cache still matches the old text.
    QStringList lista = _categoriasLeidas;
    lista << nombre;
    _guardarLista(ajustes::categorias, lista);
}

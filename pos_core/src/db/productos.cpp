/*
 * Writes, imports, deletes and reads products. guardar and upsertInterno pass through _upsert to
 * _escribir, which stores the row, logs a stock change and remembers the category; _upsert then
 * queues the stored row for the outbox. importarEnTransaccion calls _escribir directly and needs
 * an open transaction, while insertarDesdeNube checks a downloaded row and stores it without
 * queuing. Searches and lists share the WHERE clause built by _filtro, which relies on the
 * `busqueda` text kept by the writes. The best sellers are cached for the whole process behind a
 * mutex, and calentarOrdenes reads the indexes in stretches.
 */
#include "db/productos.h"

#include "carrito.h"
#include "db/calentar_orden.h"
#include "dinero.h"
#include "tiempo.h"

#include <QDebug>
#include <QRegularExpression>
#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <variant>
#include <vector>

namespace {
std::string u8(const QString& t) {
    return t.toStdString();
}

// One LIKE pattern for a search word: backslash, percent and underscore match themselves.
QString patronLike(QString palabra) {
    // The backslash goes first, or it would double the ones added for the other two signs. The
    // word 50% ends up as %50\%%, where only the outer signs are wildcards.
    palabra.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    palabra.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    palabra.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + palabra + QLatin1Char('%');
}

// Binds the filter's text parameters from position 1; returns the next position.
int enlazar(Sentencia& s, const QStringList& params) {
    int i = 1;
    for (const QString& p : params)
        s.bind(i++, p);
    return i;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Row reader and search text

Producto RepoProductos::desdeFila(const Sentencia& f) {
    Producto p;
    p.id = f.texto("id");
    p.sku = f.texto("sku");
    p.codigoBarras = f.textoOpt("codigo_barras");
    p.nombre = f.texto("nombre");
    p.categoria = f.texto("categoria");
    // desdeCodigo throws ErrorArgumento for a code it does not know, so a row with such a unit
    // stops the read instead of giving a product without unit.
    p.unidad = Unidad::desdeCodigo(f.texto("unidad"));
    p.precio = f.entero("precio");
    p.costo = f.enteroOpt("costo");
    // Stock is held in thousandths of the unit, so 1500 stands for 1.5 and quantities need no
    // floating point.
    p.stockMilesimas = f.entero("stock_milesimas");
    p.stockMinimoMilesimas = f.entero("stock_minimo_milesimas");
    p.fotoPath = f.textoOpt("foto_path");
    p.activo = f.entero("activo") == 1;
    p.actualizadoMs = f.entero("actualizado_ms");
    return p;
}

// Whatever goes in here is what a search can find. _filtro normalises the typed words with the
// same function, so a change on one side alone would leave stored rows unmatched.
QString RepoProductos::textoBusqueda(const QString& nombre, const QString& sku,
                                     const std::optional<QString>& codigoBarras) {
    return dinero::normalizarTexto(nombre + QLatin1Char(' ') + sku + QLatin1Char(' ') +
                                   codigoBarras.value_or(QString()));
}

// ---------------------------------------------------------------------------------------------------------
// Saving

Producto RepoProductos::guardar(const Producto& producto, const Usuario& usuario, const QString& origen) {
    // The role and the values are checked before the transaction opens, so a refused product
    // leaves nothing to undo. Texts are trimmed first, so a field of spaces counts as empty.
    exigirAdmin(usuario, "Solo un administrador puede modificar productos.");
    const QString sku = producto.sku.trimmed();
    const QString nombre = producto.nombre.trimmed();
    const QString barras = producto.codigoBarras.value_or(QString()).trimmed();
    QString categoria = producto.categoria.trimmed();
    if (categoria.isEmpty())
        categoria = QStringLiteral("General");
    // The spelling found by categoriaExistente replaces the typed one. lista groups by the exact
    // category text, so two spellings would show as two groups.
    if (auto existente = categoriaExistente(categoria))
        categoria = *existente;

    if (sku.isEmpty())
        throw ErrorPos(QStringLiteral("El código es obligatorio."));
    if (nombre.isEmpty())
        throw ErrorPos(QStringLiteral("El nombre es obligatorio."));
    if (producto.precio < 1)
        throw ErrorPos(QStringLiteral("El precio debe ser mayor que cero."));
    if (producto.costo && *producto.costo < 0)
        throw ErrorPos(QStringLiteral("El precio de compra no puede ser negativo."));
    if (producto.stockMilesimas < 0)
        throw ErrorPos(QStringLiteral("El stock no puede ser negativo."));
    if (producto.stockMinimoMilesimas < 0)
        throw ErrorPos(QStringLiteral("El stock mínimo no puede ser negativo."));
    // A unit without decimals takes only whole thousands: 2000 is two units and passes, 2500 would
    // be two and a half and is refused.
    if (!producto.unidad.decimales &&
        (producto.stockMilesimas % 1000 != 0 || producto.stockMinimoMilesimas % 1000 != 0))
        throw ErrorPos(QStringLiteral("La unidad ") + producto.unidad.nombre +
                       QStringLiteral(" no admite decimales."));

    return base.transaccion([&] {
        // Each value is looked for in both columns, so a new barcode may not equal another
        // product's SKU either. A barcode equal to this product's own SKU needs no second query.
        QStringList valores{sku};
        if (!barras.isEmpty() && barras != sku)
            valores << barras;
        for (const QString& v : valores) {
            Sentencia s(base.db(),
                        "SELECT nombre FROM productos WHERE id <> ? AND (sku = ? COLLATE NOCASE OR "
                        "codigo_barras = ? COLLATE NOCASE) LIMIT 1");
            // The product's own id is excluded, so saving it again with its codes unchanged is not
            // a clash.
            s.args(producto.id, v, v);
            if (s.paso())
                throw ErrorPos(QStringLiteral("El código ") + v + QStringLiteral(" ya está guardado en «") +
                               s.texto(0) + QStringLiteral("». No se guardó: usa otro código."));
        }
        CambiosProducto c;
        c.sku = sku;
        c.nombre = nombre;
        c.categoria = categoria;
        if (barras.isEmpty())
            c.borrarCodigoBarras = true;
        else
            c.codigoBarras = barras;
        // The type matters only for a product that exists: _escribir logs a new one as "alta"
        // whatever it is given.
        const QString tipo = porId(producto.id) ? QStringLiteral("ajuste") : QStringLiteral("alta");
        return _upsert(producto.copyWith(c), usuario, origen, tipo);
    });
}

Producto RepoProductos::upsertInterno(const Producto& producto, const Usuario& usuario,
                                      const QString& origen) {
    // A savepoint inside a caller's transaction keeps the product whole.
    return base.transaccion([&] {
        // Neither the role nor the values are checked on this path, so that falls to the caller.
        // The previous row is read in the same transaction as the write, so the movement starts
        // from the stock really replaced.
        const std::optional<Producto> previo = porId(producto.id);
        const QString tipo = previo ? QStringLiteral("importacion") : QStringLiteral("alta");
        return _upsert(producto, previo, usuario, origen, tipo);
    });
}

// SQLite rewrites the entries of every index that covers a column named in the SET list, whether or not its
// value changes; products have ten indexes, so an import that changes only prices would rewrite all of them
// for every row. Only the columns whose stored value differs (compared as stored: type and bytes) are set, with
// the update time; the row ends exactly as a full update would leave it.
void RepoProductos::_actualizarCambiadas(const Producto& p, const QString& busqueda, qint64 ahora) {
    using Valor = std::variant<std::nullptr_t, qint64, QString>;
    // An empty optional becomes an SQL NULL, which igual tells apart from an empty text or a zero.
    const auto opt = [](const auto& v) -> Valor {
        if (v)
            return Valor(*v);
        return Valor(nullptr);
    };
    // The order here must follow the columns of the SELECT below, because igual uses the position
    // in this array as the column number. A column added to one must be added to the other at the
    // same place.
    const std::pair<const char*, Valor> columnas[] = {
        {"sku", p.sku},
        {"codigo_barras", opt(p.codigoBarras)},
        {"nombre", p.nombre},
        {"categoria", p.categoria},
        {"unidad", p.unidad.codigo},
        {"precio", p.precio},
        {"stock_milesimas", p.stockMilesimas},
        {"stock_minimo_milesimas", p.stockMinimoMilesimas},
        {"foto_path", opt(p.fotoPath)},
        {"activo", qint64(p.activo ? 1 : 0)},
        {"busqueda", busqueda},
        {"costo", opt(p.costo)},
    };
    Sentencia actual(base.db(), "SELECT sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas, "
                                "stock_minimo_milesimas, foto_path, activo, busqueda, costo FROM productos WHERE id = ?");
    actual.args(p.id);
    const bool hay = actual.paso();
    // The stored type is compared before the value, so a price kept as text counts as different
    // and is rewritten as an integer. Without a stored row everything differs, and the UPDATE then
    // matches no row.
    const auto igual = [&](int c, const Valor& v) {
        if (!hay)
            return false;
        if (std::holds_alternative<std::nullptr_t>(v))
            return actual.tipo(c) == SQLITE_NULL;
        if (const qint64* n = std::get_if<qint64>(&v))
            return actual.tipo(c) == SQLITE_INTEGER && actual.entero(c) == *n;
        return actual.tipo(c) == SQLITE_TEXT && actual.blob(c) == std::get<QString>(v).toUtf8();
    };
    QString sql = QStringLiteral("UPDATE productos SET ");
    // These point into `columnas`, which outlives the statement, so no value is copied.
    std::vector<const Valor*> valores;
    for (int c = 0; c < int(std::size(columnas)); ++c) {
        if (igual(c, columnas[c].second))
            continue;
        // With only the price changed the statement reads "UPDATE productos SET precio = ?,
        // actualizado_ms = ? WHERE id = ?". The trailing comma is right even when nothing changed,
        // because the update time always follows.
        sql += QLatin1String(columnas[c].first) + QStringLiteral(" = ?, ");
        valores.push_back(&columnas[c].second);
    }
    // igual reads the current row of this statement, so it is let go only after the loop, and
    // before the UPDATE writes to the same table.
    actual.reiniciar();
    sql += QStringLiteral("actualizado_ms = ? WHERE id = ?");
    Sentencia s(base.db(), sql);
    int i = 1;
    for (const Valor* v : valores)
        std::visit([&](const auto& x) { s.bind(i++, x); }, *v);
    s.bind(i, ahora);
    s.bind(i + 1, p.id);
    s.ejecutar();
}

Producto RepoProductos::_upsert(const Producto& p, const Usuario& usuario, const QString& origen,
                                const QString& tipo) {
    return _upsert(p, porId(p.id), usuario, origen, tipo);
}

void RepoProductos::importarEnTransaccion(const Producto& producto, const std::optional<Producto>& previo,
                                          const Usuario& usuario, const QString& origen) {
    // The row, its movement and the outbox entry are separate writes; without a surrounding
    // transaction a failure between them would leave some stored and others not.
    if (!base.enTransaccion())
        throw ErrorEstado(QStringLiteral("La importación escribe dentro de una transacción."));
    // The stored row ends exactly as `producto` with the update time (every differing column is written), so
    // its outbox object is built from it instead of reading the row back.
    Json datos;
    datos["producto"] = producto.aJson();
    // The caller supplies the previous row, so no product is looked up here; it must be the one
    // stored now, or empty if there is none.
    datos["movimiento"] = _escribir(producto, previo, usuario, origen,
                                    previo ? QStringLiteral("importacion") : QStringLiteral("alta"), HoraChile::ahoraMs());
    base.encolar(QStringLiteral("producto"), producto.id, datos);
}

Producto RepoProductos::_upsert(const Producto& p, const std::optional<Producto>& previo, const Usuario& usuario,
                                const QString& origen, const QString& tipo) {
    Json movimiento = _escribir(p, previo, usuario, origen, tipo, HoraChile::ahoraMs());
    // Read back so that the outbox and the caller get the row as stored, with its new update time.
    // It is there as long as `previo` told truly whether the product existed.
    const std::optional<Producto> guardado = porId(p.id);
    Json datos;
    datos["producto"] = guardado->aJson();
    datos["movimiento"] = std::move(movimiento);
    base.encolar(QStringLiteral("producto"), p.id, datos);
    return *guardado;
}

// An empty `previo` means INSERT, any other UPDATE. It has to be the row as it stood just before
// this write, since its stock becomes the starting point of the movement.
Json RepoProductos::_escribir(const Producto& p, const std::optional<Producto>& previo, const Usuario& usuario,
                              const QString& origen, const QString& tipo, qint64 ahora) {
    const QString busqueda = textoBusqueda(p.nombre, p.sku, p.codigoBarras);
    if (!previo) {
        Sentencia s(base.db(),
                    "INSERT INTO productos (id, sku, codigo_barras, nombre, categoria, unidad, precio, "
                    "stock_milesimas, "
                    "stock_minimo_milesimas, foto_path, activo, busqueda, creado_ms, actualizado_ms, costo) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        s.args(p.id, p.sku, p.codigoBarras, p.nombre, p.categoria, p.unidad.codigo, p.precio,
               p.stockMilesimas, p.stockMinimoMilesimas, p.fotoPath, p.activo, busqueda, ahora, ahora,
               p.costo)
            .ejecutar();
    } else {
        _actualizarCambiadas(p, busqueda, ahora);
    }
    // Stays null when an existing product keeps its stock, and the outbox then carries a null
    // movement. Going from 5000 to 3000 logs a delta of -2000; a new product logs its first stock
    // from 0, even when that is 0 too.
    Json movimiento = nullptr;
    if (!previo)
        movimiento =
            registrarMovimiento(origen, p.id, 0, p.stockMilesimas, QStringLiteral("alta"), usuario.id);
    else if (previo->stockMilesimas != p.stockMilesimas)
        movimiento =
            registrarMovimiento(origen, p.id, previo->stockMilesimas, p.stockMilesimas, tipo, usuario.id);
    _recordarCategoria(p.categoria);
    return movimiento;
}

void RepoProductos::eliminar(const QString& id, const Usuario& usuario) {
    exigirAdmin(usuario, "Solo un administrador puede eliminar productos.");
    base.transaccion([&] {
        // The copy is taken before the rows go, because the category and the outbox entry still
        // need it. A product already gone ends here with nothing queued.
        const std::optional<Producto> p = porId(id);
        if (!p)
            return;
        _recordarCategoria(p->categoria);
        // The movements go before the product they refer to, so at no point does one refer to a
        // missing product.
        Sentencia(base.db(), "DELETE FROM movimientos_stock WHERE producto_id = ?").args(id).ejecutar();
        Sentencia(base.db(), "DELETE FROM productos WHERE id = ?").args(id).ejecutar();
        Json prod;
        prod["id"] = u8(p->id);
        prod["sku"] = u8(p->sku);
        prod["nombre"] = u8(p->nombre);
        Json datos;
        datos["producto"] = prod;
        datos["eliminado"] = true;
        base.encolar(QStringLiteral("producto"), id, datos);
    });
}

// Turns a downloaded object into a product or throws one ErrorPos that names it and the reason. It
// writes nothing, so it can be run on rows before anything is stored.
Producto RepoProductos::revisarDesdeNube(const Json& fila) {
    // Absent, null and non-text values all come back empty, so the checks below treat them as
    // missing. It also bears a row that is not an object, because the error message is built with
    // it before that check.
    const auto texto = [&](const char* k) -> QString {
        if (!fila.is_object() || !fila.contains(k) || !fila[k].is_string())
            return QString();
        return QString::fromStdString(fila[k].get<std::string>());
    };
    const QString sku = texto("sku");
    const QString nombreFila = sku.trimmed().isEmpty() ? texto("id") : sku;
    const auto falla = [&](const QString& motivo) {
        return ErrorPos(QStringLiteral("El producto «") + nombreFila +
                        QStringLiteral("» que llegó de la nube no se puede guardar: ") + motivo +
                        QStringLiteral(". No se trajo ningún producto."));
    };
    // Whole numbers only: a JSON integer, or a real without a fraction that fits; null or absent as given.
    const auto entero = [&](const char* k, bool nulo) -> std::optional<qint64> {
        // Only the purchase cost asks for `nulo`, and keeps "unknown" apart from 0; for the other
        // numbers a missing value counts as 0.
        if (!fila.contains(k) || fila[k].is_null())
            return nulo ? std::nullopt : std::optional<qint64>(0);
        const Json& v = fila[k];
        if (v.is_number_integer()) {
            // An unsigned value above the signed maximum would turn into another number in the
            // conversion, so it is refused before it.
            if (v.is_number_unsigned() &&
                v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
                throw falla(QStringLiteral("el valor de ") + QLatin1String(k) +
                            QStringLiteral(" no es válido"));
            return v.get<qint64>();
        }
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // 1500.0 is taken as 1500 and 1500.5 is refused. The bound lies below 2^53 (about
            // 9.007e15), up to which a double holds each whole number exactly, so the conversion
            // loses nothing.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
                return qint64(d);
        }
        throw falla(QStringLiteral("el valor de ") + QLatin1String(k) +
                    QStringLiteral(" no es un número entero"));
    };

    if (!fila.is_object())
        throw falla(QStringLiteral("no es un producto"));
    Producto p;
    p.id = texto("id");
    if (p.id.trimmed().isEmpty())
        throw falla(QStringLiteral("no tiene identificador"));
    if (sku.trimmed().isEmpty())
        throw falla(QStringLiteral("no tiene código"));
    p.sku = sku;
    p.nombre = texto("nombre");
    if (p.nombre.trimmed().isEmpty())
        throw falla(QStringLiteral("no tiene nombre"));
    p.categoria = texto("categoria");
    if (p.categoria.trimmed().isEmpty())
        p.categoria = QStringLiteral("General");
    const QString codigoUnidad = texto("unidad");
    // The unit's own error does not say which product it came from, so it is replaced with one
    // that does.
    try {
        p.unidad = Unidad::desdeCodigo(codigoUnidad);
    } catch (const ErrorArgumento&) {
        throw falla(QStringLiteral("la unidad «") + codigoUnidad + QStringLiteral("» no es válida"));
    }
    const QString barras = texto("codigo_barras");
    // A blank barcode is left as no value, so it is stored as NULL and not as a text that others
    // could repeat.
    if (!barras.trimmed().isEmpty())
        p.codigoBarras = barras;
    // Without `nulo`, entero gives a value or throws, so these dereferences have something to
    // read. A price of 0 passes here, although guardar asks for at least 1.
    p.precio = *entero("precio", false);
    if (p.precio < 0)
        throw falla(QStringLiteral("el precio es negativo"));
    p.stockMilesimas = *entero("stock_milesimas", false);
    p.stockMinimoMilesimas = *entero("stock_minimo_milesimas", false);
    p.costo = entero("costo", true);
    // The remainder keeps its sign, so -1500 leaves -500 and is refused just as 1500 is.
    if (!p.unidad.decimales && (p.stockMilesimas % 1000 != 0 || p.stockMinimoMilesimas % 1000 != 0))
        throw falla(QStringLiteral("la unidad ") + p.unidad.nombre + QStringLiteral(" no admite decimales"));
    // Only an explicit JSON false takes the product off sale; an absent value or one of another
    // type leaves it on sale.
    p.activo = !(fila.contains("activo") && fila["activo"].is_boolean() && !fila["activo"].get<bool>());
    return p;
}

void RepoProductos::insertarDesdeNube(const Json& fila, const Usuario& usuario) {
    // Checked before the transaction starts, so a bad row throws with nothing written by this
    // call.
    const Producto p = revisarDesdeNube(fila);
    base.transaccion([&] {
        const qint64 ahora = HoraChile::ahoraMs();
        Sentencia s(base.db(), "INSERT INTO productos (id, sku, codigo_barras, nombre, categoria, unidad, "
                               "precio, stock_milesimas, "
                               "stock_minimo_milesimas, activo, busqueda, creado_ms, actualizado_ms, costo) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        s.args(p.id, p.sku, p.codigoBarras, p.nombre, p.categoria, p.unidad.codigo, p.precio,
               p.stockMilesimas, p.stockMinimoMilesimas, p.activo,
               textoBusqueda(p.nombre, p.sku, p.codigoBarras), ahora, ahora, p.costo)
            .ejecutar();
        // The stock that arrives is logged as a change from 0, so the product's history begins
        // with it. The returned JSON is dropped because nothing is queued here.
        registrarMovimiento(QStringLiteral("Traído de la nube"), p.id, 0, p.stockMilesimas,
                            QStringLiteral("alta"), usuario.id);
        _recordarCategoria(p.categoria);
    });
}

// Stores the movement and returns it as JSON for the outbox, with the time as ISO text and without
// the user. It does not touch the product's stock: the caller writes that, and both belong in one
// transaction.
Json RepoProductos::registrarMovimiento(const QString& origen, const QString& productoId, qint64 anterior,
                                        qint64 nuevo, const QString& tipo, const QString& usuarioId,
                                        const std::optional<QString>& referenciaId) {
    const QString id = carrito::nuevoId();
    const qint64 ahora = HoraChile::ahoraMs();
    // New minus previous, so a fall in stock is negative: from 5000 to 3000 gives -2000.
    const qint64 delta = dinero::sumar(nuevo, -anterior);
    Sentencia s(
        base.db(),
        "INSERT INTO movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas, "
        "stock_nuevo_milesimas, origen, referencia_id, usuario_id, creado_ms) VALUES (?,?,?,?,?,?,?,?,?,?)");
    s.args(id, productoId, tipo, delta, anterior, nuevo, origen, referenciaId, usuarioId, ahora).ejecutar();
    Json m;
    m["id"] = u8(id);
    m["producto_id"] = u8(productoId);
    m["tipo"] = u8(tipo);
    m["delta_milesimas"] = delta;
    m["stock_anterior_milesimas"] = anterior;
    m["stock_nuevo_milesimas"] = nuevo;
    m["origen"] = u8(origen);
    m["referencia_id"] = referenciaId ? Json(u8(*referenciaId)) : Json(nullptr);
    m["creado_en"] = u8(HoraChile::isoUtc(ahora));
    return m;
}

// ---------------------------------------------------------------------------------------------------------
// Reading

std::optional<Producto> RepoProductos::porId(const QString& id) {
    Sentencia s(base.db(), "SELECT * FROM productos WHERE id = ?");
    s.args(id);
    if (s.paso())
        return desdeFila(s);
    return std::nullopt;
}

// Products off sale are found too, unlike in porCodigoExacto.
std::optional<Producto> RepoProductos::porSku(const QString& sku) {
    Sentencia s(base.db(), "SELECT * FROM productos WHERE sku = ?");
    s.args(sku);
    if (s.paso())
        return desdeFila(s);
    return std::nullopt;
}

std::optional<Producto> RepoProductos::porCodigoExacto(const QString& codigo) {
    const QString t = codigo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A code can be one product's barcode and another's SKU. The comparison in ORDER BY gives 1
    // for a matching barcode and 0 or NULL otherwise, and SQLite sorts NULL lowest, so the barcode
    // match comes first and LIMIT 1 keeps it.
    Sentencia s(base.db(),
                "SELECT * FROM productos WHERE activo = 1 AND (codigo_barras = ? OR sku = ? COLLATE NOCASE) "
                "ORDER BY (codigo_barras = ?) DESC LIMIT 1");
    s.args(t, t, t);
    if (s.paso())
        return desdeFila(s);
    return std::nullopt;
}

// Returns the WHERE clause, or an empty text when nothing restricts, with its parameters.
// Parameters are added in the order their placeholders appear, because enlazar binds them by
// position.
std::pair<QString, QStringList> RepoProductos::_filtro(const QString& texto,
                                                       const std::optional<QString>& categoria,
                                                       bool soloStockBajo, bool incluirInactivos) {
    QStringList condiciones, params;
    if (!incluirInactivos)
        condiciones << QStringLiteral("activo = 1");
    // Each word is a condition of its own joined with AND, so the words may come in any order but
    // all must appear.
    for (const QString& palabra :
         dinero::normalizarTexto(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        condiciones << QStringLiteral("busqueda LIKE ? ESCAPE '\\'");
        params << patronLike(palabra);
    }
    if (categoria) {
        condiciones << QStringLiteral("categoria = ?");
        params << *categoria;
    }
    if (soloStockBajo)
        condiciones << QStringLiteral("stock_milesimas <= stock_minimo_milesimas");
    if (condiciones.isEmpty())
        return {QString(), params};
    return {QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND ")), params};
}

QList<Producto> RepoProductos::buscar(qint64 limite, const QString& texto,
                                      const std::optional<QString>& categoria) {
    const auto [clausula, params] = _filtro(texto, categoria, false, false);
    Sentencia s(base.db(), QStringLiteral("SELECT * FROM productos") + clausula +
                               QStringLiteral(" ORDER BY nombre COLLATE NOCASE LIMIT ?"));
    // enlazar returns the position after the filter's parameters, which is where the LIMIT
    // placeholder stands.
    s.bind(enlazar(s, params), limite);
    QList<Producto> r;
    while (s.paso())
        r << desdeFila(s);
    return r;
}

bool RepoProductos::_compararCategorias(const QString& a, const QString& b) {
    return dinero::normalizarTexto(a) < dinero::normalizarTexto(b);
}

// Collects only the row numbers in their final order and hands them to ListaProductos, so the
// products themselves are not read here.
ListaProductos RepoProductos::lista(const std::optional<QString>& categoria, bool incluirInactivos,
                                    OrdenProductos orden, bool soloStockBajo, const QString& texto) {
    const auto [clausula, params] = _filtro(texto, categoria, soloStockBajo, incluirInactivos);
    QString clave;
    switch (orden) {
    // Category order adds no key to the SQL: the rows come by name and are grouped in memory
    // further down.
    case OrdenProductos::categoria:
    case OrdenProductos::nombre:
        break;
    case OrdenProductos::precioMenor:
        clave = QStringLiteral("precio, ");
        break;
    case OrdenProductos::precioMayor:
        clave = QStringLiteral("precio DESC, ");
        break;
    case OrdenProductos::stockMenor:
        clave = QStringLiteral("stock_milesimas, ");
        break;
    }
    const bool porCategoria = orden == OrdenProductos::categoria;
    // The plain list of products on sale has a shortcut. Empty parameters mean that the text held
    // no words, as each word adds one. When desdeLasPrimeras gives nothing, the full query below
    // answers.
    if (!incluirInactivos && !categoria && !soloStockBajo && params.isEmpty()) {
        if (auto porPasos = ListaProductos::desdeLasPrimeras(base.db(), orden))
            return std::move(*porPasos);
    }
    // The search column (unique through the code) settles equal names, so every plan gives one order: the one
    // the order indexes of BaseLocal walk without sorting. Products at or below their minimum are few: their
    // partial index and a sort of the few beat walking a whole order index with a table read per row, so the
    // "+" keeps the order indexes out of that plan.
    Sentencia s(base.db(), QStringLiteral("SELECT rowid AS n") +
                               (porCategoria ? QStringLiteral(", categoria AS c") : QString()) +
                               QStringLiteral(" FROM productos") + clausula + QStringLiteral(" ORDER BY ") +
                               (soloStockBajo ? QStringLiteral("+") : QString()) + clave +
                               QStringLiteral("nombre COLLATE NOCASE, busqueda"));
    enlazar(s, params);
    QList<qint64> filas;
    if (!porCategoria) {
        while (s.paso())
            filas << s.entero(0);
        return ListaProductos(base.db(), std::move(filas));
    }
    // Group by exact category text keeping name order inside each group; groups by normalised category.
    QList<QString> orden_grupos;
    // A hash keeps no order of its own, so orden_grupos records the order in which the categories
    // first appear.
    QHash<QString, QList<qint64>> grupos;
    while (s.paso()) {
        const QString c = s.texto(1);
        auto it = grupos.find(c);
        if (it == grupos.end()) {
            orden_grupos << c;
            it = grupos.insert(c, {});
        }
        // Rows arrive by name, so appending keeps the name order inside each group.
        it->append(s.entero(0));
    }
    QList<std::pair<QString, QString>> claves; // normalised, exact
    for (const QString& c : orden_grupos)
        claves.append({dinero::normalizarTexto(c), c});
    // Stable, so categories with the same normalised text stay in order of first appearance. If
    // rows 1, 2 and 3 have the categories Bebidas, Aseo and Bebidas, the result is 2, 1, 3.
    std::stable_sort(claves.begin(), claves.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [norm, c] : claves)
        filas += grupos.value(c);
    return ListaProductos(base.db(), std::move(filas));
}

namespace {
// The last answer of masVendidos and the state of the file it was read from: its connection (a closed one never
// matches again), the file's version as other connections left it, this connection's count of changed rows, and
// the hour the month was counted from.
struct VistaMasVendidos {
    std::weak_ptr<Conexion> con;
    qint64 version = 0, cambios = 0, hora = 0;
    bool operator==(const VistaMasVendidos& o) const {
        // Two expired pointers both lock to null and would compare equal, so a null one is refused
        // before the comparison.
        const ConexionPtr a = con.lock();
        return a && a == o.con.lock() && version == o.version && cambios == o.cambios && hora == o.hora;
    }
};
// One cache for every RepoProductos in the process. The mutex keeps `vista` and `respuesta` in
// step; it is held only to copy or replace them, not while the query runs.
struct {
    std::mutex m;
    VistaMasVendidos vista;
    std::optional<QList<Producto>> respuesta;
} g_masVendidos;
}  // namespace

namespace {
// Thirty days in milliseconds: 30 × 86,400,000.
constexpr qint64 kMesMasVendidos = 2592000000LL;

VistaMasVendidos vistaMasVendidos(BaseLocal& base, qint64 desde) {
    qint64 version = 0;
    {
        // data_version moves when another connection commits but not for this connection's own
        // writes, which the change counter covers; neither would be enough alone.
        Sentencia v(base.db(), "PRAGMA data_version");
        if (v.paso())
            version = v.entero(0);
    }
    // Integer division turns milliseconds into whole hours, so all the starts within one hour
    // compare equal and the cached answer lasts until the next.
    return VistaMasVendidos{base.db(), version, sqlite3_total_changes64(base.db()->raw()), desde / 3600000};
}
}  // namespace

QList<Producto> RepoProductos::masVendidos() { return leerMasVendidos().productos; }

RepoProductos::MasVendidosLeidos RepoProductos::leerMasVendidos() {
    const qint64 desde = HoraChile::ahoraMs() - kMesMasVendidos;
    // The register asks at every refresh and the answer sums a month of sales (a tenth of a second on a large
    // till); it is read again only when the file changed since (a commit here or on another connection) or the
    // month moved on by an hour.
    const VistaMasVendidos vista = vistaMasVendidos(base, desde);
    {
        std::lock_guard<std::mutex> l(g_masVendidos.m);
        if (g_masVendidos.respuesta && g_masVendidos.vista == vista)
            return {*g_masVendidos.respuesta, vista.hora};
    }
    // Counts sale lines, not quantities: a product on three lines of one unit ranks above one on a
    // single line of fifty. Equal counts go to the latest sale, and products off sale are dropped
    // before the six are taken.
    Sentencia s(
        base.db(),
        "SELECT p.* FROM productos p JOIN (SELECT vi.producto_id AS pid, COUNT(*) AS veces, "
        "MAX(v.confirmada_ms) AS ultima FROM venta_items vi JOIN ventas v ON v.id = vi.venta_id "
        "WHERE v.estado = 'confirmada' AND v.confirmada_ms >= ? GROUP BY vi.producto_id) t ON t.pid = p.id "
        "WHERE p.activo = 1 ORDER BY t.veces DESC, t.ultima DESC LIMIT 6");
    s.args(desde);
    QList<Producto> r;
    while (s.paso())
        r << desdeFila(s);
    std::lock_guard<std::mutex> l(g_masVendidos.m);
    // The view was taken before the query ran. If the file changes while it is being read, the
    // next comparison fails and the answer is read again, rather than an old one being kept as
    // new.
    g_masVendidos.vista = vista;
    g_masVendidos.respuesta = r;
    return {r, vista.hora};
}

// Stores an answer that was already read, under this connection's present view. `cambiosAntes` has
// to be cambiosPropios() taken before that reading: with 120 then and 123 now, this connection has
// written since, and the answer is dropped.
void RepoProductos::recordarMasVendidos(const MasVendidosLeidos& leidos, qint64 cambiosAntes) {
    const VistaMasVendidos vista = vistaMasVendidos(base, HoraChile::ahoraMs() - kMesMasVendidos);
    if (vista.hora != leidos.hora || vista.cambios != cambiosAntes)
        return;  // the month moved on, or this connection wrote something the answer may not have seen
    std::lock_guard<std::mutex> l(g_masVendidos.m);
    g_masVendidos.vista = vista;
    g_masVendidos.respuesta = leidos.productos;
}

// The same counter that vistaMasVendidos records, so that recordarMasVendidos can compare the two.
qint64 RepoProductos::cambiosPropios() { return sqlite3_total_changes64(base.db()->raw()); }

qint64 RepoProductos::contar() {
    // With no text, no category and inactive products included the clause is empty, so every
    // product is counted.
    const auto [clausula, params] = _filtro(QString(), std::nullopt, false, true);
    Sentencia s(base.db(), QStringLiteral("SELECT COUNT(*) AS n FROM productos") + clausula);
    enlazar(s, params);
    s.paso();
    return s.entero("n");
}

namespace {
// Equal as the index's NOCASE collation compares them: ASCII letters without case, every other character as is.
bool igualesSinMayusculasAscii(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        // Adding 32 turns an ASCII capital into its small letter (65 to 97). Letters beyond ASCII
        // stay as they are, so Ñ and ñ remain different, as they do under NOCASE.
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Walks a stretch of an index in its own order, keeping the key reached and how many entries of it were read
// (`igual` compares keys as the index does); the number of entries read.
template <typename Clave, typename Leer, typename Igual>
int recorrerTramo(Sentencia& s, Clave& clave, qint64& iguales, Leer leer, Igual igual) {
    int leidas = 0;
    while (s.paso()) {
        Clave leida = leer(s);
        // With a count of 0 the key is only a starting bound and not an entry read, so the first
        // row opens a new count even if it equals it. Reading Pan, Pan, Queso from there leaves
        // the key at Queso with a count of 1.
        if (iguales > 0 && igual(leida, clave)) {
            ++iguales;
        } else {
            clave = std::move(leida);
            iguales = 1;
        }
        ++leidas;
    }
    return leidas;
}
}  // namespace

void calentarOrdenes(const ConexionPtr& db, PasoCalentar& paso, int filas) {
    if (paso.fin)
        return;
    // With 0 the test at the end would compare 0 < 0 and the stage would never move on, and a
    // negative LIMIT means no limit in SQLite, so at least one entry is asked for.
    const int pedidas = std::max(1, filas);
    // Each index's own order: every entry of a key before the next key, so the entries of the key reached that
    // were read already are skipped by count.
    int leidas = 0;
    try {
        switch (paso.etapa) {
        case 0: {
            // INDEXED BY ties the query to this index: if the file lacks it the statement fails,
            // which the catch below turns into a skip, instead of reading by some other plan.
            Sentencia s(db, "SELECT categoria FROM productos INDEXED BY productos_en_venta WHERE activo = 1 AND "
                            "categoria >= ? ORDER BY categoria LIMIT ? OFFSET ?");
            // The query starts again at the key reached and skips what was read of it: after 300
            // entries of Bebidas it asks for categories from Bebidas on with OFFSET 300.
            s.args(paso.categoria, pedidas, paso.iguales);
            leidas = recorrerTramo(s, paso.categoria, paso.iguales, [](Sentencia& f) { return f.texto(0); },
                                   std::equal_to<>());
            break;
        }
        case 1: {
            Sentencia s(db, "SELECT nombre FROM productos INDEXED BY productos_orden_nombre WHERE nombre >= ? COLLATE "
                            "NOCASE ORDER BY nombre COLLATE NOCASE LIMIT ? OFFSET ?");
            s.args(paso.nombre, pedidas, paso.iguales);
            // Pan and PAN are one key to this index, so the count must go on across them. An exact
            // comparison would restart it at each change of case, and the next OFFSET would fall
            // short and read entries again.
            leidas = recorrerTramo(s, paso.nombre, paso.iguales, [](Sentencia& f) { return f.texto(0); },
                                   igualesSinMayusculasAscii);
            break;
        }
        default: {
            Sentencia s(db, "SELECT precio FROM productos INDEXED BY productos_orden_precio WHERE precio >= ? "
                            "ORDER BY precio LIMIT ? OFFSET ?");
            // The price starts at -1, below the 0 that is the least the checks in this repository
            // let through, so the first stretch begins at the start.
            s.args(paso.precio, pedidas, paso.iguales);
            leidas = recorrerTramo(s, paso.precio, paso.iguales, [](Sentencia& f) { return f.entero(0); },
                                   std::equal_to<>());
            break;
        }
        }
    } catch (const ErrorSqlite&) {
        // A file without the index (made by an older build) reads and sorts as it did before; a failing read
        // shows when the list itself is read. The next index's turn.
        leidas = 0;
    }
    // Fewer entries than asked for means the index has ended or was skipped. With 250 entries and
    // stretches of 100 the reads give 100, 100 and 50; with 200 a third read gives 0 and moves on.
    if (leidas < pedidas) {
        // The count belongs to the index just finished; the next one has to start without an
        // offset.
        paso.iguales = 0;
        // Stages 0, 1 and 2 are the three indexes, so reaching 3 ends the warm-up and later calls
        // return at once.
        paso.fin = ++paso.etapa > 2;
    }
}

// Uses the same condition as the low-stock filter of _filtro, so the number agrees with the length
// of that list; change both together. Stock equal to the minimum counts as low.
qint64 RepoProductos::contarStockBajo() {
    Sentencia s(
        base.db(),
        "SELECT COUNT(*) AS n FROM productos WHERE activo = 1 AND stock_milesimas <= stock_minimo_milesimas");
    s.paso();
    return s.entero("n");
}

QList<QVariantMap> RepoProductos::movimientos(const QString& productoId) {
    static const char* const columnas[] = {"id",
                                           "producto_id",
                                           "tipo",
                                           "delta_milesimas",
                                           "stock_anterior_milesimas",
                                           "stock_nuevo_milesimas",
                                           "origen",
                                           "referencia_id",
                                           "usuario_id",
                                           "creado_ms"};
    Sentencia s(base.db(),
                "SELECT * FROM movimientos_stock WHERE producto_id = ? ORDER BY creado_ms DESC LIMIT ?");
    // Only the latest eight movements are returned, newest first.
    s.args(productoId, 8);
    QList<QVariantMap> r;
    while (s.paso()) {
        QVariantMap m;
        for (const char* c : columnas) {
            // Columns are found by name, so their order in the table does not matter. Each keeps
            // its kind: NULL becomes an invalid QVariant, integers stay numbers and the rest is
            // read as text.
            const int i = s.indice(c);
            switch (s.tipo(i)) {
            case SQLITE_NULL:
                m.insert(QLatin1String(c), QVariant());
                break;
            case SQLITE_INTEGER:
                m.insert(QLatin1String(c), s.entero(i));
                break;
            default:
                m.insert(QLatin1String(c), s.texto(i));
                break;
            }
        }
        r << m;
    }
    return r;
}

// Loads the whole table into memory, products off sale included, keyed by the SKU exactly as
// stored; a lookup with other capitals will miss.
QMap<QString, Producto> RepoProductos::todosPorSku() {
    Sentencia s(base.db(), "SELECT * FROM productos");
    QMap<QString, Producto> r;
    while (s.paso()) {
        Producto p = desdeFila(s);
        r.insert(p.sku, std::move(p));
    }
    return r;
}

QList<Producto> RepoProductos::porCodigoOBarrasSinMayusculas(const QString& valor, const std::optional<QString>& otro) {
    Sentencia s(base.db(), "SELECT * FROM productos WHERE sku = ?1 COLLATE NOCASE OR codigo_barras = ?1 COLLATE NOCASE "
                           "OR sku = ?2 COLLATE NOCASE OR codigo_barras = ?2 COLLATE NOCASE");
    s.bind(1, valor);
    // Without a second value ?2 is NULL, and a comparison with NULL is not true, so the last two
    // conditions match nothing.
    s.bind(2, otro);
    QList<Producto> r;
    while (s.paso())
        r << desdeFila(s);
    // The query names no order, so sorting by SKU gives the caller the same sequence whichever
    // index SQLite uses.
    std::sort(r.begin(), r.end(), [](const Producto& a, const Producto& b) { return a.sku < b.sku; });
    return r;
}

QString RepoProductos::codigoNuevo() {
    // GLOB is only a first sieve: it also lets P12A through, which siguienteNumeroCodigoP
    // discards. Products off sale are included, so their codes are not handed out again.
    Sentencia s(base.db(), "SELECT sku FROM productos WHERE sku GLOB 'P[0-9]*'");
    QStringList codigos;
    while (s.paso())
        codigos << s.texto(0);
    return productos::codigoP(productos::siguienteNumeroCodigoP(codigos));
}

namespace productos {
// Pads to five digits without cutting longer numbers: 42 gives P00042 and 123456 gives P123456.
QString codigoP(qint64 numero) {
    return QLatin1Char('P') + QString::number(numero).rightJustified(5, QLatin1Char('0'));
}

// One more than the highest number in use, so gaps are not filled: P00003 and P00010 give 11.
// Without a matching code it starts at 1.
qint64 siguienteNumeroCodigoP(const QStringList& codigos) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("P([0-9]+)")));
    constexpr qint64 kTope = 999999999999999LL; // 15 digits
    qint64 mayor = 0;
    for (const QString& c : codigos) {
        const auto m = re.match(c);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = m.captured(1).toLongLong(&ok);
        // Codes with a larger number are ignored, so one very long code does not drag the sequence
        // up with it. toLongLong reports failure for those beyond 64 bits, and the ceiling keeps
        // the final + 1 from overflowing.
        if (ok && n <= kTope)
            mayor = std::max(mayor, n);
    }
    return mayor + 1;
}
} // namespace productos

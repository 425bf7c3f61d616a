/*
 * Records sales and turns stored rows back into sales and carts. A cart either goes straight to
 * `confirmar` or is parked by `guardarPendiente` and later rebuilt by `retomar`; it keeps one id
 * throughout, which lets a later save replace the parked row. Writes that belong together run
 * inside `_base.transaccion`, so the sale, its stock changes, the folio counter and the queued
 * sync data stand or fall as one. Reads pass through `_desdeFila`, and the history and its totals
 * share the conditions built by `_where`.
 */
#include "db/ventas.h"

#include "db/ajustes.h"
#include "dinero.h"
#include "tiempo.h"

namespace {
// The LEFT JOIN keeps parked sales in the result: they have no row in `pagos`, so the three
// payment columns come back null. The trailing space matters because callers append their WHERE
// directly.
const char* const kSelectVenta = "SELECT v.*, p.medio, p.recibido, p.vuelto FROM ventas v "
                                 "LEFT JOIN pagos p ON p.venta_id = v.id ";

// Probes by asking for the column's index and turning ErrorArgumento into false; any other
// exception still reaches the caller.
bool tieneColumna(const Sentencia& f, const char* nombre) {
    try {
        f.indice(nombre);
        return true;
    } catch (const ErrorArgumento&) {
        return false;
    }
}

// Binds in list order to consecutive parameters, the first being 1 by default. The list must
// therefore follow the order of the question marks in the SQL; `std::visit` picks the integer or
// text `bind` for each value.
void enlazarVentas(Sentencia& s, const QList<std::variant<qint64, QString>>& argumentos, int desde = 1) {
    int i = desde;
    for (const auto& a : argumentos)
        std::visit([&](const auto& v) { s.bind(i++, v); }, a);
}

// Stock never wraps around: a result that does not fit is refused.
qint64 sumarStock(qint64 stock, qint64 delta) {
    qint64 r;
    // Only a 64-bit overflow is refused. A negative result is valid: selling 2000 thousandths with
    // 500 in stock leaves -1500.
    if (__builtin_add_overflow(stock, delta, &r))
        throw ErrorPos(QStringLiteral("La cantidad es demasiado grande."));
    return r;
}
}  // namespace

// `_base` is kept as a reference, so the database object must outlive this one.
RepoVentas::RepoVentas(BaseLocal& base) : _base(base), _productos(base), _turnos(base), _clientes(base) {}

// Reads the saved counter alone, which may be behind the table. Numbering must go through
// `ultimoFolio`, which looks at both.
qint64 RepoVentas::_ultimoFolio() {
    return ajustes::ultimoFolio.leer(_base);
}

void RepoVentas::_guardarFolio(qint64 folio) {
    ajustes::ultimoFolio.guardar(_base, folio);
}

// Takes the higher of the saved counter and the highest folio in the table. The counter still
// remembers a folio whose sale was deleted, and the table covers a counter that lags: with 41
// saved and 40 in the table the result is 41. COALESCE makes an empty table count as 0.
qint64 RepoVentas::ultimoFolio() {
    Sentencia s(_base.db(), "SELECT COALESCE(MAX(folio), 0) AS f FROM ventas");
    s.paso();
    return std::max(_ultimoFolio(), s.entero("f"));
}

// Raises the counter and never lowers it: a number equal to or below the current last folio
// changes nothing. Comparison and write share a transaction so that they act on the same state.
void RepoVentas::subirUltimoFolio(qint64 n) {
    _base.transaccion([&] {
        if (ultimoFolio() < n)
            _guardarFolio(n);
    });
}

// Returns the raw stored text, or none when no sale has this id; callers rely on that difference
// to tell a new sale from one to be replaced.
std::optional<QString> RepoVentas::_estado(const QString& id) {
    Sentencia s(_base.db(), "SELECT estado FROM ventas WHERE id = ?");
    s.args(id);
    if (s.paso())
        return s.texto("estado");
    return std::nullopt;
}

QList<LineaVenta> RepoVentas::_lineas(const QString& ventaId) {
    // `orden` is the index that `_insertarItems` gave each line, so the lines return in cart
    // order.
    Sentencia s(_base.db(), "SELECT * FROM venta_items WHERE venta_id = ? ORDER BY orden");
    s.args(ventaId);
    QList<LineaVenta> r;
    while (s.paso()) {
        LineaVenta l;
        l.productoId = s.texto("producto_id");
        l.sku = s.texto("sku");
        l.nombre = s.texto("nombre");
        l.unidad = Unidad::desdeCodigo(s.texto("unidad"));
        l.precioUnitario = s.entero("precio_unitario");
        l.cantidadMilesimas = s.entero("cantidad_milesimas");
        r.append(l);
    }
    return r;
}

// Needs a row positioned on a sale. With `conLineas` it runs one more query per sale, which is why
// the history asks for none.
Venta RepoVentas::_desdeFila(const Sentencia& f, bool conLineas) {
    Venta v;
    v.id = f.texto("id");
    v.folio = f.enteroOpt("folio");
    v.estado = EstadoVenta::leer(f.texto("estado"));
    v.turnoId = f.textoOpt("turno_id");
    v.usuarioNombre = f.textoOpt("usuario_nombre");
    v.creadaMs = f.entero("creada_ms");
    v.confirmadaMs = f.enteroOpt("confirmada_ms");
    v.subtotal = f.entero("subtotal");
    v.ajusteRedondeo = f.entero("ajuste_redondeo");
    v.total = f.entero("total");
    v.clienteId = f.textoOpt("cliente_id");
    v.clienteNombre = f.textoOpt("cliente_nombre");
    // The payment columns are optional in two ways: a SELECT may not include them, and for a
    // parked sale they are null. In both cases the sale's payment fields stay as they were built.
    if (tieneColumna(f, "medio")) {
        if (auto m = f.textoOpt("medio"))
            v.medio = MedioPago::desdeCodigo(*m);
    }
    if (tieneColumna(f, "recibido"))
        v.recibido = f.enteroOpt("recibido");
    if (tieneColumna(f, "vuelto"))
        v.vuelto = f.enteroOpt("vuelto");
    if (conLineas)
        v.lineas = _lineas(v.id);
    return v;
}

std::optional<Venta> RepoVentas::detalle(const QString& id) {
    Sentencia s(_base.db(), QString::fromLatin1(kSelectVenta) + QLatin1String("WHERE v.id = ?"));
    s.args(id);
    if (s.paso())
        return _desdeFila(s, true);
    return std::nullopt;
}

// Writes the lines and returns the same values as JSON, so that `confirmar` can queue exactly what
// was stored, including the generated ids. Callers run it inside their transaction, after
// inserting the sale.
Json RepoVentas::_insertarItems(const QString& ventaId, const QList<LineaVenta>& lineas) {
    Json items = Json::array();
    Sentencia ins(_base.db(), "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, "
                              "precio_unitario, cantidad_milesimas, total_linea) VALUES (?,?,?,?,?,?,?,?,?,?)");
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const LineaVenta& l = lineas.at(i);
        const QString id = carrito::nuevoId();
        // Throws when the amount does not fit in 64 bits, which ends the caller's transaction too.
        const qint64 total = dinero::totalLinea(l.precioUnitario, l.cantidadMilesimas);
        // One prepared statement serves all lines, so it has to be reset before new values are
        // bound.
        ins.reiniciar();
        ins.args(id, ventaId, qint64(i), l.productoId, l.sku, l.nombre, l.unidad.codigo, l.precioUnitario,
                 l.cantidadMilesimas, total)
            .ejecutar();
        Json item;
        item["id"] = id.toStdString();
        item["venta_id"] = ventaId.toStdString();
        item["orden"] = qint64(i);
        item["producto_id"] = l.productoId.toStdString();
        item["sku"] = l.sku.toStdString();
        item["nombre"] = l.nombre.toStdString();
        item["unidad"] = l.unidad.codigo.toStdString();
        item["precio_unitario"] = l.precioUnitario;
        item["cantidad_milesimas"] = l.cantidadMilesimas;
        item["total_linea"] = total;
        items.push_back(std::move(item));
    }
    return items;
}

Venta RepoVentas::confirmar(const Carrito& carrito, MedioPago medio, std::optional<qint64> recibido,
                            bool redondear, const Usuario& actor) {
    if (carrito.vacio())
        throw ErrorPos(QStringLiteral("La venta está vacía."));
    // The payment is worked out before the transaction starts, so a short payment is refused
    // without touching the database.
    const CalculoCobro c(carrito.total(), medio, redondear, recibido);
    if (!c.puedeConfirmar())
        throw ErrorPos(QStringLiteral("Falta dinero: faltan ") + dinero::formatearPesos(c.faltante()) +
                       QStringLiteral(" para completar el pago."));

    // Everything from here on is one unit. A product found missing in the last line still cancels
    // the folio, the sale, its lines and its payment, though they were written earlier.
    return _base.transaccion([&] {
        const auto turno = _turnos.abierto();
        if (!turno)
            throw ErrorPos(QStringLiteral("Abre un turno antes de cobrar."));
        const auto estado = _estado(carrito.id);
        // An empty optional never equals the text, so a new cart passes. A second confirmation of
        // the same cart stops here, before another folio or stock change.
        if (estado == QLatin1String("confirmada"))
            throw ErrorPos(QStringLiteral("Esta venta ya fue cobrada."));
        if (estado) {
            // A parked sale shares its id with the cart made from it, so the old row gives way to
            // the confirmed one.
            Sentencia borrar(_base.db(), "DELETE FROM ventas WHERE id = ?");
            borrar.args(carrito.id).ejecutar();
        }

        const qint64 ahora = HoraChile::ahoraMs();
        // Number and counter advance inside the transaction, so a sale that fails does not use up
        // a folio. With 41 as the last one, this sale gets 42 and 42 is saved.
        const qint64 folio = ultimoFolio() + 1;
        _guardarFolio(folio);

        const qint64 subtotal = carrito.total();
        // What is charged can differ from the cart's sum, so the subtotal, the adjustment and the
        // total are each stored.
        const qint64 total = c.montoACobrar();
        const std::optional<QString> clienteId =
            carrito.cliente ? std::optional<QString>(carrito.cliente->id) : std::nullopt;
        // The name is copied into the sale, so it can still be shown and searched after the
        // customer's record is gone.
        const std::optional<QString> clienteNombre =
            carrito.cliente ? std::optional<QString>(carrito.cliente->nombre) : std::nullopt;
        Sentencia venta(_base.db(),
                        "INSERT INTO ventas (id, folio, estado, turno_id, usuario_id, usuario_nombre, creada_ms, "
                        "confirmada_ms, subtotal, ajuste_redondeo, total, cliente_id, cliente_nombre) "
                        "VALUES (?, ?, 'confirmada', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Creation and confirmation get the same instant; the time at which a parked sale was
        // saved is not carried over.
        venta.args(carrito.id, folio, turno->id, actor.id, actor.nombre, ahora, ahora, subtotal, c.ajusteRedondeo(),
                   total, clienteId, clienteNombre)
            .ejecutar();

        Json items = _insertarItems(carrito.id, carrito.lineas);

        const QString pagoId = carrito::nuevoId();
        const bool efectivo = medio == MedioPago::efectivo;
        // Only cash keeps what was handed over and the change; the other means store neither.
        std::optional<qint64> pagoRecibido;
        std::optional<qint64> pagoVuelto;
        if (efectivo) {
            pagoRecibido = c.recibido();
            pagoVuelto = c.vuelto();
        }
        Sentencia pago(_base.db(), "INSERT INTO pagos (id, venta_id, medio, monto, recibido, vuelto, creado_ms) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)");
        pago.args(pagoId, carrito.id, medio.codigo(), total, pagoRecibido, pagoVuelto, ahora).ejecutar();

        const QString origen = QStringLiteral("Venta folio ") + QString::number(folio);
        Json movimientos = Json::array();
        for (const LineaVenta& l : carrito.lineas) {
            // The stock is read again for each line, so two lines of the same product add up: from
            // 5000, lines of 1000 and 2000 record 5000 to 4000 and then 4000 to 2000. Reading all
            // stocks beforehand would lose the first change.
            Sentencia st(_base.db(), "SELECT stock_milesimas FROM productos WHERE id = ?");
            st.args(l.productoId);
            if (!st.paso())
                throw ErrorPos(QStringLiteral("El producto «") + l.nombre + QStringLiteral("» ya no existe."));
            const qint64 anterior = st.entero("stock_milesimas");
            const qint64 nuevo = sumarStock(anterior, -l.cantidadMilesimas);
            Sentencia up(_base.db(), "UPDATE productos SET stock_milesimas = ?, actualizado_ms = ? WHERE id = ?");
            up.args(nuevo, ahora, l.productoId).ejecutar();
            movimientos.push_back(_productos.registrarMovimiento(origen, l.productoId, anterior, nuevo,
                                                                 QStringLiteral("venta"), actor.id, carrito.id));
        }

        // `v` and `p` refer to places inside `datos`. Each is filled completely before the next
        // key is added, so nothing depends on those references surviving an insertion.
        Json datos;
        Json& v = datos["venta"];
        v["id"] = carrito.id.toStdString();
        v["folio"] = folio;
        v["turno_id"] = turno->id.toStdString();
        v["usuario_nombre"] = actor.nombre.toStdString();
        v["confirmada_en"] = HoraChile::isoUtc(ahora).toStdString();
        v["subtotal"] = subtotal;
        v["ajuste_redondeo"] = c.ajusteRedondeo();
        v["total"] = total;
        v["cliente_id"] = textoONulo(clienteId);
        v["cliente_nombre"] = textoONulo(clienteNombre);
        datos["items"] = std::move(items);
        Json& p = datos["pago"];
        p["id"] = pagoId.toStdString();
        p["medio"] = medio.codigo().toStdString();
        p["monto"] = total;
        p["recibido"] = enteroONulo(pagoRecibido);
        p["vuelto"] = enteroONulo(pagoVuelto);
        datos["movimientos"] = std::move(movimientos);
        // Queued in the same transaction as the sale, so there is no stored sale without its
        // outgoing data, nor the reverse.
        _base.encolar(QStringLiteral("venta"), carrito.id, datos);

        // The sale as it now reads from the file, built from the values just written instead of read back:
        // texts as they come back from UTF-8, units from their stored code.
        const auto guardado = [](const QString& t) { return QString::fromUtf8(t.toUtf8()); };
        const auto guardadoOpt = [&](const std::optional<QString>& t) -> std::optional<QString> {
            if (t)
                return guardado(*t);
            return std::nullopt;
        };
        // Has to match what `detalle` would return. A field added to `_desdeFila` or `_lineas`
        // must be set here as well, or the caller sees a different sale from the one read later.
        Venta hecha;
        hecha.id = guardado(carrito.id);
        hecha.folio = folio;
        hecha.estado = EstadoVenta::confirmada;
        hecha.turnoId = guardado(turno->id);
        hecha.usuarioNombre = guardado(actor.nombre);
        hecha.creadaMs = ahora;
        hecha.confirmadaMs = ahora;
        hecha.subtotal = subtotal;
        hecha.ajusteRedondeo = c.ajusteRedondeo();
        hecha.total = total;
        hecha.clienteId = guardadoOpt(clienteId);
        hecha.clienteNombre = guardadoOpt(clienteNombre);
        hecha.medio = medio;
        hecha.recibido = pagoRecibido;
        hecha.vuelto = pagoVuelto;
        hecha.lineas.reserve(carrito.lineas.size());
        for (const LineaVenta& l : carrito.lineas) {
            LineaVenta g;
            g.productoId = guardado(l.productoId);
            g.sku = guardado(l.sku);
            g.nombre = guardado(l.nombre);
            g.unidad = Unidad::desdeCodigo(l.unidad.codigo);
            g.precioUnitario = l.precioUnitario;
            g.cantidadMilesimas = l.cantidadMilesimas;
            hecha.lineas.append(std::move(g));
        }
        return hecha;
    });
}

// Parks the cart without a shift, folio, payment, stock change or queued data; those belong to
// `confirmar`. Saving the same cart again replaces its earlier row, while a sale already confirmed
// is refused.
void RepoVentas::guardarPendiente(const Carrito& carrito, const Usuario& actor) {
    if (carrito.vacio())
        throw ErrorPos(QStringLiteral("La venta está vacía."));
    _base.transaccion([&] {
        const auto estado = _estado(carrito.id);
        if (estado == QLatin1String("confirmada"))
            throw ErrorPos(QStringLiteral("Esta venta ya fue cobrada."));
        if (estado) {
            Sentencia borrar(_base.db(), "DELETE FROM ventas WHERE id = ?");
            borrar.args(carrito.id).ejecutar();
        }
        const qint64 total = carrito.total();
        const std::optional<QString> clienteId =
            carrito.cliente ? std::optional<QString>(carrito.cliente->id) : std::nullopt;
        const std::optional<QString> clienteNombre =
            carrito.cliente ? std::optional<QString>(carrito.cliente->nombre) : std::nullopt;
        Sentencia ins(_base.db(), "INSERT INTO ventas (id, estado, usuario_id, usuario_nombre, creada_ms, subtotal, "
                                  "total, nota, cliente_id, cliente_nombre) "
                                  "VALUES (?, 'pendiente', ?, ?, ?, ?, ?, ?, ?, ?)");
        // Subtotal and total are equal because no payment means has been chosen yet, so there is
        // no adjustment. The creation time is new at each save, which moves a cart parked again to
        // the end of `pendientes`.
        ins.args(carrito.id, actor.id, actor.nombre, HoraChile::ahoraMs(), total, total, nullptr, clienteId,
                 clienteNombre)
            .ejecutar();
        _insertarItems(carrito.id, carrito.lineas);
    });
}

QList<Venta> RepoVentas::pendientes() {
    Sentencia s(_base.db(),
                QString::fromLatin1(kSelectVenta) + QLatin1String("WHERE v.estado = 'pendiente' ORDER BY v.creada_ms"));
    QList<Venta> r;
    while (s.paso())
        r.append(_desdeFila(s, true));
    return r;
}

// Rebuilds a cart under the id of the parked sale. The stored row stays until the cart is
// confirmed, saved again or deleted, so abandoning the cart loses nothing.
Carrito RepoVentas::retomar(const QString& id) {
    const auto v = detalle(id);
    if (!v || v->estado != EstadoVenta::pendiente)
        throw ErrorPos(QStringLiteral("La venta pendiente ya no existe."));
    Carrito c(v->id);
    if (v->clienteId) {
        if (auto cliente = _clientes.porId(*v->clienteId)) {
            c.cliente = *cliente;
        } else {
            Cliente marcador;
            marcador.id = *v->clienteId;
            marcador.nombre = v->clienteNombre.value_or(QStringLiteral("Cliente"));
            marcador.activo = true;
            c.cliente = marcador;
        }
    }
    for (const LineaVenta& l : v->lineas) {
        // Only the quantity comes from the parked line; the product is passed as it is now.
        // Products deleted or inactive since then are left out without an error, so the cart may
        // come back shorter or even empty.
        const auto p = _productos.porId(l.productoId);
        if (p && p->activo)
            c.agregar(*p, l.cantidadMilesimas);
    }
    return c;
}

void RepoVentas::eliminarPendiente(const QString& id) {
    // The state is part of the condition, so an id that belongs to a confirmed sale matches no
    // row; those go through `eliminar`, which also returns the stock.
    Sentencia s(_base.db(), "DELETE FROM ventas WHERE id = ? AND estado = 'pendiente'");
    s.args(id).ejecutar();
}

// Each branch adds its condition and its arguments together, which keeps the question marks and
// the list in the same order. The first condition is always there, so the SQL is never empty and
// can follow WHERE directly.
RepoVentas::Where RepoVentas::_where(const FiltroVentas& filtro) {
    Where w;
    QStringList condiciones{QStringLiteral("v.estado = 'confirmada'")};
    if (filtro.desde || filtro.hasta) {
        // A missing end is filled with a distant date, so a filter with only `desde` runs up to
        // the limit in 2100. The upper bound is exclusive: a sale at exactly `hasta` is out.
        const auto [desde, hasta] = HoraChile::rangoDias(filtro.desde.value_or(QDate(2000, 1, 1)),
                                                         filtro.hasta.value_or(QDate(2100, 1, 1)));
        condiciones << QStringLiteral("v.confirmada_ms >= ? AND v.confirmada_ms < ?");
        w.argumentos << desde << hasta;
    }
    if (filtro.medio) {
        condiciones << QStringLiteral("p.medio = ?");
        w.argumentos << filtro.medio->codigo();
    }
    if (filtro.folio) {
        condiciones << QStringLiteral("v.folio = ?");
        w.argumentos << *filtro.folio;
    }
    // Text made only of blanks counts as no customer filter.
    if (const QString texto = filtro.cliente.value_or(QString()).trimmed(); !texto.isEmpty()) {
        // A sale whose customer was deleted is matched on its stored name, normalised like every search
        // column (the SQL function `normalizar` is registered on the connection when it opens).
        const CondicionBusqueda b = RepoClientes::condicionBusqueda(
            texto, QStringLiteral("COALESCE((SELECT c.busqueda FROM clientes c WHERE c.id = v.cliente_id), "
                                  "normalizar(v.cliente_nombre))"));
        // The search may yield no conditions; then sales without a customer are not excluded
        // either.
        if (!b.condiciones.isEmpty()) {
            condiciones << QStringLiteral("v.cliente_id IS NOT NULL") << b.condiciones;
            for (const QString& a : b.argumentos)
                w.argumentos << a;
        }
    }
    w.sql = condiciones.join(QLatin1String(" AND "));
    return w;
}

QList<Venta> RepoVentas::historial(const FiltroVentas& filtro, std::optional<qint64> limite) {
    const Where w = _where(filtro);
    // The inner join drops no confirmed sale, since `confirmar` writes a payment with each one,
    // and it lets the filter test `p.medio`.
    Sentencia s(_base.db(), QStringLiteral("SELECT v.*, p.medio, p.recibido, p.vuelto FROM ventas v "
                                           "JOIN pagos p ON p.venta_id = v.id WHERE ") +
                                w.sql + QLatin1String(" ORDER BY v.folio DESC LIMIT ?"));
    enlazarVentas(s, w.argumentos);
    // LIMIT is the last question mark, after those of the filter: with three filter arguments it
    // is parameter 4. SQLite takes a negative limit as no limit.
    s.bind(static_cast<int>(w.argumentos.size()) + 1, limite.value_or(-1));
    QList<Venta> r;
    while (s.paso())
        r.append(_desdeFila(s, false));
    return r;
}

// Uses the same conditions as `historial` but no limit, so its count can be higher than the number
// of sales listed.
ResumenVentas RepoVentas::resumen(const FiltroVentas& filtro) {
    const Where w = _where(filtro);
    Sentencia s(_base.db(), QStringLiteral("SELECT COALESCE(SUM(v.total), 0) AS total, COUNT(*) AS n FROM ventas v "
                                           "JOIN pagos p ON p.venta_id = v.id WHERE ") +
                                w.sql);
    enlazarVentas(s, w.argumentos);
    // An aggregate without GROUP BY always yields one row, so the result is not tested. With no
    // matching sales SUM is null, and COALESCE turns it into 0.
    s.paso();
    ResumenVentas r;
    r.total = s.entero("total");
    r.n = s.entero("n");
    return r;
}

Venta RepoVentas::eliminar(const QString& id, const Usuario& actor) {
    if (actor.rol != Rol::admin)
        throw ErrorPos(QStringLiteral("Solo un administrador puede eliminar ventas."));
    return _base.transaccion([&] {
        // The sale is loaded with its lines before anything is deleted: they drive the stock
        // return below, and the caller receives this copy at the end.
        const auto v = detalle(id);
        if (!v || v->estado != EstadoVenta::confirmada)
            throw ErrorPos(QStringLiteral("Esa venta ya no existe."));
        const qint64 ahora = HoraChile::ahoraMs();
        const qint64 folio = v->folio.value_or(0);
        const QString origen = QStringLiteral("Venta folio ") + QString::number(folio) + QStringLiteral(" eliminada");
        Json movimientos = Json::array();
        // Puts back what the sale took: 2000 in stock plus a line of 1500 gives 3500. A product
        // that no longer exists is skipped, unlike in `confirmar`, so it cannot block the
        // deletion.
        for (const LineaVenta& l : v->lineas) {
            Sentencia st(_base.db(), "SELECT stock_milesimas FROM productos WHERE id = ?");
            st.args(l.productoId);
            if (!st.paso())
                continue;
            const qint64 anterior = st.entero("stock_milesimas");
            const qint64 nuevo = sumarStock(anterior, l.cantidadMilesimas);
            Sentencia up(_base.db(), "UPDATE productos SET stock_milesimas = ?, actualizado_ms = ? WHERE id = ?");
            up.args(nuevo, ahora, l.productoId).ejecutar();
            movimientos.push_back(_productos.registrarMovimiento(origen, l.productoId, anterior, nuevo,
                                                                 QStringLiteral("ajuste"), actor.id, id));
        }
        // Once the row is gone the table no longer remembers this folio. Saving it in the counter
        // keeps `ultimoFolio` from handing the number out again.
        if (_ultimoFolio() < folio)
            _guardarFolio(folio);
        // The payment and the lines go before the sale they point to.
        for (const char* sql : {"DELETE FROM pagos WHERE venta_id = ?", "DELETE FROM venta_items WHERE venta_id = ?",
                                "DELETE FROM ventas WHERE id = ?"}) {
            Sentencia d(_base.db(), sql);
            d.args(id).ejecutar();
        }
        Json datos;
        // Queued under the same kind and id as the confirmation; `eliminada` is what tells the two
        // apart.
        datos["venta"] = Json{{"id", id.toStdString()}, {"folio", folio}};
        datos["eliminada"] = true;
        datos["movimientos"] = std::move(movimientos);
        _base.encolar(QStringLiteral("venta"), id, datos);
        return *v;
    });
}

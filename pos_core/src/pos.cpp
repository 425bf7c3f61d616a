/*
 * Puts the shop's rules on top of the repositories and the stored settings. All the repositories
 * work on the one database that Pos owns, which is why steps that touch several of them can share
 * a transaction. Settings are kept as text: the setters check a value before storing it, and
 * several readers fall back to a default when it is absent or unknown. Changes reserved to
 * administrators check the role before they write. After cerrar the object still exists, but its
 * database is closed.
 */
#include "pos.h"

#include "clave_pin.h"
#include "db/ajustes.h"

#include <QStringList>
#include <cmath>
#include <sodium.h>

namespace {
struct Triple {
    const char* sku;
    const char* nombre;
    const char* categoria;
};
// Products that earlier versions created in every new till.
const Triple kDemoAntiguos[] = {
    {"000101", "Martillo carpintero 16 oz", "Herramientas"},
    {"000102", "Destornillador paleta 6 mm", "Herramientas"},
    {"000103", "Destornillador cruz PH2", "Herramientas"},
    {"000104", "Huincha de medir 5 m", "Herramientas"},
    {"000105", "Alicate universal 8\"", "Herramientas"},
    {"000106", "Llave ajustable 10\"", "Herramientas"},
    {"000201", "Tornillo volcanita 6x1\" (tarvo 100)", "Fijaciones"},
    {"000202", "Tarugo plástico 8 mm (tarvo 50)", "Fijaciones"},
    {"000203", "Clavo corriente 2\"", "Fijaciones"},
    {"000204", "Clavo corriente 4\"", "Fijaciones"},
    {"000205", "Perno hexagonal 3/8 x 2\"", "Fijaciones"},
    {"000301", "Cable eléctrico 2,5 mm (rojo)", "Electricidad"},
    {"000302", "Cable eléctrico 1,5 mm (blanco)", "Electricidad"},
    {"000303", "Interruptor simple embutido", "Electricidad"},
    {"000304", "Enchufe doble embutido", "Electricidad"},
    {"000305", "Ampolleta LED 9W luz fría", "Electricidad"},
    {"000306", "Cinta aisladora negra 20 m", "Electricidad"},
    {"000401", "Teflón 3/4\" x 10 m", "Gasfitería"},
    {"000402", "Manguera jardín 1/2\"", "Gasfitería"},
    {"000403", "Codo PVC 20 mm", "Gasfitería"},
    {"000404", "Llave de paso 1/2\"", "Gasfitería"},
    {"000501", "Látex interior blanco 1 gl", "Pinturas"},
    {"000502", "Brocha 2\"", "Pinturas"},
    {"000503", "Rodillo 9\" con bandeja", "Pinturas"},
    {"000504", "Diluyente sintético 1 L", "Pinturas"},
    {"000601", "Cemento 25 kg", "Construcción"},
    {"000602", "Arena gruesa", "Construcción"},
    {"000603", "Lija al agua grano 120", "Construcción"},
};

// The stored text of an allowed decimal value ("1.0", "1.25"), or none when it is not one of them.
std::optional<QString> textoPermitido(double v, const QList<double>& permitidos) {
    // Compares with a small tolerance and writes the allowed value, not the one received. Two
    // decimals are printed and spare zeros cut: 1.1 gives "1.10" and then "1.1", 1.25 stays as it
    // is, and 1.0 gives "1.00" and then "1.0", where the ".0" test stops the cut.
    for (double p : permitidos)
        if (std::abs(v - p) < 1e-9) {
            QString t = QString::number(p, 'f', 2);
            while (t.endsWith(QLatin1Char('0')) && !t.endsWith(QLatin1String(".0")))
                t.chop(1);
            return t;
        }
    return std::nullopt;
}

// Text that is absent, not a number or not in the list reads as 1.0, so a damaged setting cannot
// give an odd size. The value returned comes from the list itself, so callers can compare it
// exactly with its entries. A stored "1.3" is valid as a sale size, but as a zoom it reads as 1.0.
double leerPermitido(const std::optional<QString>& guardado, const QList<double>& permitidos) {
    if (!guardado)
        return 1.0;
    bool ok = false;
    const double v = guardado->trimmed().toDouble(&ok);
    if (!ok)
        return 1.0;
    for (double p : permitidos)
        if (std::abs(v - p) < 1e-9)
            return p;
    return 1.0;
}

} // namespace

std::unique_ptr<Pos> Pos::abrir(const QString& ruta) {
    return std::make_unique<Pos>(BaseLocal::abrir(ruta));
}

// The repositories take a reference to *_base, so the pointer must not be null and _base must stay
// the first member in the class: members are built in the order of declaration and destroyed in
// reverse.
Pos::Pos(std::unique_ptr<BaseLocal> base)
    : _base(std::move(base)), _productos(*_base), _ventas(*_base), _turnos(*_base), _usuarios(*_base),
      _clientes(*_base), _cola(*_base) {}

Pos::~Pos() {
    cerrar();
}

// Closes the database but keeps the BaseLocal object, so the references held by the repositories
// stay valid until Pos is destroyed. The destructor comes through here too, even after an explicit
// call.
void Pos::cerrar() {
    if (_base)
        _base->cerrar();
}

void Pos::_exigirAdmin(const Usuario& usuario) const {
    if (!usuario.esAdmin())
        throw ErrorPos(QStringLiteral("Solo un administrador puede cambiar la configuración."));
}

// ---- first run and legacy data ------------------------------------------------------------------------

bool Pos::cargarDemoSiVacia() {
    // The presence of users decides, not that of products. Both users are created in one
    // transaction because a single one would make this check skip the other on the next start.
    if (_usuarios.hayUsuarios())
        return false;
    _base->transaccion([&] {
        _usuarios._insertar(QStringLiteral("Administrador"), Rol::admin, RepoUsuarios::pinDemoAdmin());
        _usuarios._insertar(QStringLiteral("Cajero"), Rol::cajero, RepoUsuarios::pinDemoCajero());
    });
    return true;
}

// A legacy product the shop has actually used: it was sold, or its stock moved after its opening.
bool Pos::_productoConHistoria(const QString& id) {
    Sentencia vendida(_base->db(), "SELECT 1 FROM venta_items WHERE producto_id = ? LIMIT 1");
    vendida.args(id);
    if (vendida.paso())
        return true;
    // COUNT and SUM without GROUP BY give one row even when nothing matches, so the result of
    // paso() needs no check. In that case SUM is NULL, which is read as 0 below.
    Sentencia movs(_base->db(), "SELECT COUNT(*) AS n, SUM(tipo = 'alta') AS altas FROM movimientos_stock "
                                "WHERE producto_id = ?");
    movs.args(id);
    movs.paso();
    const qint64 n = movs.entero(0);
    const qint64 altas = movs.esNulo(1) ? 0 : movs.entero(1);
    // No movements, or a single "alta", means the product was never used. A single movement of
    // another kind counts as use, and so do two or more of any kind: an "alta" plus one adjustment
    // gives n = 2.
    return n > 1 || (n == 1 && altas == 0);
}

int Pos::quitarProductosDemo() {
    // This work is done once per database. Later calls return 0, as does a call that finds nothing
    // to remove.
    if (ajustes::demoProductosQuitados.puesta(*_base))
        return 0;
    std::optional<Usuario> admin;
    for (const Usuario& u : _usuarios.activos())
        if (u.esAdmin()) {
            admin = u;
            break;
        }
    // Deleting needs a user with the administrator role. Without an active one the mark is not
    // set, so a later call tries again.
    if (!admin)
        return 0;
    return _base->transaccion([&] {
        int n = 0;
        QStringList categorias;
        for (const Triple& t : kDemoAntiguos) {
            const QString categoria = QString::fromUtf8(t.categoria);
            if (!categorias.contains(categoria))
                categorias.append(categoria);
            // The ids are collected first and the query is closed with its block, so no SELECT on
            // productos is still open while rows of that table are deleted.
            QStringList ids;
            {
                Sentencia s(_base->db(), "SELECT id FROM productos WHERE sku = ? AND nombre = ?");
                s.args(QString::fromUtf8(t.sku), QString::fromUtf8(t.nombre));
                while (s.paso())
                    ids.append(s.texto(0));
            }
            for (const QString& id : ids) {
                // Products with history are kept, and since the mark is set below, later calls do
                // not look at them again.
                if (_productoConHistoria(id))
                    continue;
                _productos.eliminar(id, *admin);
                ++n;
            }
        }
        for (const QString& c : categorias) {
            try {
                _productos.quitarCategoria(c, *admin);
            } catch (const ErrorPos&) {
                // Still has products: the category stays.
            }
        }
        // Set in the same transaction as the deletions, so the mark cannot be stored without them
        // nor they without it.
        ajustes::demoProductosQuitados.poner(*_base);
        return n;
    });
}

// ---- settings -----------------------------------------------------------------------------------------

const QList<double>& Pos::zoomsPermitidos() {
    // The list must contain 1.0, which leerPermitido uses as its fallback, and values with at most
    // two decimals, because textoPermitido writes no more.
    static const QList<double> l{0.8, 0.9, 1.0, 1.1, 1.25, 1.4, 1.6};
    return l;
}

// The same limits apply here as to the zoom list: 1.0 must be present, and two decimals are the
// most that can be stored.
const QList<double>& Pos::tamanosPermitidos() {
    static const QList<double> l{0.7, 0.8, 0.9, 1.0, 1.15, 1.3, 1.5};
    return l;
}

double Pos::zoomPantalla() {
    return leerPermitido(ajustes::zoomPantalla.leer(*_base), zoomsPermitidos());
}

void Pos::setZoomPantalla(double zoom) {
    const auto t = textoPermitido(zoom, zoomsPermitidos());
    if (!t)
        throw ErrorArgumento(QStringLiteral("Zoom no válido: ") + QString::number(zoom));
    ajustes::zoomPantalla.guardar(*_base, *t);
}

double Pos::tamanoVenta() {
    return leerPermitido(ajustes::tamanoVenta.leer(*_base), tamanosPermitidos());
}

void Pos::setTamanoVenta(double tamano) {
    const auto t = textoPermitido(tamano, tamanosPermitidos());
    if (!t)
        throw ErrorArgumento(QStringLiteral("Tamaño no válido: ") + QString::number(tamano));
    ajustes::tamanoVenta.guardar(*_base, *t);
}

// A code that matches no known order, or none stored, means ordering by category.
OrdenProductos Pos::ordenInventario() {
    const auto v = ajustes::ordenInventario.leer(*_base);
    if (v)
        for (OrdenProductos o : OrdenProductos::valores())
            if (o.codigo() == *v)
                return o;
    return OrdenProductos::categoria;
}

void Pos::setOrdenInventario(OrdenProductos orden) {
    ajustes::ordenInventario.guardar(*_base, orden.codigo());
}

bool Pos::redondearEfectivo() {
    // Rounding is on unless the stored text is exactly "no". A till that has never saved the
    // setting therefore rounds, since an empty optional differs from any text.
    return ajustes::redondeoEfectivo.leer(*_base) != QStringLiteral("no");
}

void Pos::cambiarRedondeoEfectivo(bool redondear, const Usuario& usuario) {
    _exigirAdmin(usuario);
    ajustes::redondeoEfectivo.guardar(*_base, redondear ? QStringLiteral("si") : QStringLiteral("no"));
}

PapelBoleta Pos::papelBoleta() {
    return PapelBoleta::desde(ajustes::papelBoleta.leer(*_base));
}

void Pos::cambiarPapelBoleta(PapelBoleta papel, const Usuario& usuario) {
    _exigirAdmin(usuario);
    ajustes::papelBoleta.guardar(*_base, papel.codigo());
}

QString Pos::datosBoleta() {
    return ajustes::datosBoleta.leer(*_base).value_or(QString());
}

// Each line is trimmed and blank ones are dropped before counting, so five lines with gaps between
// them are accepted. "  Uno \n\nDos" is stored as "Uno\nDos". When nothing is left the setting is
// removed, and datosBoleta then returns an empty text.
void Pos::cambiarDatosBoleta(const QString& texto, const Usuario& usuario) {
    _exigirAdmin(usuario);
    QStringList lineas;
    for (const QString& l : texto.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            lineas.append(t);
    }
    if (lineas.size() > 5)
        throw ErrorPos(QStringLiteral("Usa como máximo 5 líneas."));
    ajustes::datosBoleta.guardar(*_base, lineas.isEmpty() ? std::nullopt
                                                         : std::optional<QString>(lineas.join(QLatin1Char('\n'))));
}

void Pos::cambiarNombreTienda(const QString& nombre, const Usuario& usuario) {
    _exigirAdmin(usuario);
    const QString t = nombre.trimmed();
    if (t.isEmpty())
        throw ErrorPos(QStringLiteral("El nombre no puede quedar vacío."));
    ajustes::nombreTienda.guardar(*_base, t);
}

std::optional<QString> Pos::colorMarca() {
    return ajustes::colorMarca.leer(*_base);
}

std::optional<QString> Pos::iconoTienda() {
    return ajustes::iconoTienda.leer(*_base);
}

// The two optional values do not behave alike: no palette clears the stored colour, while no rubro
// leaves the icon as it was.
void Pos::cambiarApariencia(const Usuario& usuario, const std::optional<QString>& paletaId,
                            const std::optional<QString>& rubroId) {
    _exigirAdmin(usuario);
    _base->transaccion([&] {
        ajustes::colorMarca.guardar(*_base, paletaId);
        if (rubroId)
            ajustes::iconoTienda.guardar(*_base, *rubroId);
    });
}

// Only products and sales count; a till with users, customers or settings alone is still empty.
bool Pos::estaVacia() {
    Sentencia p(_base->db(), "SELECT 1 FROM productos LIMIT 1");
    if (p.paso())
        return false;
    Sentencia v(_base->db(), "SELECT 1 FROM ventas LIMIT 1");
    return !v.paso();
}

// ---- cloud and restore --------------------------------------------------------------------------------

int Pos::cargarDesdeNube(const QList<Json>& clientes, const QList<Json>& productos, qint64 folioNube,
                         const Usuario& usuario) {
    // The checks run from here down to the customer rows, before the transaction starts, so a
    // refusal at this stage leaves the database untouched.
    if (!usuario.esAdmin())
        throw ErrorPos(QStringLiteral("Solo un administrador puede traer los productos."));
    {
        Sentencia s(_base->db(), "SELECT 1 FROM productos LIMIT 1");
        if (s.paso())
            throw ErrorPos(QStringLiteral("Esta tarvo ya tiene productos."));
    }
    // Customer rows are checked before anything is written, like the product rows.
    for (const Json& c : clientes) {
        const bool ok = c.is_object() && c.contains("id") && c["id"].is_string() &&
                        !QString::fromStdString(c["id"].get<std::string>()).trimmed().isEmpty() &&
                        c.contains("nombre") && c["nombre"].is_string() &&
                        !QString::fromStdString(c["nombre"].get<std::string>()).trimmed().isEmpty();
        if (!ok) {
            // The message names the id when it is a text, even a blank one; any other row is
            // reported as "sin id".
            const QString cual = c.is_object() && c.contains("id") && c["id"].is_string()
                                     ? QString::fromStdString(c["id"].get<std::string>())
                                     : QStringLiteral("sin id");
            throw ErrorPos(
                QStringLiteral("Un cliente de la nube no es válido (%1). No se trajo nada.").arg(cual));
        }
    }
    // Products, customers and the folio go in together. An exception from a product row leaves the
    // whole transaction, and the number returned counts the products only.
    return _base->transaccion([&] {
        for (const Json& p : productos)
            _productos.insertarDesdeNube(p, usuario);
        for (const Json& c : clientes) {
            // A customer this till already has (same id or RUT) is kept as it is here.
            try {
                // The inner transaction limits a failed insert to that one customer, so the outer
                // one can carry on with the rest.
                _base->transaccion([&] { _clientes.insertarDesdeNube(c); });
            } catch (const ErrorSqlite& e) {
                // Only a clash of primary key or of a unique column is passed over; any other
                // database error, such as a different constraint, ends the whole download.
                if (e.codigo() != SQLITE_CONSTRAINT_PRIMARYKEY && e.codigo() != SQLITE_CONSTRAINT_UNIQUE)
                    throw;
            }
        }
        // Raises the last folio to the cloud's, so that new sales do not repeat numbers already
        // used there.
        _ventas.subirUltimoFolio(folioNube);
        return static_cast<int>(productos.size());
    });
}

void Pos::alistarRecuperada(const std::map<QString, std::optional<QString>>& delEquipo, qint64 ultimoFolio) {
    _base->transaccion([&] {
        ajustes::tarvoId.guardar(*_base, std::nullopt);
        // Only keys present in the map are touched: one with a value overwrites the copy's setting
        // and one with none removes it. A setting missing from the map keeps what the copy had,
        // and map keys outside this list are ignored.
        for (const ajustes::Texto& a : ajustes::delEquipo)
            if (const auto v = delEquipo.find(a.clave()); v != delEquipo.end())
                a.guardar(*_base, v->second);
        _ventas.subirUltimoFolio(ultimoFolio);
        // The whole catalogue is queued again, because this till now sends under a new id. The
        // null movement says that no stock change comes with the product.
        for (const Producto& p : _productos.todosPorSku()) {
            Json datos;
            datos["producto"] = p.aJson();
            datos["movimiento"] = nullptr;
            _base->encolar(QStringLiteral("producto"), p.id, datos);
        }
        for (const Cliente& c : _clientes.buscar(qint64(1) << 30, QString(), true)) {
            Json datos;
            datos["cliente"] = c.aJson();
            _base->encolar(QStringLiteral("cliente"), c.id, datos);
        }
    });
}

// ---- forgotten PIN ------------------------------------------------------------------------------------

QString Pos::desafioPin() {
    // The same number is returned until recuperarPin clears it, so asking again or restarting the
    // program does not change the challenge the user has already read out.
    if (auto d = ajustes::pinDesafio.leer(*_base))
        return *d;
    firma::asegurarSodium();
    // randombytes_uniform(9000) gives 0 to 8999, so the sum runs from 1000 to 9999 and always has
    // four digits. The library has to be initialised before this call.
    const QString nuevo = QString::number(randombytes_uniform(9000) + 1000);
    ajustes::pinDesafio.guardar(*_base, nuevo);
    return nuevo;
}

// The administrator is both the user changed and the one making the change. Clearing the challenge
// in the same transaction ties it to the new PIN: if cambiarPin throws, the challenge stays valid,
// and after a success the next request draws a new one.
void Pos::recuperarPin(const Usuario& admin, const QString& pinNuevo) {
    _base->transaccion([&] {
        _usuarios.cambiarPin(admin.id, pinNuevo, admin);
        ajustes::pinDesafio.guardar(*_base, std::nullopt);
    });
}

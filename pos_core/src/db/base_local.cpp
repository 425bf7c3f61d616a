#include "db/base_local.h"

#include "carrito.h"
#include "db/abrir_nativo.h"
#include "db/ajustes.h"
#include "db/esquema.h"
#include "db/funciones_sql.h"
#include "tiempo.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace {
// The position fixes the version: the script at index n - 1 takes a file from version n - 1 to n.
// A file never repeats a script it has passed, so a schema change belongs in a new entry at the
// end; editing an old one would leave existing files unchanged and make esquema::esPropio reject
// them, as it compares against these texts.
const char* const kMigraciones[] = {
    // 1
    R"SQL(
CREATE TABLE configuracion (
  clave TEXT PRIMARY KEY,
  valor TEXT NOT NULL
);
CREATE TABLE usuarios (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  rol TEXT NOT NULL CHECK (rol IN ('cajero','admin')),
  pin_hash TEXT NOT NULL,
  pin_sal TEXT NOT NULL,
  activo INTEGER NOT NULL DEFAULT 1,
  creado_ms INTEGER NOT NULL
);
CREATE TABLE productos (
  id TEXT PRIMARY KEY,
  sku TEXT NOT NULL UNIQUE,
  codigo_barras TEXT UNIQUE,
  nombre TEXT NOT NULL,
  categoria TEXT NOT NULL DEFAULT 'General',
  unidad TEXT NOT NULL CHECK (unidad IN ('unidad','tarvo','metro','kilo')),
  precio INTEGER NOT NULL CHECK (precio >= 0),
  stock_milesimas INTEGER NOT NULL DEFAULT 0,
  stock_minimo_milesimas INTEGER NOT NULL DEFAULT 0,
  foto_path TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  busqueda TEXT NOT NULL DEFAULT '',
  creado_ms INTEGER NOT NULL,
  actualizado_ms INTEGER NOT NULL
);
CREATE INDEX productos_nombre ON productos (nombre COLLATE NOCASE);
CREATE INDEX productos_barras ON productos (codigo_barras);
CREATE INDEX productos_categoria ON productos (categoria);
CREATE TABLE turnos (
  id TEXT PRIMARY KEY,
  numero INTEGER NOT NULL UNIQUE,
  estado TEXT NOT NULL CHECK (estado IN ('abierto','cerrado')),
  abierto_ms INTEGER NOT NULL,
  abierto_por TEXT NOT NULL,
  fondo_inicial INTEGER NOT NULL CHECK (fondo_inicial >= 0),
  cerrado_ms INTEGER,
  cerrado_por TEXT,
  efectivo_contado INTEGER,
  ventas_efectivo INTEGER,
  ventas_tarjeta INTEGER,
  ventas_transferencia INTEGER,
  numero_ventas INTEGER,
  efectivo_esperado INTEGER,
  diferencia INTEGER
);
CREATE UNIQUE INDEX turnos_un_abierto ON turnos (estado) WHERE estado = 'abierto';
CREATE TABLE ventas (
  id TEXT PRIMARY KEY,
  folio INTEGER UNIQUE,
  estado TEXT NOT NULL CHECK (estado IN ('pendiente','confirmada')),
  turno_id TEXT REFERENCES turnos (id),
  usuario_id TEXT,
  usuario_nombre TEXT,
  creada_ms INTEGER NOT NULL,
  confirmada_ms INTEGER,
  subtotal INTEGER NOT NULL,
  ajuste_redondeo INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL,
  nota TEXT,
  CHECK (estado = 'pendiente' OR (folio IS NOT NULL AND confirmada_ms IS NOT NULL AND turno_id IS NOT NULL))
);
CREATE INDEX ventas_confirmada ON ventas (confirmada_ms);
CREATE TABLE venta_items (
  id TEXT PRIMARY KEY,
  venta_id TEXT NOT NULL REFERENCES ventas (id) ON DELETE CASCADE,
  orden INTEGER NOT NULL,
  producto_id TEXT NOT NULL,
  sku TEXT NOT NULL,
  nombre TEXT NOT NULL,
  unidad TEXT NOT NULL,
  precio_unitario INTEGER NOT NULL,
  cantidad_milesimas INTEGER NOT NULL CHECK (cantidad_milesimas > 0),
  total_linea INTEGER NOT NULL
);
CREATE INDEX venta_items_venta ON venta_items (venta_id);
CREATE TABLE pagos (
  id TEXT PRIMARY KEY,
  venta_id TEXT NOT NULL UNIQUE REFERENCES ventas (id),
  medio TEXT NOT NULL CHECK (medio IN ('efectivo','tarjeta','transferencia')),
  monto INTEGER NOT NULL,
  recibido INTEGER,
  vuelto INTEGER,
  creado_ms INTEGER NOT NULL
);
CREATE TABLE movimientos_stock (
  id TEXT PRIMARY KEY,
  producto_id TEXT NOT NULL REFERENCES productos (id),
  tipo TEXT NOT NULL CHECK (tipo IN ('venta','importacion','ajuste','alta')),
  delta_milesimas INTEGER NOT NULL,
  stock_anterior_milesimas INTEGER NOT NULL,
  stock_nuevo_milesimas INTEGER NOT NULL,
  origen TEXT NOT NULL,
  referencia_id TEXT,
  usuario_id TEXT,
  creado_ms INTEGER NOT NULL
);
CREATE INDEX movimientos_producto ON movimientos_stock (producto_id, creado_ms);
CREATE TABLE sync_outbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  op_id TEXT NOT NULL UNIQUE,
  tipo TEXT NOT NULL,
  entidad_id TEXT NOT NULL,
  payload TEXT NOT NULL,
  creado_ms INTEGER NOT NULL,
  intentos INTEGER NOT NULL DEFAULT 0,
  ultimo_error TEXT,
  proximo_intento_ms INTEGER NOT NULL DEFAULT 0,
  enviado_ms INTEGER
);
CREATE INDEX sync_outbox_pendientes ON sync_outbox (seq) WHERE enviado_ms IS NULL;
)SQL",
    // 2
    R"SQL(
CREATE TABLE clientes (
  id TEXT PRIMARY KEY,
  nombre TEXT NOT NULL,
  rut TEXT,
  telefono TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  busqueda TEXT NOT NULL DEFAULT '',
  creado_ms INTEGER NOT NULL,
  actualizado_ms INTEGER NOT NULL
);
CREATE UNIQUE INDEX clientes_rut ON clientes (rut) WHERE rut IS NOT NULL;
CREATE INDEX clientes_nombre ON clientes (nombre COLLATE NOCASE);
ALTER TABLE ventas ADD COLUMN cliente_id TEXT;
ALTER TABLE ventas ADD COLUMN cliente_nombre TEXT;
CREATE INDEX ventas_cliente ON ventas (cliente_id);
)SQL",
    // 3
    R"SQL(
CREATE TABLE productos_v3 (
  id TEXT PRIMARY KEY,
  sku TEXT NOT NULL UNIQUE,
  codigo_barras TEXT UNIQUE,
  nombre TEXT NOT NULL,
  categoria TEXT NOT NULL DEFAULT 'General',
  unidad TEXT NOT NULL CHECK (length(unidad) BETWEEN 1 AND 60),
  precio INTEGER NOT NULL CHECK (precio >= 0),
  stock_milesimas INTEGER NOT NULL DEFAULT 0,
  stock_minimo_milesimas INTEGER NOT NULL DEFAULT 0,
  foto_path TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  busqueda TEXT NOT NULL DEFAULT '',
  creado_ms INTEGER NOT NULL,
  actualizado_ms INTEGER NOT NULL
);
INSERT INTO productos_v3 (id, sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas,
  stock_minimo_milesimas, foto_path, activo, busqueda, creado_ms, actualizado_ms)
  SELECT id, sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas,
  stock_minimo_milesimas, foto_path, activo, busqueda, creado_ms, actualizado_ms FROM productos;
DROP TABLE productos;
ALTER TABLE productos_v3 RENAME TO productos;
CREATE INDEX productos_nombre ON productos (nombre COLLATE NOCASE);
CREATE INDEX productos_barras ON productos (codigo_barras);
CREATE INDEX productos_categoria ON productos (categoria);
)SQL",
    // 4
    R"SQL(
DROP INDEX IF EXISTS productos_nombre;
DROP INDEX IF EXISTS productos_barras;
CREATE INDEX productos_lista ON productos (nombre COLLATE NOCASE, busqueda, activo);
CREATE INDEX productos_sku_nocase ON productos (sku COLLATE NOCASE);
CREATE INDEX productos_barras_nocase ON productos (codigo_barras COLLATE NOCASE);
CREATE INDEX productos_en_venta ON productos (categoria) WHERE activo = 1;
CREATE INDEX productos_unidad ON productos (unidad);
CREATE INDEX productos_stock_bajo ON productos (id) WHERE activo = 1 AND stock_milesimas <= stock_minimo_milesimas;
CREATE INDEX sync_outbox_enviado ON sync_outbox (enviado_ms);
)SQL",
    // 5
    R"SQL(
ALTER TABLE productos ADD COLUMN costo INTEGER;
)SQL",
};
// Must equal the number of scripts above. Raised alone, it would make _migrar read past the array;
// left behind, a newly added script would never run.
constexpr int kVersionFinal = 5;

// Indexes the till adds to its own file outside the numbered versions. Each inventory order has one that walks
// it (the sort key, the name, then the search column that settles equal names) and carries the search column
// and the active flag, so a list of every product reads only the index and sorts nothing (by category, each
// category in name order: its groups' order is found from each category's first entry). Not partial: SQLite
// would take an index `WHERE activo = 1` of every product on sale for the low-stock count instead of that
// count's own small one. The register asks for the pending sales at every refresh, a handful among years of
// sales. A file without them (made by an older build, or one they could not be added to) gives the same
// answers, scanning and sorting.
const char* const kIndicesPropios = R"SQL(
CREATE INDEX IF NOT EXISTS productos_orden_nombre ON productos (nombre COLLATE NOCASE, busqueda, activo, categoria);
CREATE INDEX IF NOT EXISTS productos_orden_precio ON productos (precio, nombre COLLATE NOCASE, busqueda, activo);
CREATE INDEX IF NOT EXISTS productos_orden_precio_mayor ON productos (precio DESC, nombre COLLATE NOCASE, busqueda, activo);
CREATE INDEX IF NOT EXISTS productos_orden_stock ON productos (stock_milesimas, nombre COLLATE NOCASE, busqueda, activo);
CREATE INDEX IF NOT EXISTS productos_orden_categoria ON productos (categoria, nombre COLLATE NOCASE, busqueda, activo);
CREATE INDEX IF NOT EXISTS ventas_pendientes ON ventas (creada_ms) WHERE estado = 'pendiente';
)SQL";

// The names of the indexes above, taken from their statements, so that the check below never disagrees with them.
const QStringList& nombresIndicesPropios() {
    // Built on the first call and kept. From "CREATE INDEX IF NOT EXISTS ventas_pendientes ON ..."
    // the group captures ventas_pendientes, so each statement has to keep that exact wording and
    // single spacing to be found.
    static const QStringList r = [] {
        static const QRegularExpression nombre(QStringLiteral("CREATE INDEX IF NOT EXISTS (\\w+)"));
        QStringList nombres;
        for (const QRegularExpressionMatch& m : nombre.globalMatch(QString::fromUtf8(kIndicesPropios)))
            nombres << m.captured(1);
        return nombres;
    }();
    return r;
}
}  // namespace

// Versions count from 1 and the array from 0, so version 3 is index 2; a number outside the range
// gives null.
const char* BaseLocal::scriptMigracion(int n) { return (n >= 1 && n <= kVersionFinal) ? kMigraciones[n - 1] : nullptr; }

namespace {
// Every entry of the schema table (type, name, table, statement with its spacing evened out), sorted.
std::vector<std::array<QString, 4>> entradasEsquema(const ConexionPtr& con) {
    std::vector<std::array<QString, 4>> r;
    Sentencia s(con, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    // The indexes SQLite makes by itself for UNIQUE and PRIMARY KEY have a null statement, stored
    // here as "-". Evening out the spacing keeps line breaks and indentation from counting as a
    // difference.
    while (s.paso())
        r.push_back({s.texto(0), s.texto(1), s.texto(2), s.esNulo(3) ? QStringLiteral("-") : s.texto(3).simplified()});
    // The order of rows in the schema table depends on how the file was built and means nothing.
    // Sorting lets two lists be compared directly and is also what the binary searches in esPropio
    // require.
    std::sort(r.begin(), r.end());
    return r;
}
}  // namespace

// Tells whether a file's schema is exactly the one the scripts give at that version, leaving aside
// the till's own indexes. An added trigger or view, a missing table or an altered statement makes
// it false, and so does a version outside 1 to kVersionFinal.
bool esquema::esPropio(const ConexionPtr& con, int version) {
    if (version < 1 || version > kVersionFinal)
        return false;
    // The reference is built the way a real file got its schema: the same scripts, one after the other.
    auto propio = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(QStringLiteral(":memory:")));
    for (int v = 1; v <= version; ++v)
        propio->ejecutar(kMigraciones[v - 1]);
    const auto referencia = entradasEsquema(propio);
    // The indexes the till adds on its own after the numbered versions may be there, all, some or none, exactly
    // as the till writes them.
    auto completo = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(QStringLiteral(":memory:")));
    // Built up to the final version whatever version was asked for, because it serves only to
    // learn how SQLite records the extra indexes; the comparison itself uses the reference above.
    for (int v = 1; v <= kVersionFinal; ++v)
        completo->ejecutar(kMigraciones[v - 1]);
    const auto sinIndices = entradasEsquema(completo);
    completo->ejecutar(kIndicesPropios);
    std::vector<std::array<QString, 4>> indices;
    // What appears only after running kIndicesPropios is the set of extra index entries. They are
    // picked in sorted order, so the result can itself be searched by binary search below.
    for (const auto& e : entradasEsquema(completo))
        if (!std::binary_search(sinIndices.begin(), sinIndices.end(), e))
            indices.push_back(e);
    std::vector<std::array<QString, 4>> copia;
    // An entry is set aside only when type, name, table and statement all match. An index with a
    // known name but another definition stays in the list and makes the comparison fail.
    for (const auto& e : entradasEsquema(con))
        if (!std::binary_search(indices.begin(), indices.end(), e))
            copia.push_back(e);
    // Both lists are sorted, so equality means the same entries with none missing and none extra.
    return copia == referencia;
}

std::unique_ptr<BaseLocal> BaseLocal::abrir(const QString& ruta) {
    auto con = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(ruta));
    try {
        funciones_sql::registrar(con->raw());
        con->ejecutar("PRAGMA busy_timeout = 5000;");
        con->ejecutar("PRAGMA foreign_keys = ON;");
        // An in-memory database has no file on which to keep a write-ahead log, so the journal
        // settings apply only to real files. With WAL, synchronous FULL syncs the log at each
        // commit, so a confirmed sale survives a power cut.
        if (ruta != QLatin1String(":memory:")) {
            con->ejecutar("PRAGMA journal_mode = WAL;");
            con->ejecutar("PRAGMA synchronous = FULL;");
            con->puntoDeControlAparte(ruta);
        }
        // A negative size is counted in KiB: 65536 KiB is 64 MiB of page cache.
        con->ejecutar("PRAGMA cache_size = -65536;");
        // The constructor is private, so std::make_unique could not call it. The object must exist
        // before migrating, since the scripts run through its transaccion.
        std::unique_ptr<BaseLocal> base(new BaseLocal(con, ruta));
        base->_migrar();
        base->_crearIndicesPropios();
        return base;
    } catch (...) {
        // Closes explicitly before passing the failure on, so the file is not left open by a
        // half-prepared connection.
        con->cerrar();
        throw;
    }
}

BaseLocal::~BaseLocal() { cerrar(); }

// db() hands out shared pointers to this same connection, so closing here ends it for those
// holders too, without waiting for them to release it.
void BaseLocal::cerrar() { _con->cerrar(); }

int BaseLocal::versionEsquema() const {
    // SQLite keeps this number in the file's header and it starts at 0, so a new file goes through
    // the scripts from the first one.
    Sentencia s(_con, "PRAGMA user_version");
    s.paso();
    return static_cast<int>(s.entero(0));
}

void BaseLocal::_migrar() {
    int v = versionEsquema();
    // A file with a higher version than this program knows is left as it is, neither changed nor
    // refused here.
    if (v >= kVersionFinal)
        return;
    _con->ejecutar("PRAGMA foreign_keys = OFF;");
    try {
        while (v < kVersionFinal) {
            // Each version has its own transaction holding the script, the check and the new
            // number. If version 4 succeeds and 5 fails, the file stays whole at 4 and the next
            // opening resumes from there.
            transaccion([&] {
                _con->ejecutar(kMigraciones[v]);
                Sentencia check(_con, "PRAGMA foreign_key_check");
                // The check returns one row for each broken reference, so a first row is enough to
                // fail. Throwing undoes the script along with it, which makes up for enforcement
                // being off.
                if (check.paso())
                    throw ErrorEstado(QStringLiteral("La actualización de la base dejó datos sin relación (v%1).")
                                          .arg(v + 1));
                _con->ejecutar(QStringLiteral("PRAGMA user_version = %1;").arg(v + 1));
            });
            ++v;
        }
    } catch (...) {
        try {
            _con->ejecutar("PRAGMA foreign_keys = ON;");
        } catch (const std::exception& e) {
            qWarning() << "No se pudo reactivar foreign_keys:" << e.what();
        }
        throw;
    }
    _con->ejecutar("PRAGMA foreign_keys = ON;");
}

void BaseLocal::_crearIndicesPropios() {
    try {
        QSet<QString> hay;
        {
            // The inner block ends this statement's life before the transaction below starts.
            Sentencia s(_con, "SELECT name FROM sqlite_master WHERE type = 'index'");
            while (s.paso())
                hay << s.texto(0);
        }
        const QStringList& propios = nombresIndicesPropios();
        // One missing name is enough to run the whole script; its IF NOT EXISTS skips those
        // already present.
        if (std::all_of(propios.begin(), propios.end(), [&hay](const QString& n) { return hay.contains(n); }))
            return;  // the usual case: nothing to write, no lock taken
        transaccion([&] { _con->ejecutar(kIndicesPropios); });
    } catch (const std::exception& e) {
        // Swallowed on purpose: these indexes affect speed and not results, so a full disk or a
        // busy file here must not keep the till from opening.
        qWarning() << "No se pudieron crear los índices propios de la base:" << e.what();
    }
}

QString BaseLocal::_abrirNivel() {
    if (_profundidad == 0) {
        // IMMEDIATE takes the write lock at the start, so a busy file is reported before the body
        // has done any work and not at its first write. The depth rises only after the statement
        // succeeds; if it throws, there is no level to undo.
        _con->ejecutar("BEGIN IMMEDIATE");
        ++_profundidad;
        // The empty name marks the outermost level, and _cerrarNivel and _deshacerNivel choose
        // between transaction and savepoint by it.
        return {};
    }
    // The depth makes the name unique among open levels: the first nested level is nivel_1, one
    // inside it nivel_2.
    QString nombre = QStringLiteral("nivel_%1").arg(_profundidad);
    _con->ejecutar(QStringLiteral("SAVEPOINT ") + nombre);
    ++_profundidad;
    return nombre;
}

void BaseLocal::_cerrarNivel(const QString& nombre) {
    if (nombre.isEmpty())
        _con->ejecutar("COMMIT");
    else
        _con->ejecutar(QStringLiteral("RELEASE ") + nombre);
    // Reached only when the statement succeeded. If COMMIT throws, the depth is still counted and
    // the caller's _deshacerNivel lowers it, so each level is subtracted exactly once.
    --_profundidad;
}

void BaseLocal::_deshacerNivel(const QString& nombre) noexcept {
    // Lowered first, before the early returns and whatever the rollback does; otherwise the next
    // transaction would take itself for a nested one.
    --_profundidad;
    // The original failure is what propagates; a failure to roll back is only logged. After a disk-full or
    // I/O error SQLite may have rolled back already, so ROLLBACK runs only while a transaction is open.
    try {
        if (!_con->abierta())
            return;
        sqlite3* db = _con->raw();
        // Nonzero means that no transaction is open.
        if (sqlite3_get_autocommit(db))
            return;  // SQLite already ended the whole transaction; outer levels will find it gone too
        if (nombre.isEmpty()) {
            _con->ejecutar("ROLLBACK");
        } else {
            _con->ejecutar(QStringLiteral("ROLLBACK TO ") + nombre);
            // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE is needed to
            // remove it.
            _con->ejecutar(QStringLiteral("RELEASE ") + nombre);
        }
    } catch (const std::exception& e) {
        qWarning() << "No se pudo deshacer la transacción:" << e.what();
    }
}

std::optional<QString> BaseLocal::leerConfig(const QString& clave) {
    Sentencia s(_con, "SELECT valor FROM configuracion WHERE clave = ?");
    s.args(clave);
    if (s.paso())
        return s.texto(0);
    return std::nullopt;
}

void BaseLocal::guardarConfig(const QString& clave, const std::optional<QString>& valor) {
    // No value means no row: the column is NOT NULL, and leerConfig reports a missing row as none.
    if (!valor) {
        Sentencia s(_con, "DELETE FROM configuracion WHERE clave = ?");
        s.args(clave).ejecutar();
        return;
    }
    // The key is the primary key, so a second write updates the same row instead of failing or
    // adding another.
    Sentencia s(_con, "INSERT INTO configuracion (clave, valor) VALUES (?, ?) "
                      "ON CONFLICT (clave) DO UPDATE SET valor = excluded.valor");
    s.args(clave, *valor).ejecutar();
}

// Creates the id on first use and returns the stored one from then on. When that first use falls
// inside a transaction that is rolled back, the id goes with it and a later call makes a new one.
QString BaseLocal::tarvoId() {
    if (auto id = ajustes::tarvoId.leer(*this))
        return *id;
    QString id = carrito::nuevoId();
    ajustes::tarvoId.guardar(*this, id);
    return id;
}

QString BaseLocal::aTexto(const Json& j) {
    // An indent of -1 gives a single line. With the replace handler, invalid UTF-8 becomes the
    // replacement character; the default handler would throw and fail the write being queued.
    return QString::fromStdString(j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QString BaseLocal::encolar(const QString& tipo, const QString& entidadId, const Json& datos) {
    const QString opId = carrito::nuevoId();
    const qint64 ahora = HoraChile::ahoraMs();
    // May itself write the configuration on first use, one more reason for the caller to hold a
    // transaction: this function opens none, and the id, the row and the change it announces
    // should stand or fall together.
    const QString tarvo = tarvoId();
    // Json is the ordered kind, so the envelope's keys are written in the order they are assigned
    // here.
    Json sobre;
    sobre["op_id"] = opId.toStdString();
    sobre["tipo"] = tipo.toStdString();
    sobre["tarvo_id"] = tarvo.toStdString();
    sobre["creado_en"] = HoraChile::isoUtc(ahora).toStdString();
    sobre["datos"] = datos;
    Sentencia s(_con, "INSERT INTO sync_outbox (op_id, tipo, entidad_id, payload, creado_ms) VALUES (?, ?, ?, ?, ?)");
    // The operation id and the time go both into the columns and into the envelope, from the same
    // variables, so they agree. The columns left out take their defaults: no attempts, due at once
    // and not yet sent, with seq giving the order of arrival.
    s.args(opId, tipo, entidadId, aTexto(sobre), ahora).ejecutar();
    return opId;
}

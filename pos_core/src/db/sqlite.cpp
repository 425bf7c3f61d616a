/*
 * Runs SQL over one shared connection and turns SQLite failures into ErrorSqlite. A Sentencia
 * takes a prepared statement out of its Conexion's cache when built, steps it through paso(), and
 * gives it back when destroyed. Scripts in Conexion::ejecutar and writing statements in paso()
 * first run the tasks waiting for the next write, then ask the test hook, then reach SQLite.
 * Closing ends the checkpoint worker first, then finalizes the cached statements, then closes the
 * handle; a statement still lent out is finalized when its Sentencia goes.
 */
#include "db/sqlite.h"

#include "db/disco_lleno.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

namespace {
std::atomic<int> g_fallaEn{0};
std::atomic<int> g_codigoFalla{SQLITE_IOERR};
std::atomic<int> g_pasos{0};

// Returns a result code to use instead of stepping when the test hook says this step must fail.
int fallaInyectada() {
    // Steps are counted only while a failure is armed. After fallarPaso(3, code) two calls return
    // SQLITE_OK, the third disarms the hook and returns the code, and pasosContados() stays at 3.
    if (g_fallaEn.load() <= 0)
        return SQLITE_OK;
    int n = ++g_pasos;
    if (n == g_fallaEn.load()) {
        g_fallaEn = 0;
        return g_codigoFalla.load();
    }
    return SQLITE_OK;
}
}  // namespace

namespace sqlite {
// A full disk can surface as a general I/O or cannot-open error, so the system errno decides
// whether it becomes SQLITE_FULL. The low byte holds the primary code: SQLITE_IOERR_WRITE is 778,
// and 778 & 0xff gives 10, SQLITE_IOERR. Other codes, and a null db, pass through unchanged.
int codigoReal(sqlite3* db, int codigo) {
    const int primario = codigo & 0xff;
    if (!db || (primario != SQLITE_IOERR && primario != SQLITE_CANTOPEN))
        return codigo;
    const int sistema = sqlite3_system_errno(db);
    return (sistema == ENOSPC
#ifdef EDQUOT
            || sistema == EDQUOT
#endif
            )
               ? SQLITE_FULL
               : codigo;
}

void comprobar(sqlite3* db, int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    // The connection's extended code describes its latest failure, which need not be the call that
    // returned rc. It is used only when the primary codes agree; otherwise rc itself and its
    // generic text are reported.
    if ((ext & 0xff) != (rc & 0xff))
        ext = rc;
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if ((ext & 0xff) != (sqlite3_extended_errcode(db) & 0xff))
        msg = QString::fromUtf8(sqlite3_errstr(rc));
    throw ErrorSqlite(codigoReal(db, ext), msg);
}

// g_fallaEn is set last because a value above zero arms the hook, and by then the counter and the
// code must be in place.
void fallarPaso(int n, int codigo) {
    g_pasos = 0;
    g_codigoFalla = codigo;
    g_fallaEn = n;
}

int pasosContados() { return g_pasos.load(); }
}  // namespace sqlite

Conexion::~Conexion() { cerrar(); }

sqlite3* Conexion::raw() const {
    if (!_db)
        throw ErrorEstado(QStringLiteral("La base de datos está cerrada."));
    return _db;
}

void Conexion::cerrar() {
    // The worker goes first, since it was given this connection and its destructor waits for a
    // checkpoint in progress. Setting _db to null makes later raw() calls throw and makes
    // _devolver finalize instead of caching. A second call finds nothing left to do, so the
    // destructor can follow an explicit close.
    _puntoDeControl.reset();
    _vaciar();
    if (_db) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

void Conexion::antesDeEscribir(const std::shared_ptr<std::function<void()>>& tarea) {
    // Dropping expired tasks here keeps the list from growing with dead entries when many are
    // registered and no write comes.
    std::erase_if(_antesDeEscribir, [](const auto& t) { return t.expired(); });
    _antesDeEscribir.push_back(tarea);
}

void Conexion::_porEscribir() {
    // Taken out first: a task reads through this connection, and a task added meanwhile waits for the next write.
    const auto tareas = std::exchange(_antesDeEscribir, {});
    for (const auto& t : tareas)
        if (const auto tarea = t.lock())
            (*tarea)();
}

void Conexion::ejecutar(const char* sql) {
    sqlite3* db = raw();
    // The script is not examined for writes, so waiting tasks run before it whatever it contains.
    // They also run before the hook is asked, so their own steps are counted ahead of this script.
    if (!_antesDeEscribir.empty())
        _porEscribir();
    if (int f = fallaInyectada(); f != SQLITE_OK)
        throw ErrorSqlite(f, QString::fromUtf8(sqlite3_errstr(f)));
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The text is copied before sqlite3_free releases the buffer that sqlite3_exec allocated.
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw ErrorSqlite(sqlite::codigoReal(db, sqlite3_extended_errcode(db)), msg);
    }
}

void Conexion::puntoDeControlAparte(const QString& ruta) {
    _puntoDeControl = std::make_unique<PuntoDeControl>(raw(), ruta);
}

void Conexion::vaciarWal() {
    raw();
    if (_puntoDeControl)
        _puntoDeControl->esperar();
    ejecutar("PRAGMA wal_checkpoint(TRUNCATE);");
}

sqlite3_stmt* Conexion::_tomar(const char* sql) {
    sqlite3* db = raw();
    // The search starts at the most recently returned statement and matches the exact SQL text. A
    // hit leaves the list, so two live Sentencias with the same SQL get separate statements. A
    // reverse iterator's base() points one element further on, hence std::next(it).base() to erase
    // the element just found.
    for (auto it = _guardadas.rbegin(); it != _guardadas.rend(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* st = it->second;
            _guardadas.erase(std::next(it).base());
            return st;
        }
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        sqlite::comprobar(db, rc);
    }
    return st;
}

void Conexion::_devolver(std::string sql, sqlite3_stmt* st) noexcept {
    if (!_db) {
        sqlite3_finalize(st);
        return;
    }
    // The reset ends the statement's hold on its read or write, and clearing the bindings keeps
    // old values out of the next use.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    try {
        _guardadas.emplace_back(std::move(sql), st);
    } catch (...) {
        // This runs from a destructor, so an allocation failure must not escape; the statement is
        // finalized rather than leaked.
        sqlite3_finalize(st);
        return;
    }
    // The 65th statement pushes out the one at the front, returned longest ago.
    if (_guardadas.size() > kGuardadas) {
        sqlite3_finalize(_guardadas.front().second);
        _guardadas.pop_front();
    }
}

void Conexion::_vaciar() noexcept {
    for (auto& [sql, st] : _guardadas)
        sqlite3_finalize(st);
    _guardadas.clear();
}

Sentencia::Sentencia(const ConexionPtr& con, const char* sql) : _con(con) {
    if (!_con)
        throw ErrorEstado(QStringLiteral("La base de datos está cerrada."));
    _sql = sql;
    _st = _con->_tomar(sql);
}

Sentencia::~Sentencia() {
    // A statement outliving its connection's close is finalized (sqlite3_close_v2 keeps the connection
    // alive until then); otherwise it goes back to the connection for the next use of the same SQL.
    if (_st)
        _con->_devolver(std::move(_sql), _st);
}

void Sentencia::comprobar(int rc) { sqlite::comprobar(_con->raw(), rc); }

Sentencia& Sentencia::bind(int i, const QString& v) {
    QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because u is destroyed on
    // return.
    comprobar(sqlite3_bind_text(_st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT));
    return *this;
}
Sentencia& Sentencia::bind(int i, qint64 v) {
    comprobar(sqlite3_bind_int64(_st, i, v));
    return *this;
}
Sentencia& Sentencia::bind(int i, double v) {
    comprobar(sqlite3_bind_double(_st, i, v));
    return *this;
}
Sentencia& Sentencia::bind(int i, std::nullptr_t) {
    comprobar(sqlite3_bind_null(_st, i));
    return *this;
}

bool Sentencia::paso() {
    _con->raw();
    // A busy statement is already partway through its rows, so waiting tasks run only before the
    // first step of a statement that writes.
    if (!_con->_antesDeEscribir.empty() && !sqlite3_stmt_busy(_st) && !sqlite3_stmt_readonly(_st))
        _con->_porEscribir();
    if (int f = fallaInyectada(); f != SQLITE_OK) {
        sqlite3_reset(_st);
        throw ErrorSqlite(f, QString::fromUtf8(sqlite3_errstr(f)));
    }
    int rc = sqlite3_step(_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Code, message and system errno are read before the reset, because a later call on the
    // connection may replace them.
    int ext = sqlite3_extended_errcode(_con->raw());
    QString msg = QString::fromUtf8(sqlite3_errmsg(_con->raw()));
    const int codigo = sqlite::codigoReal(_con->raw(), ext);
    sqlite3_reset(_st);
    throw ErrorSqlite(codigo, msg);
}

void Sentencia::ejecutar() {
    while (paso()) {
    }
}

void Sentencia::reiniciar() {
    _con->raw();
    sqlite3_reset(_st);
    sqlite3_clear_bindings(_st);
}

int Sentencia::columnas() const { return sqlite3_column_count(_st); }

int Sentencia::indice(const char* nombre) const {
    const int n = sqlite3_column_count(_st);
    if (static_cast<int>(_nombres.size()) != n) {
        _nombres.clear();
        _repetido.assign(n, false);
        for (int i = 0; i < n; ++i) {
            const char* c = sqlite3_column_name(_st, i);
            _nombres.emplace_back(c ? c : "");
            for (int j = 0; j < i; ++j)
                if (_nombres[j] == _nombres[i])
                    _repetido[i] = true;
        }
        _pista = 0;
    }
    // The search begins after the last hit and wraps around. With columns a, b, c, finding b sets
    // _pista to 2, so asking for c matches on the first comparison and the next search starts at
    // (3 + 0) % 3 = 0. Landing on a repeated name breaks off to the plain scan below, which
    // returns its first occurrence.
    for (int k = 0; k < n; ++k) {
        const int i = (_pista + k) % n;
        if (_nombres[i] == nombre) {
            if (_repetido[i])
                break;
            _pista = i + 1;
            return i;
        }
    }
    for (int i = 0; i < n; ++i)
        if (_nombres[i] == nombre)
            return i;
    throw ErrorArgumento(QStringLiteral("Columna desconocida: ") + QString::fromUtf8(nombre));
}

bool Sentencia::esNulo(int c) const { return sqlite3_column_type(_st, c) == SQLITE_NULL; }
qint64 Sentencia::entero(int c) const { return sqlite3_column_int64(_st, c); }
double Sentencia::real(int c) const { return sqlite3_column_double(_st, c); }
int Sentencia::tipo(int c) const { return sqlite3_column_type(_st, c); }
QString Sentencia::texto(int c) const {
    // The text is fetched before its size, since fetching may convert the value to UTF-8 and
    // change the byte count. NULL gives a null QString.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(_st, c));
    if (!p)
        return {};
    return QString::fromUtf8(p, sqlite3_column_bytes(_st, c));
}
QByteArray Sentencia::blob(int c) const {
    // SQLite returns a null pointer for a zero-length blob as well, so an empty blob and NULL both
    // read as an empty array.
    auto p = static_cast<const char*>(sqlite3_column_blob(_st, c));
    return p ? QByteArray(p, sqlite3_column_bytes(_st, c)) : QByteArray();
}
std::optional<qint64> Sentencia::enteroOpt(const char* n) const {
    int c = indice(n);
    if (esNulo(c))
        return std::nullopt;
    return entero(c);
}
std::optional<QString> Sentencia::textoOpt(const char* n) const {
    int c = indice(n);
    if (esNulo(c))
        return std::nullopt;
    return texto(c);
}

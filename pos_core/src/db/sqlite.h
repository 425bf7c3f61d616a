#pragma once
// A small RAII layer over the SQLite C API: one shared, closed-aware connection handle and prepared
// statements with bound parameters and columns read by name.
#include "db/punto_control.h"
#include "error_pos.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <list>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

// A failure reported by SQLite, with its extended result code.
class ErrorSqlite : public ErrorBase {
public:
    ErrorSqlite(int codigo, QString mensaje) : ErrorBase(std::move(mensaje)), _codigo(codigo) {}
    int codigo() const { return _codigo; }
    int codigoPrimario() const { return _codigo & 0xff; }

private:
    int _codigo;
};

// The one connection of an open file. Shared by everything that runs statements on it; after cerrar()
// every use throws ErrorEstado instead of touching a freed connection.
class Conexion {
public:
    explicit Conexion(sqlite3* db) : _db(db) {}
    ~Conexion();
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    sqlite3* raw() const;  // throws ErrorEstado when closed
    bool abierta() const { return _db != nullptr; }
    void cerrar();
    void ejecutar(const char* sql);  // runs a script of one or more statements
    void ejecutar(const QString& sql) { ejecutar(sql.toUtf8().constData()); }
    // From now on a commit that alone writes a thousand WAL pages leaves its checkpoint to a worker thread (a file
    // in WAL mode at `ruta`); smaller ones keep SQLite's inline checkpoint.
    void puntoDeControlAparte(const QString& ruta);
    // Waits for that worker's checkpoint in progress, if any; then merges the whole WAL into the file and empties it.
    void vaciarWal();
    const PuntoDeControl* puntoDeControl() const { return _puntoDeControl.get(); }

    // Work to run once before this connection's next write, while the file is still as it was (a list finishing
    // the order it was made with). The connection keeps only a weak reference: a task whose owner is gone is
    // skipped. The task runs before the statement that writes, never inside it.
    void antesDeEscribir(const std::shared_ptr<std::function<void()>>& tarea);

private:
    friend class Sentencia;
    // Prepared statements are kept for reuse: preparing costs more than running a short indexed query.
    // A statement is handed out to one Sentencia at a time and comes back reset, with no bindings.
    static constexpr std::size_t kGuardadas = 64;
    sqlite3_stmt* _tomar(const char* sql);
    void _devolver(std::string sql, sqlite3_stmt* st) noexcept;
    void _vaciar() noexcept;
    // Runs and forgets the tasks waiting for the next write.
    void _porEscribir();

    sqlite3* _db;
    std::list<std::pair<std::string, sqlite3_stmt*>> _guardadas;  // least recently returned first
    std::unique_ptr<PuntoDeControl> _puntoDeControl;
    std::vector<std::weak_ptr<std::function<void()>>> _antesDeEscribir;
};

using ConexionPtr = std::shared_ptr<Conexion>;

class Valor;

class Sentencia {
public:
    Sentencia(const ConexionPtr& con, const char* sql);
    Sentencia(const ConexionPtr& con, const QString& sql) : Sentencia(con, sql.toUtf8().constData()) {}
    ~Sentencia();
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    // Bind by position, starting at 1. Chainable.
    Sentencia& bind(int i, const QString& v);
    Sentencia& bind(int i, const char* v) { return bind(i, QString::fromUtf8(v)); }
    Sentencia& bind(int i, qint64 v);
    Sentencia& bind(int i, int v) { return bind(i, static_cast<qint64>(v)); }
    Sentencia& bind(int i, bool v) { return bind(i, static_cast<qint64>(v ? 1 : 0)); }
    Sentencia& bind(int i, double v);
    Sentencia& bind(int i, std::nullptr_t);
    Sentencia& bind(int i, const std::optional<QString>& v) { return v ? bind(i, *v) : bind(i, nullptr); }
    Sentencia& bind(int i, const std::optional<qint64>& v) { return v ? bind(i, *v) : bind(i, nullptr); }

    // Binds every argument in order from position 1.
    template <typename... T> Sentencia& args(const T&... v) {
        int i = 1;
        (bind(i++, v), ...);
        return *this;
    }

    bool paso();         // true while a row is available
    void ejecutar();     // steps to the end, ignoring rows
    void reiniciar();    // reset + clear bindings, for reuse

    int columnas() const;
    int indice(const char* nombre) const;  // throws ErrorArgumento for an unknown column
    bool esNulo(int c) const;
    bool esNulo(const char* n) const { return esNulo(indice(n)); }
    qint64 entero(int c) const;
    qint64 entero(const char* n) const { return entero(indice(n)); }
    double real(int c) const;
    double real(const char* n) const { return real(indice(n)); }
    QString texto(int c) const;
    QString texto(const char* n) const { return texto(indice(n)); }
    QByteArray blob(int c) const;
    std::optional<qint64> enteroOpt(const char* n) const;
    std::optional<QString> textoOpt(const char* n) const;
    int tipo(int c) const;

private:
    void comprobar(int rc);
    ConexionPtr _con;
    std::string _sql;
    sqlite3_stmt* _st = nullptr;
    // Column names read once; readers ask for columns in roughly their order, so the search starts after
    // the last one found.
    mutable std::vector<std::string> _nombres;
    mutable std::vector<bool> _repetido;  // an earlier column has the same name: the first one wins
    mutable int _pista = 0;
};

namespace sqlite {
// Throws ErrorSqlite for rc when it is an error, using the connection's message.
void comprobar(sqlite3* db, int rc);

// Test hook: make the n-th step/exec from now (1 = the next) fail with the given result code.
// n = 0 turns it off. Counts every step of every statement and every script executed.
void fallarPaso(int n, int codigo);
int pasosContados();  // steps seen since the last fallarPaso call
}  // namespace sqlite

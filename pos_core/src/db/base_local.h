#pragma once
// The till's one SQLite database: pragmas, schema migrations, transactions, settings and the outbox write.
#include "db/sqlite.h"

#include <QCoroTask>
#include <QDebug>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

using Json = nlohmann::ordered_json;

class BaseLocal {
public:
    static std::unique_ptr<BaseLocal> abrir(const QString& ruta);
    ~BaseLocal();
    BaseLocal(const BaseLocal&) = delete;
    BaseLocal& operator=(const BaseLocal&) = delete;

    int versionEsquema() const;
    void cerrar();
    bool cerrada() const { return !_con->abierta(); }
    const ConexionPtr& db() const { return _con; }
    const QString& ruta() const { return _ruta; }
    bool enTransaccion() const { return _profundidad > 0; }

    // Runs the body atomically. Inside another transaction it runs as a savepoint, so a failure that the
    // caller catches leaves none of the inner writes behind.
    template <typename F> auto transaccion(F&& cuerpo) -> std::invoke_result_t<F&> {
        const QString nombre = _abrirNivel();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                cuerpo();
                _cerrarNivel(nombre);
            } else {
                auto r = cuerpo();
                _cerrarNivel(nombre);
                return r;
            }
        } catch (...) {
            _deshacerNivel(nombre);
            throw;
        }
    }

    // Runs a body of reads on one snapshot, as one read transaction: the file's locks are taken once instead of
    // for every statement. Inside another transaction it simply runs.
    template <typename F> auto lectura(F&& cuerpo) -> std::invoke_result_t<F&> {
        if (_profundidad > 0)
            return cuerpo();
        _con->ejecutar("BEGIN DEFERRED");
        ++_profundidad;
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
                cuerpo();
                _cerrarNivel({});
            } else {
                auto r = cuerpo();
                _cerrarNivel({});
                return r;
            }
        } catch (...) {
            _deshacerNivel({});
            throw;
        }
    }

    // The long asynchronous transaction of the spreadsheet import: refuses to nest. Work started by other
    // events while the body waits joins it as savepoints.
    template <typename T, typename F> QCoro::Task<T> transaccionLarga(F cuerpo) {
        if (_profundidad > 0)
            throw ErrorEstado(QStringLiteral("Ya hay una transacción abierta."));
        const QString nombre = _abrirNivel();
        std::exception_ptr falla;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await cuerpo();
                _cerrarNivel(nombre);
                co_return;
            } catch (...) {
                falla = std::current_exception();
            }
            _deshacerNivel(nombre);
            std::rethrow_exception(falla);
        } else {
            std::optional<T> r;
            try {
                r.emplace(co_await cuerpo());
                _cerrarNivel(nombre);
            } catch (...) {
                falla = std::current_exception();
            }
            if (falla) {
                _deshacerNivel(nombre);
                std::rethrow_exception(falla);
            }
            co_return std::move(*r);
        }
    }

    std::optional<QString> leerConfig(const QString& clave);
    void guardarConfig(const QString& clave, const std::optional<QString>& valor);
    QString tarvoId();
    // Writes one outbox row inside the caller's transaction; returns its op_id.
    QString encolar(const QString& tipo, const QString& entidadId, const Json& datos);

    // Compact JSON text with non-ASCII characters written as they are.
    static QString aTexto(const Json& j);

    // The script that takes the schema to version n (1..5); fixtures of older files are built with it.
    static const char* scriptMigracion(int n);

private:
    BaseLocal(ConexionPtr con, QString ruta) : _con(std::move(con)), _ruta(std::move(ruta)) {}
    void _migrar();
    void _crearIndicesPropios();
    QString _abrirNivel();
    void _cerrarNivel(const QString& nombre);
    void _deshacerNivel(const QString& nombre) noexcept;

    ConexionPtr _con;
    QString _ruta;
    int _profundidad = 0;
};

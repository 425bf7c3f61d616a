#pragma once
// What the Supabase servers answer, read into sessions, results and errors: pure functions of an HTTP status
// and body, apart from the network code, so that hostile or damaged answers can be tested and fuzzed alone.
#include "db/base_local.h"
#include "error_pos.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace supabase {

struct Sesion {
    QString accessToken;
    QString refreshToken;
    qint64 expiraEn = 0;  // epoch seconds, between 0 and kMaxExpiraEn
    QString usuarioId;
    QString correo;

    // Year 9999: an expiry beyond it is no real answer (and would overflow the arithmetic below).
    static constexpr qint64 kMaxExpiraEn = 253402300799;

    QString aJson() const;
    static std::optional<Sesion> desdeJson(const QByteArray& texto);
    // Expired, or expiring within a minute (a request takes up to 30 s).
    bool vencida(qint64 ahoraMs) const { return expiraEn * 1000 - 60000 <= ahoraMs; }
};

// A failure answered by the auth server: HTTP status, its error code and message.
class ErrorAuth : public ErrorBase {
public:
    ErrorAuth(int estado, QString codigo, QString mensaje)
        : ErrorBase(std::move(mensaje)), estado(estado), codigo(std::move(codigo)) {}
    int estado;
    QString codigo;
};

// A failure answered by the data interface: HTTP status and the PostgreSQL or PGRST code.
class ErrorDatos : public ErrorBase {
public:
    ErrorDatos(int estado, QString codigo, QString mensaje)
        : ErrorBase(std::move(mensaje)), estado(estado), codigo(std::move(codigo)) {}
    int estado;
    QString codigo;
};

// No answer: the socket failed, TLS failed, the time-out ran out or the answer came cut short.
class ErrorTransporte : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

// A complete HTTP answer.
struct Respuesta {
    int estado = 0;
    QByteArray cuerpo;
};

// The failure of an auth call (sign-in, refresh, sign-out) and of a data call (RPC, table read).
ErrorAuth errorAuth(const Respuesta& r);
ErrorDatos errorDatos(const Respuesta& r);

// A sign-in or refresh answer: the session, or ErrorAuth.
Sesion leerSesion(const Respuesta& r);
// A sign-out answer: nothing, or ErrorAuth.
void leerCierre(const Respuesta& r);
// An RPC answer: its JSON result (null for an empty body), or ErrorDatos.
Json leerRpc(const Respuesta& r);
// pos_sync's receipt: an object whose "op_id" names the operation sent. Nothing else (an empty body, a portal's
// page, another operation's receipt) proves that the server has it.
bool esRecibo(const Json& r, const QString& opId);
// A page of a table read: an array of rows (objects), or ErrorDatos.
std::vector<Json> leerPagina(const Respuesta& r);
}  // namespace supabase

struct CatalogoNube {
    std::vector<Json> clientes;
    std::vector<Json> productos;  // each with "costo" set (null without a cost row)
    qint64 ultimoFolio = 0;
};

namespace supabase {
// The catalogue from the rows read: products joined with their cost rows, and the last folio from the one-row
// page of the highest folio. Throws ErrorDatos for a folio that does not fit a 64-bit whole number.
CatalogoNube armarCatalogo(std::vector<Json> productos, const std::vector<Json>& costos, std::vector<Json> clientes,
                           const std::vector<Json>& paginaFolio);
}  // namespace supabase

/*
 * Turns the status and body of an answer into a session, a JSON result, table rows or a typed
 * error. The functions that take an answer look at the status first: from 300 up they throw what
 * errorAuth or errorDatos builds. Below that, those that expect content parse it with exceptions
 * switched off and check its shape. Sessions go through Sesion::desdeJson, which also reads back
 * what Sesion::aJson writes, and armarCatalogo joins rows that have already been read. No state is
 * kept between calls.
 */
#include "sync_supabase_respuestas.h"

#include "tiempo.h"

#include <cmath>
#include <limits>
#include <map>

namespace supabase {
namespace {
// The first key, in the order given, that holds a string wins, even when that string is empty.
// Values of another type are passed over, and an empty result also stands for "none found".
QString textoDe(const Json& j, std::initializer_list<const char*> claves) {
    for (const char* k : claves) {
        auto it = j.find(k);
        if (it != j.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return {};
}

// A JSON number that is a whole number of seconds within [0, Sesion::kMaxExpiraEn].
std::optional<qint64> segundos(const Json& v) {
    // Tested before is_number_integer, which is true for unsigned numbers as well. Comparing as
    // quint64 means the value is converted to qint64 only once it is known to fit.
    if (v.is_number_unsigned())
        return v.get<quint64>() <= quint64(Sesion::kMaxExpiraEn) ? std::optional<qint64>(v.get<qint64>())
                                                                   : std::nullopt;
    if (v.is_number_integer()) {
        const qint64 n = v.get<qint64>();
        return n >= 0 && n <= Sesion::kMaxExpiraEn ? std::optional<qint64>(n) : std::nullopt;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Compared as a double before converting: converting an out-of-range double is undefined.
        if (!(d >= 0 && d <= double(Sesion::kMaxExpiraEn)))
            return std::nullopt;
        // Drops the fraction: 3599.9 gives 3599.
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

// An answer that is not the service's JSON (a proxy's or a gateway's page): only its status is worth telling, never
// its markup.
QString mensajeCrudo(const Respuesta& r) { return QStringLiteral("HTTP %1").arg(r.estado); }

ErrorDatos respuestaNoValida(const Respuesta& r) {
    return ErrorDatos(r.estado, QString(), QStringLiteral("respuesta no válida del servidor"));
}
}  // namespace

// Uses the keys that desdeJson looks for, so the text can be read back. The expiry is written as
// the absolute expires_at; a duration would start again at each reading.
QString Sesion::aJson() const {
    Json j;
    j["access_token"] = accessToken.toStdString();
    j["refresh_token"] = refreshToken.toStdString();
    j["expires_at"] = expiraEn;
    j["user"] = {{"id", usuarioId.toStdString()}, {"email", correo.toStdString()}};
    return BaseLocal::aTexto(j);
}

// Both tokens are required, and without either there is no session. The user is optional: when it
// is missing, usuarioId and correo stay empty.
std::optional<Sesion> Sesion::desdeJson(const QByteArray& texto) {
    const Json j = Json::parse(texto.toStdString(), nullptr, false);
    if (!j.is_object())
        return std::nullopt;
    Sesion s;
    s.accessToken = textoDe(j, {"access_token"});
    s.refreshToken = textoDe(j, {"refresh_token"});
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        return std::nullopt;
    // A numeric expires_at takes precedence over expires_in. If it is out of range the whole
    // session is rejected, with no second try through expires_in; a value that is not a number
    // counts as absent.
    auto exp = j.find("expires_at");
    if (exp != j.end() && exp->is_number()) {
        const auto en = segundos(*exp);
        if (!en)
            return std::nullopt;
        s.expiraEn = *en;
    } else {
        auto en = j.find("expires_in");
        // Without a numeric expires_in the duration is 0, so the session expires now and vencida()
        // is true at once. With 3600 at second 1700000000, expiraEn is 1700003600 and vencida()
        // turns true 60 seconds earlier, at 1700003540.
        std::optional<qint64> dura = qint64(0);
        if (en != j.end() && en->is_number())
            dura = segundos(*en);
        const qint64 ahora = HoraChile::ahoraMs() / 1000;
        if (!dura || *dura > Sesion::kMaxExpiraEn - ahora)
            return std::nullopt;
        s.expiraEn = ahora + *dura;
    }
    auto u = j.find("user");
    if (u != j.end() && u->is_object()) {
        s.usuarioId = textoDe(*u, {"id"});
        s.correo = textoDe(*u, {"email"});
    }
    return s;
}

// A body that is no JSON object, or has none of these message keys, leaves the status as the
// message, such as "HTTP 502".
ErrorAuth errorAuth(const Respuesta& r) {
    const Json j = Json::parse(r.cuerpo.toStdString(), nullptr, false);
    QString codigo, mensaje;
    if (j.is_object()) {
        codigo = textoDe(j, {"error_code", "error"});
        mensaje = textoDe(j, {"msg", "message", "error_description"});
    }
    if (mensaje.isEmpty())
        mensaje = mensajeCrudo(r);
    return ErrorAuth(r.estado, codigo, mensaje);
}

ErrorDatos errorDatos(const Respuesta& r) {
    const Json j = Json::parse(r.cuerpo.toStdString(), nullptr, false);
    QString codigo, mensaje;
    if (j.is_object()) {
        codigo = textoDe(j, {"code"});
        mensaje = textoDe(j, {"message"});
    }
    if (mensaje.isEmpty())
        mensaje = mensajeCrudo(r);
    return ErrorDatos(r.estado, codigo, mensaje);
}

// An unusable body under a successful status also becomes ErrorAuth, so its estado may be below
// 300.
Sesion leerSesion(const Respuesta& r) {
    if (r.estado >= 300)
        throw errorAuth(r);
    auto s = Sesion::desdeJson(r.cuerpo);
    if (!s)
        throw ErrorAuth(r.estado, QString(), QStringLiteral("respuesta de sesión no válida"));
    return *s;
}

void leerCierre(const Respuesta& r) {
    if (r.estado >= 300)
        throw errorAuth(r);
}

Json leerRpc(const Respuesta& r) {
    if (r.estado >= 300)
        throw errorDatos(r);
    // An empty or blank body gives the same null as a literal JSON null; callers can't tell them
    // apart.
    if (r.cuerpo.trimmed().isEmpty())
        return Json();
    Json j = Json::parse(r.cuerpo.toStdString(), nullptr, false);
    if (j.is_discarded())
        throw respuestaNoValida(r);
    return j;
}

// Letter case is ignored, so "AB12" matches "ab12". An empty opId is refused first, since it would
// otherwise match a receipt whose op_id is empty.
bool esRecibo(const Json& r, const QString& opId) {
    if (!r.is_object() || opId.isEmpty())
        return false;
    auto it = r.find("op_id");
    return it != r.end() && it->is_string() &&
           QString::fromStdString(it->get<std::string>()).compare(opId, Qt::CaseInsensitive) == 0;
}

// One row that is no object rejects the whole page, so a caller gets all its rows or an exception.
std::vector<Json> leerPagina(const Respuesta& r) {
    if (r.estado >= 300)
        throw errorDatos(r);
    Json j = Json::parse(r.cuerpo.toStdString(), nullptr, false);
    if (!j.is_array())
        throw respuestaNoValida(r);
    std::vector<Json> filas;
    filas.reserve(j.size());
    for (auto& f : j) {
        // Every row of a table is an object; anything else is no answer of the data interface.
        if (!f.is_object())
            throw respuestaNoValida(r);
        filas.push_back(std::move(f));
    }
    return filas;
}

CatalogoNube armarCatalogo(std::vector<Json> productos, const std::vector<Json>& costos, std::vector<Json> clientes,
                           const std::vector<Json>& paginaFolio) {
    // Ids are text (or numbers) in every table; a structured id matches nothing.
    auto clave = [](const Json& fila, const char* columna) -> std::optional<std::string> {
        if (!fila.is_object())
            return std::nullopt;
        auto it = fila.find(columna);
        if (it == fila.end() || it->is_structured())
            return std::nullopt;
        // dump() keeps the type in the key: the text "7" keeps its quotes and does not match the
        // number 7.
        return it->dump();
    };
    CatalogoNube r;
    std::map<std::string, Json> costo;
    // If two rows name the same product, the later one wins.
    for (const auto& f : costos)
        if (auto k = clave(f, "producto_id"))
            costo[*k] = f.value("costo", Json());
    r.productos = std::move(productos);
    for (auto& p : r.productos) {
        if (!p.is_object())
            throw ErrorDatos(200, QString(), QStringLiteral("respuesta no válida del servidor"));
        const auto k = clave(p, "id");
        auto it = k ? costo.find(*k) : costo.end();
        // Replaces any "costo" the product row already had, with null when no cost row matches.
        p["costo"] = it == costo.end() ? Json() : it->second;
    }
    r.clientes = std::move(clientes);
    // An empty page, or a folio that is missing or not a number, leaves ultimoFolio at 0.
    if (!paginaFolio.empty() && paginaFolio[0].is_object()) {
        const Json f = paginaFolio[0].value("folio", Json());
        // Above the qint64 maximum the conversion below would yield a negative folio.
        if (f.is_number_unsigned() && f.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw ErrorDatos(200, QString(), QStringLiteral("folio no válido en la nube"));
        if (f.is_number_integer()) {
            r.ultimoFolio = f.get<qint64>();
        } else if (f.is_number()) {
            // Compared as a double before converting: converting an out-of-range double is undefined.
            const double d = std::trunc(f.get<double>());
            // The limit stays a little under the qint64 maximum, about 9.223e18, which a double
            // can't hold exactly. A folio of 41.9 has already become 41 here.
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw ErrorDatos(200, QString(), QStringLiteral("folio no válido en la nube"));
            r.ultimoFolio = static_cast<qint64>(d);
        }
    }
    return r;
}
}  // namespace supabase

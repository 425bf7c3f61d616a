/*
 * Opens till databases by path and reads, checks, compacts or strips them through short SQL
 * statements. The functions share no state: the caller either passes a connection or gives a path
 * whose connection lasts for that one call. Reading this computer's settings tolerates a damaged
 * file and returns what it got, while the other calls let errors reach the caller.
 */
#include "db/archivo_base.h"

#include "db/abrir_nativo.h"
#include "db/ajustes.h"
#include "db/base_local.h"

#include <QFile>
#include <algorithm>
#include <memory>

namespace archivo_base {

ConexionPtr abrir(const QString& ruta) {
    return std::make_shared<Conexion>(abrir_nativo::abrirSqlite(ruta));
}

qint64 version(const ConexionPtr& con) {
    Sentencia v(con, "PRAGMA user_version");
    v.paso();
    return v.entero(0);
}

bool sano(const ConexionPtr& con) {
    // The argument 1 stops the check at the first problem found, whose text then differs from
    // "ok".
    Sentencia s(con, "PRAGMA quick_check(1)");
    return s.paso() && s.texto(0) == QLatin1String("ok");
}

ResumenVentas resumenVentas(BaseLocal& base) {
    ResumenVentas r;
    Sentencia n(base.db(), "SELECT count(*) AS n FROM ventas WHERE estado = 'confirmada'");
    n.paso();
    r.confirmadas = n.entero("n");
    Sentencia m(base.db(), "SELECT max(confirmada_ms) AS m FROM ventas");
    m.paso();
    // With no rows, or only null times, max() still returns one row holding null, hence the
    // optional read.
    r.ultimaMs = m.enteroOpt("m");
    return r;
}

DelEquipo leerDelEquipo(const QString& ruta) {
    DelEquipo d;
    for (const ajustes::Texto& a : ajustes::delEquipo)
        d.ajustes[a.clave()] = std::nullopt;
    // Tested before opening, because abrir would create an empty file at this path.
    if (!QFile::exists(ruta)) {
        d.ultimoFolio = 0;
        return d;
    }
    try {
        auto con = abrir(ruta);
        con->ejecutar("PRAGMA busy_timeout = 5000;");
        const auto leer = [&](const QString& clave) -> std::optional<QString> {
            Sentencia s(con, "SELECT valor FROM configuracion WHERE clave = ?");
            s.args(clave);
            if (s.paso())
                return s.texto(0);
            return std::nullopt;
        };
        for (const ajustes::Texto& a : ajustes::delEquipo)
            if (auto v = leer(a.clave()))
                d.ajustes[a.clave()] = v;
        qint64 folio = 0;
        if (auto f = leer(ajustes::ultimoFolio.clave()))
            folio = ajustes::Numero::desdeTexto(f);
        Sentencia mx(con, "SELECT COALESCE(MAX(folio), 0) FROM ventas");
        // The larger one wins: a stored 120 with a highest sale of 123 gives 123.
        if (mx.paso())
            folio = std::max(folio, mx.entero(0));
        d.ultimoFolio = folio;
        try {
            con->ejecutar("PRAGMA wal_checkpoint(TRUNCATE);");
        } catch (...) {
        }
    } catch (...) {
        // The keys read so far stay; the folio is unknown.
    }
    return d;
}

void compactarEn(const QString& origen, const QString& destino) {
    auto con = abrir(origen);
    con->ejecutar("PRAGMA busy_timeout = 10000;");
    Sentencia v(con, "VACUUM INTO ?");
    v.args(destino).ejecutar();
}

void quitarSesion(const ConexionPtr& con) {
    // Set before the delete, since it only affects content deleted afterwards.
    con->ejecutar("PRAGMA secure_delete = ON;");
    Sentencia s(con, "DELETE FROM configuracion WHERE clave = ?");
    s.args(ajustes::supabaseSesion.clave()).ejecutar();
}
}  // namespace archivo_base

#include "plataforma/respaldo.h"

#include "db/abrir_nativo.h"
#include "db/base_local.h"
#include "db/productos.h"
#include "db/sqlite.h"
#include "db/ventas.h"
#include "error_pos.h"
#include "plataforma/complementos.h"
#include "plataforma/respaldo_nativo.h"
#include "pos.h"
#include "tiempo.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
const QRegularExpression& patronCopia() {
    static const QRegularExpression r(
        QRegularExpression::anchoredPattern(QStringLiteral("tarvo_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9a-f]{4}\\.db")),
        QRegularExpression::CaseInsensitiveOption);
    return r;
}
const char* const kClavesEquipo[] = {"supabase_url", "supabase_anon_key", "supabase_correo", "supabase_rol",
                                     "supabase_sesion"};

void borrarCandidato(const QString& candidato) {
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(candidato + QLatin1String(s));
}

void copiarArchivo(const QString& de, const QString& a) {
    QFile::remove(a);
    if (!QFile::copy(de, a))
        throw ErrorArchivo(QStringLiteral("No se pudo copiar %1").arg(de));
}
}  // namespace

void CopiaRevisada::descartar() {
    if (pos)
        pos->cerrar();
}

RespaldosDisco::RespaldosDisco(QString rutaBase_, QString carpeta_, int maxCopias_)
    : rutaBase(std::move(rutaBase_)), carpeta(std::move(carpeta_)), maxCopias(maxCopias_) {}

QString RespaldosDisco::nombreCopia(const QDate& dia, const QString& tarvoId) {
    return QStringLiteral("tarvo_") + dia.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') + tarvoId.left(4) +
           QStringLiteral(".db");
}

std::vector<CopiaRespaldo> RespaldosDisco::copias() {
    std::vector<CopiaRespaldo> r;
    QDir d(carpeta);
    if (!d.exists())
        return r;
    for (const QFileInfo& i : d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (patronCopia().match(i.fileName()).hasMatch())
            r.push_back({i.absoluteFilePath(), i.lastModified()});
    std::stable_sort(r.begin(), r.end(), [](const CopiaRespaldo& a, const CopiaRespaldo& b) { return a.fecha > b.fecha; });
    return r;
}

QCoro::Task<void> RespaldosDisco::automatica(Pos& pos) {
    // A second request while a copy runs waits for that same copy.
    if (_enCurso) {
        const std::shared_ptr<bool> vivo = _vivo;
        while (*vivo && _enCurso)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return;
    }
    co_await _automatica(&pos, _vivo);
}

QCoro::Task<void> RespaldosDisco::_automatica(Pos* pos, std::shared_ptr<bool> vivo) {
    _enCurso = true;
    try {
        if (pos->estaVacia()) {
            _enCurso = false;
            co_return;
        }
        const QString tarvoId = pos->base().tarvoId();
        const QString prefijo = tarvoId.left(4);
        const QString destino = QDir(carpeta).filePath(nombreCopia(HoraChile::hoy(), tarvoId));
        co_await respaldo_nativo::_copiarAparte(rutaBase, destino);
        if (!*vivo)
            co_return;
        _ultimoError.reset();
        int vistas = 0;
        for (const CopiaRespaldo& c : copias()) {
            if (!QFileInfo(c.path).fileName().endsWith(QLatin1Char('_') + prefijo + QStringLiteral(".db"),
                                                      Qt::CaseInsensitive))
                continue;
            if (++vistas > maxCopias)
                QFile::remove(c.path);
        }
    } catch (...) {
        if (*vivo)
            _ultimoError = respaldo_nativo::_explicar(std::current_exception());
    }
    if (*vivo)
        _enCurso = false;
}

QCoro::Task<std::optional<QString>> RespaldosDisco::guardarEnOtroLugar() {
    plataforma::PeticionArchivo p;
    p.tipos = {plataforma::TipoArchivo{QStringLiteral("Copia de la tarvo"), {QStringLiteral("db")}}};
    p.nombreSugerido = QStringLiteral("Copia de la tarvo ") + HoraChile::hoy().toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral(".db");
    p.textoConfirmar = QStringLiteral("Guardar");
    auto elegido = co_await plataforma::selectorArchivos()->guardar(p);
    if (!elegido)
        co_return std::nullopt;
    QString ruta = *elegido;
    if (!ruta.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        ruta += QStringLiteral(".db");
    if (QFileInfo(ruta).absoluteFilePath().compare(QFileInfo(rutaBase).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        throw ErrorRespaldo(QStringLiteral("Elige otra carpeta: ahí está la tarvo en uso."));
    try {
        co_await respaldo_nativo::_copiarAparte(rutaBase, ruta);
    } catch (...) {
        throw ErrorRespaldo(respaldo_nativo::_explicar(std::current_exception()));
    }
    co_return ruta;
}

QCoro::Task<std::optional<QString>> RespaldosDisco::elegirArchivo() {
    plataforma::PeticionArchivo p;
    p.tipos = {plataforma::TipoArchivo{QStringLiteral("Copia de la tarvo"), {QStringLiteral("db")}}};
    p.textoConfirmar = QStringLiteral("Elegir");
    co_return co_await plataforma::selectorArchivos()->abrir(p);
}

QCoro::Task<CopiaRevisada> RespaldosDisco::revisar(QString ruta) {
    const QString candidato = rutaBase + QStringLiteral(".recuperando");
    try {
        borrarCandidato(candidato);
        copiarArchivo(ruta, candidato);
        if (QFile::exists(ruta + QStringLiteral("-wal")))
            copiarArchivo(ruta + QStringLiteral("-wal"), candidato + QStringLiteral("-wal"));
        {
            auto con = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(candidato));
            Sentencia v(con, "PRAGMA user_version");
            v.paso();
            const qint64 version = v.entero(0);
            Sentencia t(con, "SELECT 1 FROM sqlite_master WHERE name = 'sync_outbox'");
            const bool tieneCola = t.paso();
            if (version == 0 || !tieneCola)
                throw ErrorRespaldo(QStringLiteral("Ese archivo no es una copia de la tarvo."));
            if (version > 5)
                throw ErrorRespaldo(QStringLiteral("Esa copia es de una versión más nueva. Primero actualiza la tarvo."));
            Sentencia q(con, "PRAGMA quick_check(1)");
            if (!q.paso() || q.texto(0) != QLatin1String("ok"))
                throw ErrorRespaldo(QStringLiteral("El archivo de datos está dañado."));
        }
        CopiaRevisada r;
        r.pos = Pos::abrir(candidato);
        r.nombreTienda = r.pos->base().leerConfig(QStringLiteral("nombre_tienda")).value_or(QStringLiteral("Mi tienda"));
        r.productos = r.pos->productos().contar();
        Sentencia n(r.pos->base().db(), "SELECT count(*) AS n FROM ventas WHERE estado = 'confirmada'");
        n.paso();
        r.ventas = n.entero("n");
        Sentencia m(r.pos->base().db(), "SELECT max(confirmada_ms) AS m FROM ventas");
        m.paso();
        r.ultimaVentaMs = m.enteroOpt("m");
        co_return r;
    } catch (const ErrorRespaldo&) {
        throw;
    } catch (const ErrorSqlite&) {
        throw ErrorRespaldo(QStringLiteral("Ese archivo está dañado o no es una copia de la tarvo. Elige otro."));
    } catch (const ErrorArchivo&) {
        throw ErrorRespaldo(QStringLiteral("No se pudo abrir ese archivo. Revisa que el pendrive siga conectado."));
    }
}

RespaldosDisco::DatosEquipo RespaldosDisco::_datosDeEsteEquipo() {
    DatosEquipo d;
    if (!QFile::exists(rutaBase)) {
        d.ultimoFolio = 0;
        return d;
    }
    // Read what must survive with a plain connection that changes nothing: the live file may be the damaged
    // one that could not open, and its folio must still be honoured when it can be read at all.
    try {
        auto con = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(rutaBase));
        con->ejecutar("PRAGMA busy_timeout = 5000;");
        for (const char* clave : kClavesEquipo) {
            Sentencia s(con, "SELECT valor FROM configuracion WHERE clave = ?");
            s.args(QString::fromLatin1(clave));
            if (s.paso())
                d.ajustes[QString::fromLatin1(clave)] = s.texto(0);
        }
        qint64 folio = 0;
        Sentencia f(con, "SELECT valor FROM configuracion WHERE clave = 'ultimo_folio'");
        if (f.paso()) {
            bool ok = false;
            const qint64 v = f.texto(0).toLongLong(&ok);
            if (ok)
                folio = v;
        }
        Sentencia mx(con, "SELECT COALESCE(MAX(folio), 0) FROM ventas");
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

QCoro::Task<void> RespaldosDisco::recuperar(CopiaRevisada copia) {
    while (_enCurso)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    const QString candidato = rutaBase + QStringLiteral(".recuperando");
    DatosEquipo datos = _datosDeEsteEquipo();
    folioDesconocido = !datos.ultimoFolio.has_value();
    const QString aparte = QFileInfo(rutaBase).absoluteDir().filePath(
        QStringLiteral("tarvo_antes_de_recuperar_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) +
        QStringLiteral(".db"));
    std::vector<QString> movidos;
    try {
        copia.pos->alistarRecuperada(datos.ajustes, datos.ultimoFolio.value_or(0));
        copia.pos->base().db()->ejecutar("PRAGMA wal_checkpoint(TRUNCATE);");
        copia.pos->cerrar();
        for (const char* s : {"", "-wal", "-shm"}) {
            const QString sufijo = QLatin1String(s);
            if (!QFile::exists(rutaBase + sufijo))
                continue;
            if (!QFile::rename(rutaBase + sufijo, aparte + sufijo))
                throw ErrorArchivo(QStringLiteral("No se pudo apartar %1").arg(rutaBase + sufijo));
            movidos.push_back(sufijo);
        }
        if (!QFile::rename(candidato, rutaBase))
            throw ErrorArchivo(QStringLiteral("No se pudo poner la copia en su lugar"));
        // The candidate's own companions were merged by the checkpoint; none may be left to pair with it.
        QFile::remove(candidato + QStringLiteral("-wal"));
        QFile::remove(candidato + QStringLiteral("-shm"));
    } catch (...) {
        auto falla = std::current_exception();
        for (const QString& sufijo : movidos)
            QFile::rename(aparte + sufijo, rutaBase + sufijo);
        copia.descartar();
        throw ErrorRespaldo(respaldo_nativo::_explicar(falla) + QStringLiteral(" La tarvo quedó como estaba."));
    }
}

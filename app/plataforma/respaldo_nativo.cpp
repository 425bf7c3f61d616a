#include "plataforma/respaldo_nativo.h"

#include "db/abrir_nativo.h"
#include "db/sqlite.h"
#include "error_pos.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent>
#include <cerrno>

namespace respaldo_nativo {
namespace {
ConexionPtr abrir(const QString& ruta) {
    return std::make_shared<Conexion>(abrir_nativo::abrirSqlite(ruta));
}

void exigirSana(const ConexionPtr& con) {
    Sentencia s(con, "PRAGMA quick_check(1)");
    if (!s.paso() || s.texto(0) != QLatin1String("ok"))
        throw ErrorRespaldo(QStringLiteral("El archivo de datos está dañado."));
}

void renombrar(const QString& de, const QString& a) {
    if (simularDiscoLleno)
        throw ErrorArchivo(QStringLiteral("disco lleno"), kDiscoLleno);
    QFile::remove(a);
    if (!QFile::rename(de, a))
        throw ErrorArchivo(QStringLiteral("No se pudo renombrar %1").arg(de), errno == ENOSPC ? kDiscoLleno : errno);
}
}  // namespace

void _exigirSana(const QString& ruta) {
    auto con = abrir(ruta);
    exigirSana(con);
}

void copiarBase(const QString& origen, const QString& destino) {
    if (!QDir().mkpath(QFileInfo(destino).absolutePath()))
        throw ErrorArchivo(QStringLiteral("No se pudo crear la carpeta"));
    const QString temporal = destino + QStringLiteral(".tmp");
    QFile::remove(temporal);
    try {
        {
            auto con = abrir(origen);
            con->ejecutar("PRAGMA busy_timeout = 10000;");
            Sentencia v(con, "VACUUM INTO ?");
            v.args(temporal).ejecutar();
        }
        {
            auto con = abrir(temporal);
            con->ejecutar("PRAGMA secure_delete = ON;");
            con->ejecutar("DELETE FROM configuracion WHERE clave = 'supabase_sesion'");
            exigirSana(con);
        }
        for (int intento = 1;; ++intento) {
            try {
                renombrar(temporal, destino);
                break;
            } catch (const ErrorArchivo&) {
                if (intento >= 5)
                    throw;
                QThread::msleep(intento * 300);
            }
        }
    } catch (...) {
        QFile::remove(temporal);
        throw;
    }
}

QCoro::Task<void> _copiarAparte(QString origen, QString destino) {
    // The worker hands its failure back as a value: QFuture only carries QException subclasses.
    auto futuro = QtConcurrent::run([origen, destino]() -> std::exception_ptr {
        try {
            copiarBase(origen, destino);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    std::exception_ptr falla = co_await futuro;
    if (falla)
        std::rethrow_exception(falla);
}

QString _explicar(std::exception_ptr falla) {
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorRespaldo& e) {
        return e.mensaje();
    } catch (const ErrorSqlite& e) {
        if (e.codigoPrimario() == 13)
            return QStringLiteral("No queda espacio en el disco.");
        if (e.codigoPrimario() == 11 || e.codigoPrimario() == 26)
            return QStringLiteral("El archivo de datos está dañado.");
        return QStringLiteral("No se pudo escribir en esa carpeta.");
    } catch (const ErrorArchivo& e) {
        if (e.codigoSistema() == kDiscoLleno)
            return QStringLiteral("No queda espacio en el disco.");
        return QStringLiteral("No se pudo escribir en esa carpeta.");
    } catch (...) {
        return QStringLiteral("No se pudo hacer la copia.");
    }
}
}  // namespace respaldo_nativo

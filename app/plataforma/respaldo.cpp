#include "plataforma/respaldo.h"

#include "db/ajustes.h"
#include "db/archivo_base.h"
#include "db/base_local.h"
#include "db/esquema.h"
#include "db/productos.h"
#include "db/sqlite.h"
#include "db/ventas.h"
#include "error_pos.h"
#include "plataforma/complementos.h"
#include "plataforma/respaldo_nativo.h"
#include "pos.h"
#include "tiempo.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtConcurrent>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
const QRegularExpression& patronCopia() {
    static const QRegularExpression r(
        QRegularExpression::anchoredPattern(QStringLiteral("tarvo_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9a-f]{4}\\.db")),
        QRegularExpression::CaseInsensitiveOption);
    return r;
}

void borrarCandidato(const QString& candidato) {
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(candidato + QLatin1String(s));
}

// The files of a restore in progress, beside the live file: the candidate copy, and the mark written once the
// live files are kept aside and the candidate is ready, after which the restore must be finished.
QString candidatoDe(const QString& rutaBase) { return rutaBase + QStringLiteral(".recuperando"); }
QString marcaDe(const QString& rutaBase) { return rutaBase + QStringLiteral(".recuperar"); }

// Keeps a file under another name while it stays in place: a second link to it when the file system allows
// one (no space needed), a copy otherwise.
void guardarAparte(const QString& de, const QString& a) {
    std::error_code e;
    std::filesystem::create_hard_link(std::filesystem::path(de.toStdU16String()),
                                      std::filesystem::path(a.toStdU16String()), e);
    if (!e)
        return;
    const QString temporal = a + QStringLiteral(".tmp");
    respaldo_nativo::copiarArchivo(de, temporal);
    respaldo_nativo::reemplazar(temporal, a);
}

void escribirMarca(const QString& ruta, const QString& texto) {
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0 || !f.commit())
        throw ErrorArchivo(QStringLiteral("No se pudo escribir %1").arg(ruta),
                           f.error() == QFileDevice::ResourceError ? respaldo_nativo::kDiscoLleno : 0, true);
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
        // A copy cut short (the computer went off) leaves its temporary file; none is in progress now.
        for (const QFileInfo& i : QDir(carpeta).entryInfoList({QStringLiteral("tarvo_*.db.tmp")}, QDir::Files))
            if (patronCopia().match(i.completeBaseName()).hasMatch())
                QFile::remove(i.absoluteFilePath());
        const QString tarvoId = pos->base().tarvoId();
        const QString prefijo = tarvoId.left(4);
        const QString destino = QDir(carpeta).filePath(nombreCopia(HoraChile::hoy(), tarvoId));
        co_await respaldo_nativo::copiarAparte(rutaBase, destino);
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
            _ultimoError = respaldo_nativo::explicar(std::current_exception());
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
        co_await respaldo_nativo::copiarAparte(rutaBase, ruta);
    } catch (...) {
        throw ErrorRespaldo(respaldo_nativo::explicar(std::current_exception()));
    }
    co_return ruta;
}

QCoro::Task<std::optional<QString>> RespaldosDisco::elegirArchivo() {
    plataforma::PeticionArchivo p;
    p.tipos = {plataforma::TipoArchivo{QStringLiteral("Copia de la tarvo"), {QStringLiteral("db")}}};
    p.textoConfirmar = QStringLiteral("Elegir");
    co_return co_await plataforma::selectorArchivos()->abrir(p);
}

namespace {
// What the check of a chosen copy found, handed back from its worker thread.
struct HallazgosCopia {
    QString nombreTienda;
    qint64 productos = 0;
    qint64 ventas = 0;
    std::optional<qint64> ultimaVentaMs;
};

// Copies a chosen file beside the live one, checks it and brings it up to the till's schema, on a worker thread
// with connections of its own: a large copy on a slow pendrive takes a while, and the wait dialog must keep
// painting meanwhile. Touches nothing but the two paths.
HallazgosCopia revisarCandidata(const QString& ruta, const QString& candidato) {
    borrarCandidato(candidato);
    respaldo_nativo::copiarBaseElegida(ruta, candidato);
    if (QFile::exists(ruta + QStringLiteral("-wal")))
        respaldo_nativo::copiarArchivo(ruta + QStringLiteral("-wal"), candidato + QStringLiteral("-wal"));
    respaldo_nativo::paso("revisar: copiada");
    try {
        // Read with a plain connection, before anything runs on the file: a copy may come from anywhere, and
        // only a schema that is exactly the till's own (no trigger, no view, nothing missing) may ever be
        // opened as a till.
        auto con = archivo_base::abrir(candidato);
        const qint64 version = archivo_base::version(con);
        if (version > 5)
            throw ErrorRespaldo(QStringLiteral("Esa copia es de una versión más nueva. Primero actualiza la tarvo."));
        if (!esquema::esPropio(con, static_cast<int>(version)))
            throw ErrorRespaldo(QStringLiteral("Ese archivo no es una copia de la tarvo."));
        if (!archivo_base::sano(con))
            throw ErrorRespaldo(QStringLiteral("El archivo de datos está dañado."));
    } catch (...) {
        borrarCandidato(candidato);
        throw;
    }
    // Opening migrates; the interface thread opens the file again afterwards, with nothing left to do.
    auto pos = Pos::abrir(candidato);
    HallazgosCopia r;
    r.nombreTienda = ajustes::nombreTienda.leer(pos->base()).value_or(QStringLiteral("Mi tienda"));
    r.productos = pos->productos().contar();
    const archivo_base::ResumenVentas ventas = archivo_base::resumenVentas(pos->base());
    r.ventas = ventas.confirmadas;
    r.ultimaVentaMs = ventas.ultimaMs;
    return r;
}

// The worker's result or its failure: QFuture only carries QException subclasses.
struct RevisionAparte {
    std::optional<HallazgosCopia> revision;
    std::exception_ptr falla;
};
}  // namespace

QCoro::Task<CopiaRevisada> RespaldosDisco::revisar(QString ruta) {
    // Nothing of the store is touched after the wait: it may be gone by then.
    const QString candidato = candidatoDe(rutaBase);
    try {
        auto futuro = QtConcurrent::run([ruta, candidato]() -> RevisionAparte {
            try {
                return {revisarCandidata(ruta, candidato), nullptr};
            } catch (...) {
                return {std::nullopt, std::current_exception()};
            }
        });
        RevisionAparte hecha = co_await futuro;
        if (hecha.falla)
            std::rethrow_exception(hecha.falla);
        CopiaRevisada r;
        r.pos = Pos::abrir(candidato);
        r.nombreTienda = hecha.revision->nombreTienda;
        r.productos = hecha.revision->productos;
        r.ventas = hecha.revision->ventas;
        r.ultimaVentaMs = hecha.revision->ultimaVentaMs;
        co_return r;
    } catch (const ErrorRespaldo&) {
        borrarCandidato(candidato);
        throw;
    } catch (const ErrorSqlite&) {
        borrarCandidato(candidato);
        throw ErrorRespaldo(respaldo_nativo::textoCopiaDanada());
    } catch (const ErrorArchivo& e) {
        borrarCandidato(candidato);
        // Writing the candidate on this computer's disk is not reading the pendrive.
        if (e.codigoSistema() == respaldo_nativo::kDiscoLleno)
            throw ErrorRespaldo(QStringLiteral("No queda espacio en el disco del computador. Borra archivos que no uses."));
        if (e.alEscribir())
            throw ErrorRespaldo(QStringLiteral(
                "El computador no dejó guardar los datos. Cierra la tarvo, vuelve a abrirla e inténtalo otra vez."));
        throw ErrorRespaldo(QStringLiteral("No se pudo abrir ese archivo. Revisa que el pendrive siga conectado."));
    }
}

RespaldosDisco::DatosEquipo RespaldosDisco::_datosDeEsteEquipo() {
    // Every cloud key is written into the restored copy: those this computer lacks (or whose value cannot be
    // read) as none, which deletes the copy's own. A copy brought from elsewhere must never keep its project,
    // its account or its session: the shop's data would go to that project.
    archivo_base::DelEquipo leido = archivo_base::leerDelEquipo(rutaBase);
    return {std::move(leido.ajustes), leido.ultimoFolio};
}

QCoro::Task<void> RespaldosDisco::recuperar(CopiaRevisada copia) {
    while (_enCurso)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    const QString candidato = candidatoDe(rutaBase);
    const QString marca = marcaDe(rutaBase);
    DatosEquipo datos = _datosDeEsteEquipo();
    folioDesconocido = !datos.ultimoFolio.has_value();
    const QString aparte = QFileInfo(rutaBase).absoluteDir().filePath(
        QStringLiteral("tarvo_antes_de_recuperar_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) +
        QStringLiteral(".db"));
    const QString carpetaBase = QFileInfo(rutaBase).absolutePath();
    // The live files stay where they are until one rename puts the candidate in their place; a cut at any
    // moment leaves either the old till or the restored one (finished at the next start, see
    // terminarRecuperacion), never none.
    std::vector<QString> apartados;
    bool marcada = false;
    bool sinWal = false;
    try {
        copia.pos->alistarRecuperada(datos.ajustes, datos.ultimoFolio.value_or(0));
        copia.pos->base().db()->vaciarWal();
        copia.pos->cerrar();
        // The candidate's own companions were merged by the checkpoint; none may be left to pair with it.
        QFile::remove(candidato + QStringLiteral("-wal"));
        QFile::remove(candidato + QStringLiteral("-shm"));
        respaldo_nativo::sincronizar(candidato);
        respaldo_nativo::paso("recuperar: candidata lista");
        for (const char* s : {"", "-wal"}) {
            const QString sufijo = QLatin1String(s);
            if (!QFile::exists(rutaBase + sufijo))
                continue;
            guardarAparte(rutaBase + sufijo, aparte + sufijo);
            apartados.push_back(aparte + sufijo);
        }
        respaldo_nativo::sincronizar(carpetaBase);
        respaldo_nativo::paso("recuperar: apartada");
        escribirMarca(marca, QFileInfo(aparte).fileName());
        marcada = true;
        respaldo_nativo::sincronizar(carpetaBase);
        respaldo_nativo::paso("recuperar: marcada");
        // The live journal belongs to the old file (its content is kept aside); it must never be applied to
        // the restored one.
        QFile::remove(rutaBase + QStringLiteral("-shm"));
        if (QFile::exists(rutaBase + QStringLiteral("-wal"))) {
            if (!QFile::remove(rutaBase + QStringLiteral("-wal")))
                throw ErrorArchivo(QStringLiteral("No se pudo quitar %1-wal").arg(rutaBase));
            sinWal = true;
        }
        respaldo_nativo::paso("recuperar: sin diario");
        respaldo_nativo::reemplazar(candidato, rutaBase);
        respaldo_nativo::sincronizar(carpetaBase);
        respaldo_nativo::paso("recuperar: en su lugar");
        QFile::remove(marca);
        respaldo_nativo::sincronizar(carpetaBase);
    } catch (...) {
        auto falla = std::current_exception();
        // Not in place: the old till stays, with its journal back where it was.
        if (sinWal)
            guardarAparte(aparte + QStringLiteral("-wal"), rutaBase + QStringLiteral("-wal"));
        if (marcada)
            QFile::remove(marca);
        for (const QString& a : apartados)
            QFile::remove(a);
        copia.descartar();
        throw ErrorRespaldo(respaldo_nativo::explicar(falla) + QStringLiteral(" La tarvo quedó como estaba."));
    }
}

void respaldo_nativo::terminarRecuperacion(const QString& rutaBase) {
    const QString candidato = candidatoDe(rutaBase);
    const QString marca = marcaDe(rutaBase);
    const QDir carpeta = QFileInfo(rutaBase).absoluteDir();
    if (QFile::exists(marca)) {
        // The person confirmed and the live files were kept aside: finish.
        if (QFile::exists(candidato)) {
            QFile::remove(rutaBase + QStringLiteral("-wal"));
            QFile::remove(rutaBase + QStringLiteral("-shm"));
            respaldo_nativo::reemplazar(candidato, rutaBase);
            respaldo_nativo::sincronizar(carpeta.absolutePath());
        }
        QFile::remove(candidato + QStringLiteral("-wal"));
        QFile::remove(candidato + QStringLiteral("-shm"));
        QFile::remove(marca);
    } else {
        // Never confirmed, or cut before the restore was ready: the live file is untouched.
        borrarCandidato(candidato);
        // A cut after the live files got their set-aside names but before the mark leaves those names as second
        // links to the live files: they would pass for a snapshot yet change with every later sale.
        for (const char* s : {"", "-wal"}) {
            const QString sufijo = QLatin1String(s);
            const std::filesystem::path vivo((rutaBase + sufijo).toStdU16String());
            for (const QFileInfo& i :
                 carpeta.entryInfoList({QStringLiteral("tarvo_antes_de_recuperar_*.db") + sufijo}, QDir::Files)) {
                std::error_code e;
                if (std::filesystem::equivalent(std::filesystem::path(i.absoluteFilePath().toStdU16String()), vivo, e) &&
                    !e)
                    QFile::remove(i.absoluteFilePath());
            }
        }
    }
    for (const QFileInfo& i :
         carpeta.entryInfoList({QStringLiteral("tarvo_antes_de_recuperar_*.tmp")}, QDir::Files))
        QFile::remove(i.absoluteFilePath());
    respaldo_nativo::sincronizar(carpeta.absolutePath());
}

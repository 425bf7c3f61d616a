/*
 * Looks for a newer signed version on the update site and installs it. The search reads a small
 * JSON file, compares versions and checks the signature, and turns every failure into "none". The
 * installation downloads the package into memory, compares its hash, writes and unpacks it in a
 * temporary folder, starts the installer and ends this process; its failures become sentences for
 * the user. Both read the network through leerTodo, and the settings they use are function-local
 * statics returned by reference, so a caller can replace them before the first use.
 */
#include "plataforma/actualizar_nativo.h"

#include "clave_pin.h"
#include "error_pos.h"
#include "tiempo.h"
#include "version.h"

#include <QCoroNetworkReply>
#include <QCoroProcess>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QUrl>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace actualizar_nativo {
namespace {
const QString kNoSeDescargo = QStringLiteral("No se pudo descargar la versión nueva. Revisa internet y vuelve a intentarlo.");
const QString kCambiada = QStringLiteral("La descarga llegó incompleta o cambiada. Vuelve a intentarlo.");
const QString kNoSeAbrio = QStringLiteral("No se pudo abrir la versión nueva descargada. Vuelve a intentarlo.");
const QString kSistemaNoDejo = QStringLiteral(
    "Windows no dejó abrir la versión nueva. Puedes seguir usando la tarvo. Si vuelve a pasar, descarga el "
    "instalador desde el link de siempre.");
const QString kAntivirus = QStringLiteral("El antivirus bloqueó la versión nueva. Puedes seguir usando la tarvo.");

// Reads a reply to its end with an inactivity limit and a size cap; returns none on any failure.
QCoro::Task<std::optional<QByteArray>> leerTodo(QNetworkReply* r, int inactividadMs, qint64 maximo,
                                                std::function<void(double)> progreso) {
    // The reply belongs to its network manager and could be deleted during the wait; the guarded
    // pointer then turns null instead of dangling.
    QPointer<QNetworkReply> reply(r);
    QByteArray datos;
    QTimer inactividad;
    inactividad.setSingleShot(true);
    inactividad.setInterval(inactividadMs);
    // Aborting finishes the reply with an error, which wakes the wait below and ends in "none".
    QObject::connect(&inactividad, &QTimer::timeout, reply, [reply] {
        if (reply)
            reply->abort();
    });
    inactividad.start();
    bool excedido = false;
    auto conexion = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // Each piece that arrives restarts the timer, so the limit is on silence and not on total
        // time. With 60000 ms, a download of ten minutes passes as long as no gap reaches one
        // minute.
        inactividad.start();
        datos += reply->readAll();
        // The cap is checked while data arrives, so an oversized body is cut off early instead of
        // filling memory first.
        if (datos.size() > maximo) {
            excedido = true;
            reply->abort();
            return;
        }
        // Without a Content-Length header this is 0 and no progress is reported. With 12 MB
        // announced and 3 MB read, the callback gets 0.25.
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (progreso && total > 0)
            progreso(std::min(1.0, double(datos.size()) / double(total)));
    });
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    if (!reply)
        co_return std::nullopt;
    // The slot refers to this coroutine's local variables, so it is disconnected before they go
    // away.
    QObject::disconnect(conexion);
    // Picks up bytes that no readyRead delivered, which is why the size is compared again below.
    datos += reply->readAll();
    if (excedido || datos.size() > maximo || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    // Only 200 counts: an error page or an empty answer with another code must not pass as the
    // file. A missing status reads as 0 and fails too.
    const int estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (estado != 200)
        co_return std::nullopt;
    co_return datos;
}

QNetworkRequest pedido(const QString& url, int limiteMs) {
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(limiteMs);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return req;
}
}  // namespace

bool sitioPermitido(const QString& sitio) {
    const QUrl u(sitio);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    // Any host is accepted over https; the signature and the hash decide later what is used from
    // it.
    if (u.scheme() == QLatin1String("https"))
        return true;
    // Plain http only to this same computer (the tests' local server).
    const QHostAddress h(u.host());
    return u.scheme() == QLatin1String("http") &&
           (u.host() == QLatin1String("localhost") || (!h.isNull() && h.isLoopback()));
}

QString& sitio() {
    static QString s = QStringLiteral(TARVO_SITIO_ACTUALIZACION);
    return s;
}

QByteArray& clavePublica() {
    static QByteArray c = firma::clavePublicaIntegrada();
    return c;
}

QString& programaTar() {
    // The search for the program runs once, on the first call, and its result stays for the rest
    // of the process.
    static QString p = [] {
        QString b = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
        return b.isEmpty() ? QStringLiteral("tar") : b;
    }();
    return p;
}

std::function<void(int)>& terminarProceso() {
    static std::function<void(int)> f = [](int codigo) { std::exit(codigo); };
    return f;
}

std::function<bool(const QString&, const QStringList&)>& iniciarDesacoplado() {
    static std::function<bool(const QString&, const QStringList&)> f = [](const QString& p, const QStringList& a) {
        return QProcess::startDetached(p, a);
    };
    return f;
}

QCoro::Task<std::optional<Actualizacion>> buscarActualizacion() {
    try {
        if (!sitioPermitido(sitio()))
            co_return std::nullopt;
        // The manager is the parent of its replies, so it has to live until the body has been
        // read.
        auto red = std::make_unique<QNetworkAccessManager>();
        // The current time makes the address different on each check, so a cache on the way does
        // not answer with an old version file.
        const QString url =
            sitio() + QStringLiteral("/version.json?t=") + QString::number(HoraChile::ahoraMs());
        QNetworkReply* reply = red->get(pedido(url, 20000));
        auto cuerpo = co_await leerTodo(reply, 20000, kMaxVersionJson, {});
        reply->deleteLater();
        if (!cuerpo)
            co_return std::nullopt;
        // Invalid bytes would be decoded to replacement characters without stopping, so the error
        // flag is checked before the text is parsed.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8.decode(*cuerpo);
        if (utf8.hasError())
            co_return std::nullopt;
        // With exceptions turned off, a broken text gives a discarded value instead of a throw.
        nlohmann::json j = nlohmann::json::parse(texto.toStdString(), nullptr, false);
        if (j.is_discarded())
            co_return std::nullopt;
        auto a = Actualizacion::desdeJson(j);
        // An equal or older version ends here, before the signature work.
        if (!a || !version::esMasNueva(a->version))
            co_return std::nullopt;
        // The note is shown to the shop, so it counts only when the signature covers it too; a version file
        // signed without its note is still an update, shown without the note.
        bool firmada = false;
        if (a->nota) {
            auto conNota = FirmaActualizacion::verificar(a->firma, a->sha256, a->version, a->zip, clavePublica(), a->nota);
            firmada = co_await conNota;
        }
        if (!firmada) {
            // The second check does not cover the note, so it is dropped first and cannot travel
            // in the result unsigned.
            a->nota.reset();
            auto sinNota = FirmaActualizacion::verificar(a->firma, a->sha256, a->version, a->zip, clavePublica());
            firmada = co_await sinNota;
        }
        if (!firmada)
            co_return std::nullopt;
        co_return a;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Checks the hash but not the signature, so `a` must come from buscarActualizacion, which ties
// that hash to the public key. Until the installer has started, a failure throws and leaves the
// program running, with `cerrar` not called.
QCoro::Task<void> instalarActualizacion(Actualizacion a, std::function<void()> cerrar,
                                        std::function<void(double)> progreso) {
    if (!sitioPermitido(sitio()))
        throw ErrorActualizacion(kNoSeDescargo);
    // 1. Leftovers of earlier attempts.
    try {
        QDir tmp(QDir::tempPath());
        for (const QString& n : tmp.entryList({QStringLiteral("tarvo_actualizacion_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(tmp.filePath(n)).removeRecursively();
    } catch (...) {
    }
    // 2. Working folder.
    QTemporaryDir trabajo(QDir(QDir::tempPath()).filePath(QStringLiteral("tarvo_actualizacion_XXXXXX")));
    if (!trabajo.isValid())
        throw ErrorActualizacion(kAntivirus);
    // The installer runs from this folder after the process has ended, so the folder must survive
    // it. The clean-up at the start of the next attempt removes it, along with those of failed
    // attempts.
    trabajo.setAutoRemove(false);
    const QString paquete = QDir(trabajo.path()).filePath(a.zip);

    // 3-6. Download and verify.
    {
        auto red = std::make_unique<QNetworkAccessManager>();
        QNetworkReply* reply = red->get(pedido(sitio() + QLatin1Char('/') + a.zip, 60000));
        auto cuerpo = co_await leerTodo(reply, 60000, kMaxPaquete, progreso);
        reply->deleteLater();
        if (!cuerpo)
            throw ErrorActualizacion(kNoSeDescargo);
        // Compared in memory, before anything is written, so a damaged package never reaches the
        // disk or the unpacking program.
        if (FirmaActualizacion::sha256(*cuerpo) != a.sha256)
            throw ErrorActualizacion(kCambiada);
        // The file is closed at the end of this block, which flushes it before the unpacking
        // program reads it.
        QFile f(paquete);
        if (!f.open(QIODevice::WriteOnly) || f.write(*cuerpo) != cuerpo->size())
            throw ErrorActualizacion(kNoSeDescargo);
    }

    // 7. Unpack without a shell.
    QProcess tar;
    tar.setProgram(programaTar());
    tar.setArguments({QStringLiteral("-xf"), paquete, QStringLiteral("-C"), trabajo.path()});
    tar.start();
    if (!co_await qCoro(tar).waitForStarted(30000))
        throw ErrorActualizacion(kSistemaNoDejo);
    co_await qCoro(tar).waitForFinished(120000);
    if (tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        throw ErrorActualizacion(kNoSeAbrio);
    // Exactly one installer at the top level; anything else is not a package of ours.
    QStringList instaladores;
    // The downloaded package lies in this same folder and is listed too; the ".exe" filter leaves
    // it out. A package with Setup.EXE and a text file gives one installer; with two programs it
    // is refused.
    const auto entradas = QDir(trabajo.path()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& i : entradas)
        if (i.fileName().toLower().endsWith(QStringLiteral(".exe")))
            instaladores << i.absoluteFilePath();
    if (instaladores.size() != 1)
        throw ErrorActualizacion(kNoSeAbrio);

    // 8. Start the installer detached.
    if (!iniciarDesacoplado()(instaladores.first(), {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                     QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS")}))
        throw ErrorActualizacion(kSistemaNoDejo);

    // 9. Close and end.
    if (cerrar)
        cerrar();
    // By default this calls std::exit and does not return. A replacement that returns lets the
    // coroutine finish normally.
    terminarProceso()(0);
}
}  // namespace actualizar_nativo

#include "plataforma/arranque_nativo.h"

#include "errores.h"
#include "estado.h"
#include "plataforma/respaldo.h"
#include "plataforma/respaldo_nativo.h"
#include "pos.h"
#include "version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QCoroFuture>
#include <QtEndian>

namespace arranque_nativo {
namespace {
QString& carpetaFija() {
    static QString c;
    return c;
}
}  // namespace

void fijarCarpetaDatos(const QString& carpeta) { carpetaFija() = carpeta; }

QString carpetaDatos() {
    QString c = carpetaFija();
    if (c.isEmpty())
        c = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(c);
    return c;
}

void anotarError(const QString& falla, const QString& traza) {
    try {
        const QString ruta = QDir(carpetaDatos()).filePath(QStringLiteral("errores.txt"));
        QFileInfo info(ruta);
        const bool reemplazar = info.exists() && info.size() > 512000;
        const QDateTime ahora = QDateTime::currentDateTime();
        QString entrada = ahora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral(" · tarvo ") +
                          version::actual + QLatin1Char('\n') + falla + QLatin1Char('\n');
        QStringList lineas = traza.split(QLatin1Char('\n'));
        entrada += lineas.mid(0, 12).join(QLatin1Char('\n')) + QStringLiteral("\n\n");
        QFile f(ruta);
        if (!f.open(reemplazar ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append)))
            return;
        f.write(entrada.toUtf8());
    } catch (...) {
        // The log never reports anything and never stops the program.
    }
}

void anotarError(std::exception_ptr falla, const QString& traza) {
    try {
        anotarError(errores::textoDe(falla), traza);
    } catch (...) {
    }
}

QString& archivoIdMaquina() {
    static QString r = QStringLiteral("/etc/machine-id");
    return r;
}

QCoro::Task<QString> idMaquina() {
    // A local file read is quick; it is still capped in size so nothing odd can stall the start.
    QFile f(archivoIdMaquina());
    if (f.open(QIODevice::ReadOnly)) {
        const QString texto = QString::fromLatin1(f.read(256)).trimmed();
        static const QRegularExpression id(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F-]{8,64}")));
        if (id.match(texto).hasMatch())
            co_return texto;
    }
    co_return QHostInfo::localHostName() + QStringLiteral("|windows");
}

QString codigoMaquina(const QString& identificador) {
    const QByteArray h = QCryptographicHash::hash(identificador.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256);
    const quint64 n = qFromBigEndian<quint64>(h.constData());
    return QString::number(n % 100000000ULL).rightJustified(8, QLatin1Char('0'));
}
std::shared_ptr<RespaldosDisco> respaldosAhora() {
    static std::shared_ptr<RespaldosDisco> actual;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documentos.isEmpty())
        return nullptr;
    const QString base = QDir(carpetaDatos()).filePath(QStringLiteral("tarvo.db"));
    const QString carpeta = QDir(documentos).filePath(QStringLiteral("Respaldos de la tarvo"));
    // One store per process and place, so what it learnt (a failed copy, an unknown folio after a restore)
    // outlives a restart of the state.
    if (!actual || actual->rutaBase != base || actual->carpeta != carpeta)
        actual = std::make_shared<RespaldosDisco>(base, carpeta, 14);
    return actual;
}

QCoro::Task<std::shared_ptr<RespaldosDisco>> respaldosDeEsteEquipo() { co_return respaldosAhora(); }

namespace {
// What the worker hands back: the opened till, or the failure of the opening.
struct Apertura {
    Pos* pos = nullptr;
    std::exception_ptr falla;
};

// The opening itself (a busy file waits out its time-out, a migration can be long) runs on a worker thread, so
// the progress screen keeps drawing. The connection is used there only until it is handed back; from then on
// only this thread touches it.
QCoro::Task<std::unique_ptr<Pos>> abrirEnSegundoPlano(QString ruta) {
    auto trabajo = [ruta] {
        Apertura a;
        try {
            a.pos = Pos::abrir(ruta).release();
        } catch (...) {
            a.falla = std::current_exception();
        }
        return a;
    };
    QFuture<Apertura> futuro = QtConcurrent::run(trabajo);
    const Apertura a = co_await futuro;
    if (a.falla)
        std::rethrow_exception(a.falla);
    co_return std::unique_ptr<Pos>(a.pos);
}
}  // namespace

QCoro::Task<std::unique_ptr<EstadoApp>> crearEstado() {
    const QString carpeta = carpetaDatos();
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("tarvo.db"));
    respaldo_nativo::terminarRecuperacion(ruta);
    // Outside the guarded block: a failed opening leaves nothing open.
    auto apertura = abrirEnSegundoPlano(ruta);
    std::unique_ptr<Pos> pos = co_await apertura;
    try {
        pos->cargarDemoSiVacia();
        pos->quitarProductosDemo();
        auto leerId = idMaquina();
        const QString id = co_await leerId;
        const QString codigo = codigoMaquina(id);
        std::shared_ptr<RespaldosDisco> respaldos = respaldosAhora();
        co_return std::make_unique<EstadoApp>(std::move(pos), carpeta, codigo, respaldos.get());
    } catch (...) {
        if (pos)
            pos->cerrar();
        throw;
    }
}

}  // namespace arranque_nativo

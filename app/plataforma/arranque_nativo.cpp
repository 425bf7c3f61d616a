#include "plataforma/arranque_nativo.h"

#include "errores.h"
#include "version.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
}  // namespace arranque_nativo

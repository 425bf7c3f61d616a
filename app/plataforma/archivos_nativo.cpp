/*
 * Asks where to save a PDF or a spreadsheet, completes the extension and writes the file whole or
 * not at all; also stores product photos under a generated name. The save functions share one
 * path: preguntar shows the dialog, conExtension settles the name and escribir writes it. A dialog
 * without a choice gives "none" and writes nothing, while a failed write throws ErrorArchivo.
 */
#include "plataforma/archivos_nativo.h"

#include "plataforma/complementos.h"
#include "tiempo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace archivos_nativo {
namespace {
// Written beside the chosen name and renamed over it once whole: a failure half-way leaves an earlier file
// of that name as it was.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QSaveFile f(ruta);
    // Until commit succeeds the data sits in a temporary file, which is discarded when `f` goes
    // out of scope. A short write, as on a full disk, counts as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErrorArchivo(("No se pudo escribir " + ruta + ": " + f.errorString()).toStdString());
}

QCoro::Task<std::optional<QString>> preguntar(QString etiqueta, QString extension, QString sugerido) {
    plataforma::PeticionArchivo p;
    p.tipos = {plataforma::TipoArchivo{etiqueta, {extension}}};
    p.nombreSugerido = sugerido;
    p.textoConfirmar = QStringLiteral("Guardar");
    co_return co_await plataforma::selectorArchivos()->guardar(p);
}
}  // namespace

QString conExtension(const QString& ruta, const QString& extension, bool sinPisar) {
    const QString punto = QLatin1Char('.') + extension;
    // Such a path is returned even if the file exists: `sinPisar` guards only names completed
    // here.
    if (ruta.endsWith(punto, Qt::CaseInsensitive))
        return ruta;
    QString r = ruta + punto;
    // With boleta.pdf and "boleta (2).pdf" present, "boleta" becomes "boleta (3).pdf".
    for (int n = 2; sinPisar && QFileInfo::exists(r); ++n)
        r = ruta + QStringLiteral(" (%1)").arg(n) + punto;
    return r;
}

QCoro::Task<std::optional<QString>> guardarPdf(QByteArray bytes, QString nombreSugerido) {
    auto elegido = co_await preguntar(QStringLiteral("PDF"), QStringLiteral("pdf"), nombreSugerido);
    if (!elegido)
        co_return std::nullopt;
    // A name completed here is not the one chosen in the dialog, so an existing file under it is
    // avoided rather than replaced.
    const QString ruta = conExtension(*elegido, QStringLiteral("pdf"), true);
    escribir(ruta, bytes);
    co_return ruta;
}

QCoro::Task<std::optional<QString>> guardarYAbrirPdf(QByteArray bytes, QString nombreSugerido) {
    auto ruta = co_await guardarPdf(std::move(bytes), std::move(nombreSugerido));
    if (ruta) {
        try {
            // Waiting inside the try also catches what the opener throws after a suspension, so
            // the path is still returned.
            co_await abrirArchivo()(*ruta);
        } catch (...) {
            // The file is saved all the same.
        }
    }
    co_return ruta;
}

QCoro::Task<std::optional<QString>> guardarExcel(QByteArray bytes, QString nombreSugerido) {
    auto elegido = co_await preguntar(QStringLiteral("Excel"), QStringLiteral("xlsx"), nombreSugerido);
    if (!elegido)
        co_return std::nullopt;
    // The dialog already added the extension and asked before replacing; this only covers a dialog that
    // did not.
    const QString ruta = conExtension(*elegido, QStringLiteral("xlsx"), false);
    escribir(ruta, bytes);
    co_return ruta;
}

QCoro::Task<QString> guardarFoto(QString nombreElegido, QByteArray bytes, QString carpetaDatos) {
    const QString carpeta = QDir(carpetaDatos).filePath(QStringLiteral("fotos"));
    // Also succeeds when the folder already exists.
    if (!QDir().mkpath(carpeta))
        throw std::runtime_error("No se pudo crear la carpeta de fotos");
    const QString nombre = QFileInfo(nombreElegido).fileName();
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    // "gato.PNG" gives "png" and "foto" gives an empty text, which fails the pattern below and
    // becomes "jpg". Only the name changes; the bytes are stored as they came.
    QString ext = punto >= 0 ? nombre.mid(punto + 1).toLower() : QString();
    // Only a plain extension goes into the stored name.
    static const QRegularExpression simple(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]{1,10}")));
    if (!simple.match(ext).hasMatch())
        ext = QStringLiteral("jpg");
    // The stored name is the clock in milliseconds, so nothing of the picked name but its
    // extension remains.
    const QString ruta = QDir(carpeta).filePath(QString::number(HoraChile::ahoraMs()) + QLatin1Char('.') + ext);
    escribir(ruta, bytes);
    co_return ruta;
}

bool fotoDisponible(const QString& ruta) { return !ruta.isEmpty() && QFileInfo::exists(ruta); }

QCoro::Task<void> abrirConSistema(QString ruta) {
    // fromLocalFile builds a proper file address, so characters such as "#" in the name are not
    // read as part of the address syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    co_return;
}

std::function<QCoro::Task<void>(QString)>& abrirArchivo() {
    static std::function<QCoro::Task<void>(QString)> f = [](QString r) { return abrirConSistema(std::move(r)); };
    return f;
}
}  // namespace archivos_nativo

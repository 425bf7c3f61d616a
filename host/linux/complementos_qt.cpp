#include "complementos_qt.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <cmath>
#include <map>

namespace anfitrion {
namespace {

// Asks the printer for a page of exactly this size in points, without margins.
void pedirPagina(QPrinter& impresora, QSizeF puntos) {
    impresora.setFullPage(true);
    impresora.setPageLayout(QPageLayout(QPageSize(puntos, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                        QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
}

QStringList filtros(const QList<plataforma::TipoArchivo>& tipos) {
    QStringList r;
    for (const auto& t : tipos) {
        QStringList patrones;
        for (const auto& e : t.extensiones)
            patrones << QStringLiteral("*.") + e;
        r << QStringLiteral("%1 (%2)").arg(t.etiqueta, patrones.join(QLatin1Char(' ')));
    }
    return r;
}

// The program's window, never a passing dialog: a dialog parented to another dialog dies with it, and the task
// waiting for it would never end.
QWidget* padreDialogo() {
    QWidget* activa = QApplication::activeWindow();
    if (activa && !qobject_cast<QDialog*>(activa))
        return activa;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window && !qobject_cast<QDialog*>(w))
            return w;
    return nullptr;
}

// Qt's file list in Chilean Spanish whatever the system's language: folders called so, dates as the till shows
// them (the file model formats them with the system's locale).
class ListaArchivosChile : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& indice, int rol) const override {
        if (rol == Qt::DisplayRole) {
            if (auto* fs = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QModelIndex origen = mapToSource(indice);
                if (indice.column() == 2 && fs->isDir(origen))
                    return QStringLiteral("Carpeta");
                if (indice.column() == 3) {
                    const QDateTime fecha = fs->lastModified(origen);
                    return fecha.isValid() ? QLocale(QLocale::Spanish, QLocale::Chile).toString(fecha, QStringLiteral("dd-MM-yyyy HH:mm"))
                                           : QString();
                }
            }
        }
        return QIdentityProxyModel::data(indice, rol);
    }

    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override {
        static const char* const titulos[] = {"Nombre", "Tamaño", "Tipo", "Fecha de modificación"};
        if (orientacion == Qt::Horizontal && rol == Qt::DisplayRole && seccion >= 0 && seccion < 4)
            return QString::fromUtf8(titulos[seccion]);
        return QIdentityProxyModel::headerData(seccion, orientacion, rol);
    }
};

// The folder where the last file of each kind (its first extension) was chosen, for this run of the program.
std::map<QString, QString>& ultimasCarpetas() {
    static std::map<QString, QString> m;
    return m;
}

QString claseDe(const plataforma::PeticionArchivo& peticion) {
    if (peticion.tipos.isEmpty() || peticion.tipos.first().extensiones.isEmpty())
        return QString();
    return peticion.tipos.first().extensiones.first().toLower();
}

// Where the dialog starts: the last folder used for this kind of file while it still exists, else the user's
// Documents folder, never the program's working folder.
QString carpetaInicial(const QString& clase) {
    const auto it = ultimasCarpetas().find(clase);
    if (it != ultimasCarpetas().end() && QFileInfo(it->second).isDir())
        return it->second;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QFileInfo(documentos).isDir())
        return documentos;
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> dialogoArchivo(plataforma::PeticionArchivo peticion, bool guardar) {
    QPointer<QFileDialog> dialogo = new QFileDialog(padreDialogo());
    // Qt's own dialog everywhere: the same behaviour (default suffix, overwrite question) on every desktop.
    dialogo->setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo->setLocale(QLocale(QLocale::Spanish, QLocale::Chile));
    dialogo->setProxyModel(new ListaArchivosChile(dialogo));
    dialogo->setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    dialogo->setLabelText(QFileDialog::FileName, QStringLiteral("Nombre:"));
    dialogo->setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialogo->setWindowTitle(guardar ? QStringLiteral("Guardar como") : QStringLiteral("Abrir"));
    const QString clase = claseDe(peticion);
    dialogo->setDirectory(carpetaInicial(clase));
    dialogo->setWindowModality(Qt::ApplicationModal);
    dialogo->setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo->setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!peticion.tipos.isEmpty())
        dialogo->setNameFilters(filtros(peticion.tipos));
    if (guardar && !peticion.tipos.isEmpty() && !peticion.tipos.first().extensiones.isEmpty())
        dialogo->setDefaultSuffix(peticion.tipos.first().extensiones.first());
    if (!peticion.textoConfirmar.isEmpty())
        dialogo->setLabelText(QFileDialog::Accept, peticion.textoConfirmar);
    if (guardar && !peticion.nombreSugerido.isEmpty())
        dialogo->selectFile(peticion.nombreSugerido);
    dialogo->open();
    // Its button box puts its own caption back as it is shown.
    dialogo->setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    const int resultado = co_await qCoro(dialogo.data(), &QDialog::finished);
    if (!dialogo)
        co_return std::nullopt;
    const QStringList elegidos = dialogo->selectedFiles();
    dialogo->deleteLater();
    if (resultado != QDialog::Accepted || elegidos.isEmpty())
        co_return std::nullopt;
    ultimasCarpetas()[clase] = QFileInfo(elegidos.first()).absolutePath();
    co_return elegidos.first();
}

}  // namespace

QCoro::Task<std::optional<QString>> SelectorArchivosQt::guardar(plataforma::PeticionArchivo peticion) {
    co_return co_await dialogoArchivo(std::move(peticion), true);
}

QCoro::Task<std::optional<QString>> SelectorArchivosQt::abrir(plataforma::PeticionArchivo peticion) {
    co_return co_await dialogoArchivo(std::move(peticion), false);
}

QCoro::Task<void> ImpresionQt::imprimir(plataforma::FormatoPagina formato, QString nombreTrabajo,
                                        plataforma::ArmarPdf armar) {
    if (!std::isfinite(formato.ancho) || !std::isfinite(formato.alto) || formato.ancho <= 0 || formato.alto <= 0)
        throw plataforma::ErrorImpresion(QStringLiteral("Formato de página inválido para imprimir"));
    auto impresora = std::make_shared<QPrinter>(QPrinter::HighResolution);
    impresora->setDocName(nombreTrabajo);
    impresora->setFullPage(true);
    pedirPagina(*impresora, QSizeF(formato.ancho, formato.alto));
    QPointer<QPrintDialog> dialogo = new QPrintDialog(impresora.get(), padreDialogo());
    dialogo->setWindowModality(Qt::ApplicationModal);
    dialogo->open();
    const int resultado = co_await qCoro(dialogo.data(), &QDialog::finished);
    if (dialogo)
        dialogo->deleteLater();
    if (resultado != QDialog::Accepted)
        co_return;
    // The dialog puts the printer's usual paper back (a roll's size is seldom among its named ones): the
    // document is laid out and printed at its own size all the same.
    const QByteArray pdf = co_await armar(formato);
    imprimirPdf(*impresora, pdf);
}

void imprimirPdf(QPrinter& impresora, const QByteArray& pdf) {
    // QPdfDocument reads files synchronously; a temporary copy keeps this step free of event-loop waits.
    QTemporaryFile archivo;
    if (!archivo.open() || archivo.write(pdf) != pdf.size() || !archivo.flush())
        throw plataforma::ErrorImpresion(QStringLiteral("No se pudo preparar el documento para imprimir"));
    QPdfDocument documento;
    if (documento.load(archivo.fileName()) != QPdfDocument::Error::None || documento.pageCount() < 1)
        throw plataforma::ErrorImpresion(QStringLiteral("El documento para imprimir no es un PDF válido"));
    // Every printer page is asked for at its PDF page's own size and the page is drawn at 100 %: a receipt
    // comes out at the roll's width and its content's height, never enlarged onto a sheet.
    pedirPagina(impresora, documento.pagePointSize(0));
    QPainter pintor;
    if (!pintor.begin(&impresora))
        throw plataforma::ErrorImpresion(QStringLiteral("No se pudo iniciar la impresión"));
    // 300 dpi is plenty for receipts and reports and keeps a long roll's page image small.
    const double dpi = std::min(impresora.resolution(), 300);
    for (int i = 0; i < documento.pageCount(); ++i) {
        const QSizeF puntos = documento.pagePointSize(i);
        if (i > 0) {
            pedirPagina(impresora, puntos);
            if (!impresora.newPage()) {
                pintor.end();
                throw plataforma::ErrorImpresion(QStringLiteral("No se pudo pasar a la página siguiente al imprimir"));
            }
        }
        const QSize pixeles((puntos * dpi / 72.0).toSize().expandedTo(QSize(1, 1)));
        const QImage imagen = documento.render(i, pixeles);
        const double escala = impresora.resolution() / 72.0;
        pintor.drawImage(QRectF(QPointF(0, 0), puntos * escala), imagen);
    }
    pintor.end();
}

void registrarComplementoArchivos(plataforma::Registrador* registrador) {
    if (registrador)
        registrador->registrar(std::shared_ptr<plataforma::SelectorArchivos>(std::make_shared<SelectorArchivosQt>()));
}

void registrarComplementoImpresion(plataforma::Registrador* registrador) {
    if (registrador)
        registrador->registrar(std::shared_ptr<plataforma::Impresion>(std::make_shared<ImpresionQt>()));
}

}  // namespace anfitrion

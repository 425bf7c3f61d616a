// The host's native plug-ins: Qt's file dialog as the app sees it, and printing a PDF onto a printer.
#include "complementos_qt.h"
#include "esperar.h"

#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <QDir>
#include <QFileDialog>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test_complementos {

using namespace anfitrion;

namespace {

// The selector is a local of the coroutine frame, so it stays alive while the dialog is open and
// goes once guardar has answered. Taking the request by value gives the frame its own copy.
QCoro::Task<std::optional<QString>> guardarCon(plataforma::PeticionArchivo p) {
    SelectorArchivosQt s;
    co_return co_await s.guardar(std::move(p));
}

QCoro::Task<std::optional<QString>> abrirCon(plataforma::PeticionArchivo p) {
    SelectorArchivosQt s;
    co_return co_await s.abrir(std::move(p));
}

// Polls the top-level widgets while events keep running, which the dialog needs in order to
// appear. Hidden file dialogs are skipped. Gives null when none is visible within the limit, so
// callers check before using it.
QFileDialog* dialogoAbierto() {
    QFileDialog* d = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible())
                d = f;
        return d != nullptr;
    }, pruebas::limiteEsperaMs);
    return d;
}

// Answers the dialog once it shows: chooses `nombre` (a path) or cancels when empty.
void responder(const QString& nombre) {
    // The callback runs only once an event loop turns, so this must be called before the wait that
    // opens the dialog. The name is captured by copy because the caller's string may be a
    // temporary. A failed ASSERT leaves just the lambda, not the test.
    QTimer::singleShot(0, [nombre] {
        QFileDialog* d = dialogoAbierto();
        ASSERT_NE(d, nullptr);
        if (nombre.isEmpty()) {
            d->reject();
        } else {
            d->selectFile(nombre);
            // QFileDialog::accept is protected, so it is called by name through the meta-object;
            // the direct connection makes it run before this line returns.
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        }
    });
}

plataforma::PeticionArchivo peticionPdf() {
    return {{{QStringLiteral("PDF"), {QStringLiteral("pdf")}}}, QStringLiteral("boleta_folio_7.pdf"),
            QStringLiteral("Guardar")};
}

// Builds the input for the printing tests in memory: pages of exactly `puntos`, in points and
// without margins, each with its number as text.
QByteArray pdfDePaginas(int paginas, QSizeF puntos) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setPageSize(QPageSize(puntos, QPageSize::Point));
    w.setPageMargins(QMarginsF());
    QPainter p(&w);
    for (int i = 0; i < paginas; ++i) {
        // The writer already starts on a first page, so three pages take two newPage calls.
        if (i > 0)
            w.newPage();
        p.drawText(QPointF(100, 200), QStringLiteral("Página %1").arg(i + 1));
    }
    // Finishes the document into the buffer now. Left to the painter's destructor, that could
    // happen after the return value was made, giving a truncated PDF.
    p.end();
    return bytes;
}

// Needs the pdfinfo tool on the PATH. If it cannot start, the text is empty and the callers'
// pattern checks fail.
QString pdfinfo(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {ruta});
    p.waitForFinished(pruebas::limiteEsperaMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(SelectorArchivos, GuardarAgregaLaExtensionEnElDialogoYMuestraElTextoPedido) {
    QTemporaryDir dir;
    // The typed name has no extension; the request's only one, pdf, has to be added, so "informe"
    // comes back as "informe.pdf".
    responder(dir.filePath(QStringLiteral("informe")));
    auto r = pruebas::esperar(guardarCon(peticionPdf()));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, dir.filePath(QStringLiteral("informe.pdf")));
}

TEST(SelectorArchivos, DialogoConFiltroYBotonDeConfirmar) {
    // Inspects the dialog from inside its own event loop, then cancels it; without the reject the
    // wait below would not get its answer.
    QTimer::singleShot(0, [] {
        QFileDialog* d = dialogoAbierto();
        ASSERT_NE(d, nullptr);
        // One filter entry per kind: its label, then each extension as "*.ext" in the order
        // requested.
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Imágenes (*.jpg *.jpeg *.png *.webp)")});
        EXPECT_EQ(d->labelText(QFileDialog::Accept), QStringLiteral("Usar foto"));
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        d->reject();
    });
    const plataforma::PeticionArchivo p{
        {{QStringLiteral("Imágenes"),
          {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")}}},
        QString(),
        QStringLiteral("Usar foto")};
    EXPECT_FALSE(pruebas::esperar(abrirCon(p)).has_value());
}

TEST(SelectorArchivos, CancelarDaNadaYAbrirDaElArchivoElegido) {
    // An empty name makes the responder reject the dialog, which must come back as no value rather
    // than as an empty path.
    responder(QString());
    EXPECT_FALSE(pruebas::esperar(guardarCon(peticionPdf())).has_value());

    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("productos.xlsx"));
    QFile f(existente);
    // The file has to exist on disk: a dialog for existing files does not accept a path that is
    // missing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    responder(existente);
    auto r = pruebas::esperar(abrirCon({{{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}}, {}, QStringLiteral("Abrir")}));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, existente);
}

// The dialog starts in Documents, then where the last file of the same kind was chosen, and speaks Spanish with
// Chilean dates whatever the system's language.
TEST(SelectorArchivos, EmpiezaEnDocumentosOEnLaUltimaCarpetaDeEseTipoYHablaEspanol) {
    QTemporaryDir casa;
    const QByteArray homeAnterior = qgetenv("HOME"), configAnterior = qgetenv("XDG_CONFIG_HOME");
    // Qt works out the Documents folder from these two variables, so both point into the temporary
    // home before it is asked for. The old values are put back at the end because the environment
    // belongs to the whole process.
    qputenv("HOME", casa.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", casa.filePath(QStringLiteral(".config")).toUtf8());
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Confirms the redirection took effect before any folder is created, so the real home is not
    // touched.
    ASSERT_TRUE(documentos.startsWith(casa.path()));
    const QString ventas = QDir(documentos).filePath(QStringLiteral("ventas"));
    // Creates Documents as well, as the parent of "ventas"; both must exist for a dialog to start
    // in them.
    ASSERT_TRUE(QDir().mkpath(ventas));

    // Kinds no other test of this run has used.
    const plataforma::PeticionArchivo texto{{{QStringLiteral("Texto"), {QStringLiteral("txt")}}}, QStringLiteral("a.txt"),
                                            QStringLiteral("Guardar")};
    const plataforma::PeticionArchivo datos{{{QStringLiteral("Datos"), {QStringLiteral("dat")}}}, QStringLiteral("b.dat"),
                                            QStringLiteral("Guardar")};
    // Opens a save dialog, notes the folder it started in, then chooses `elegir` or cancels when
    // that is empty. The callback writes to the local `carpeta` by reference, which works because
    // esperar keeps this call on the stack meanwhile.
    auto carpetaAlAbrir = [](const plataforma::PeticionArchivo& p, const QString& elegir) {
        QString carpeta;
        QTimer::singleShot(0, [&carpeta, elegir] {
            QFileDialog* d = dialogoAbierto();
            ASSERT_NE(d, nullptr);
            // Read before selectFile, since selecting a full path moves the dialog to that file's
            // folder.
            carpeta = d->directory().absolutePath();
            if (elegir.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(elegir);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        pruebas::esperar(guardarCon(p));
        return carpeta;
    };
    // The order of these three calls matters: the first starts in Documents and chooses a file in
    // "ventas", the second sees that folder remembered for txt, and the third shows that dat is
    // unaffected.
    EXPECT_EQ(carpetaAlAbrir(texto, QDir(ventas).filePath(QStringLiteral("informe.txt"))), documentos);
    EXPECT_EQ(carpetaAlAbrir(texto, QString()), ventas);
    EXPECT_EQ(carpetaAlAbrir(datos, QString()), documentos);

    // Labels and the file list in Spanish.
    QTimer::singleShot(0, [ventas] {
        QFileDialog* d = dialogoAbierto();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->labelText(QFileDialog::FileName), QStringLiteral("Nombre:"));
        EXPECT_EQ(d->labelText(QFileDialog::Reject), QStringLiteral("Cancelar"));
        QAbstractItemModel* lista = d->proxyModel();
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Fecha de modificación"));
        auto* fs = qobject_cast<QFileSystemModel*>(d->proxyModel()->sourceModel());
        ASSERT_NE(fs, nullptr);
        // The model reads the folder in the background.
        static const QRegularExpression chilena(QStringLiteral("^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}$"));
        // Declared outside the polling lambda so that a failure message shows the last values
        // read.
        QString tipo, fecha;
        EXPECT_TRUE(pruebas::esperarQue([&] {
            // The index is looked up again on each poll because rows may appear or move while the
            // folder loads. Columns 2 and 3 of the file system model are the type and the
            // modification date.
            const QModelIndex carpeta = d->proxyModel()->mapFromSource(fs->index(ventas));
            tipo = carpeta.siblingAtColumn(2).data().toString();
            fecha = carpeta.siblingAtColumn(3).data().toString();
            return tipo == QStringLiteral("Carpeta") && chilena.match(fecha).hasMatch();
        })) << tipo.toStdString() << " / " << fecha.toStdString();
        d->reject();
    });
    // The dat kind still opens in Documents, so "ventas" is one of the rows listed.
    pruebas::esperar(guardarCon(datos));
    qputenv("HOME", homeAnterior);
    qputenv("XDG_CONFIG_HOME", configAnterior);
}

TEST(Impresion, CadaPaginaDelPdfVaAUnaPaginaDeLaImpresora) {
    QTemporaryDir dir;
    const QString salida = dir.filePath(QStringLiteral("impreso.pdf"));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(salida);
    impresora.setFullPage(true);
    const QSizeF rollo(226.77, 400);  // 80 mm wide
    // ExactMatch keeps Qt from swapping the roll for a standard paper size that is merely close.
    impresora.setPageLayout(QPageLayout(QPageSize(rollo, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                        QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    imprimirPdf(impresora, pdfDePaginas(3, rollo));

    const QString info = pdfinfo(salida);
    // The word boundary keeps a count such as 30 from passing as 3.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info.toStdString();
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // One point, about 0.35 mm, leaves room for rounding in the printer and in pdfinfo's output.
    EXPECT_NEAR(m.captured(1).toDouble(), rollo.width(), 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), rollo.height(), 1.0);
}

// Whatever paper the print dialog left on the printer, a receipt comes out at its own size: the roll's width and
// its content's height, at 100 %.
TEST(Impresion, LaBoletaSaleConSuPropioTamanoSobreCualquierPapel) {
    const QSizeF rollo(226.77, 512.4);  // 80 mm wide, as tall as its content
    // These papers are all far wider than the roll: Letter is 612 points, so keeping it would miss
    // the expected 226.77 by about 385.
    for (QPageSize::PageSizeId papel : {QPageSize::Letter, QPageSize::A4, QPageSize::Legal}) {
        QTemporaryDir dir;
        const QString salida = dir.filePath(QStringLiteral("boleta.pdf"));
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(salida);
        impresora.setPageSize(QPageSize(papel));
        imprimirPdf(impresora, pdfDePaginas(1, rollo));

        const QString info = pdfinfo(salida);
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), rollo.width(), 1.0) << papel;
        EXPECT_NEAR(m.captured(2).toDouble(), rollo.height(), 1.0) << papel;
        // At 100 %: the page image is drawn at the resolution it was rendered at (300 dpi), not stretched.
        QProcess imagenes;
        imagenes.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), salida});
        imagenes.waitForFinished(pruebas::limiteEsperaMs);
        const QString lista = QString::fromUtf8(imagenes.readAllStandardOutput());
        // Finds the image row for page 1 and skips its size, colour, encoding and object columns;
        // the two captures are the horizontal and vertical ppi.
        const auto ppi = QRegularExpression(QStringLiteral("\\n\\s*1\\s+\\d+\\s+image\\s+\\d+\\s+\\d+\\s+\\S+\\s+\\d+\\s+"
                                                           "\\d+\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\d+\\s+(\\d+)\\s+(\\d+)"))
                             .match(lista);
        ASSERT_TRUE(ppi.hasMatch()) << lista.toStdString();
        // Stretching the roll to Letter's width would bring this down to about 300 × 226.77 / 612
        // = 111.
        EXPECT_NEAR(ppi.captured(1).toDouble(), 300, 3) << lista.toStdString();
    }
}

TEST(Impresion, BytesQueNoSonPdfSeRechazanSinImprimir) {
    QTemporaryDir dir;
    const QString salida = dir.filePath(QStringLiteral("nada.pdf"));
    QPrinter impresora;
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(salida);
    EXPECT_THROW(imprimirPdf(impresora, QByteArray("no es un pdf")), plataforma::ErrorImpresion);
    // A PDF printer creates its output file when painting begins, so its absence shows the bytes
    // were rejected before that.
    EXPECT_FALSE(QFile::exists(salida));
}

}  // namespace test_complementos

/*
 * Checks saving PDFs, spreadsheets and photos to real files in a temporary folder. A selector
 * registered before each test answers in place of the file dialog: the test sets the path it will
 * give, or none for a cancel, runs the save to its end, then looks at the files and at the request
 * the selector kept. The tests for a failed write and for opening a file change process-wide state
 * and put it back.
 */
#include "apoyo_reloj_app.h"
#include "esperar.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/complementos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace test_archivos {

namespace {
// A file dialog that answers with a fixed path (or cancels) and records what it was asked.
class SelectorFijo : public plataforma::SelectorArchivos {
public:
    std::optional<QString> respuesta;
    plataforma::PeticionArchivo ultima;
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo p) override {
        ultima = p;
        co_return respuesta;
    }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo p) override {
        ultima = p;
        co_return respuesta;
    }
};

QByteArray leer(const QString& r) {
    QFile f(r);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
}  // namespace

class Archivos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Shared with the registry, so a test can change the answer after registering and read the
    // last request.
    std::shared_ptr<SelectorFijo> selector = std::make_shared<SelectorFijo>();
    void SetUp() override { plataforma::registrarSelectorArchivos(selector); }
    QString en(const QString& n) { return dir.filePath(n); }
};

TEST_F(Archivos, PdfSinExtensionNoPisaLosExistentes) {
    // The temporary QFile closes at once and leaves an empty file that takes the name.
    QFile(en("informe.pdf")).open(QIODevice::WriteOnly);
    QFile(en("informe (2).pdf")).open(QIODevice::WriteOnly);
    selector->respuesta = en("informe");
    auto r = pruebas::esperar(archivos_nativo::guardarPdf("%PDF-1", "boleta_folio_1.pdf"));
    // informe.pdf and informe (2).pdf are taken, so adding the extension leads on to the first
    // free number, 3.
    EXPECT_EQ(r, en("informe (3).pdf"));
    EXPECT_EQ(leer(*r), "%PDF-1");
    EXPECT_EQ(selector->ultima.nombreSugerido, "boleta_folio_1.pdf");
    EXPECT_EQ(selector->ultima.textoConfirmar, "Guardar");
    ASSERT_EQ(selector->ultima.tipos.size(), 1);
    EXPECT_EQ(selector->ultima.tipos[0].etiqueta, "PDF");

    // With its own extension (any case) the chosen file is replaced.
    selector->respuesta = en("informe.PDF");
    EXPECT_EQ(pruebas::esperar(archivos_nativo::guardarPdf("nuevo", "x")), en("informe.PDF"));
}

TEST_F(Archivos, ExcelYCancelar) {
    QFile viejo(en("ventas.xlsx"));
    viejo.open(QIODevice::WriteOnly);
    viejo.write("viejo");
    viejo.close();
    selector->respuesta = en("ventas");
    // Unlike a PDF, a spreadsheet chosen without its extension replaces the existing file of that
    // name instead of taking a number.
    EXPECT_EQ(pruebas::esperar(archivos_nativo::guardarExcel("nuevo", "ventas_2025-01-05.xlsx")), en("ventas.xlsx"));
    EXPECT_EQ(leer(en("ventas.xlsx")), "nuevo");
    EXPECT_EQ(selector->ultima.tipos[0].extensiones, QStringList{"xlsx"});

    selector->respuesta.reset();
    EXPECT_FALSE(pruebas::esperar(archivos_nativo::guardarExcel("x", "y")));
    EXPECT_FALSE(pruebas::esperar(archivos_nativo::guardarPdf("x", "y")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(Archivos, UnaEscrituraQueFallaAMitadDejaElArchivoAnterior) {
    QFile viejo(en("ventas.xlsx"));
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("la exportación de ayer");
    viejo.close();
    selector->respuesta = en("ventas.xlsx");
    // The system lets no file of this process grow beyond 4 KiB: the write stops half-way, as on a full disk.
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default; ignored, the write
    // returns an error instead.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tope = antes;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    tope.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tope), 0);
    bool fallo = false;
    try {
        pruebas::esperar(archivos_nativo::guardarExcel(QByteArray(100000, 'x'), "ventas.xlsx"));
    } catch (const archivos_nativo::ErrorArchivo&) {
        fallo = true;
    }
    // Put back before the checks, since the limit would also hit whatever else this process writes
    // to files.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
    EXPECT_TRUE(fallo);
    EXPECT_EQ(leer(en("ventas.xlsx")), "la exportación de ayer");
    // No partly written file stays beside the old one either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ventas.xlsx"});
}

TEST_F(Archivos, GuardarYAbrirAbreElArchivoYToleraQueNoAbra) {
    QStringList abiertos;
    auto anterior = archivos_nativo::abrirArchivo();
    archivos_nativo::abrirArchivo() = [&](QString r) -> QCoro::Task<void> {
        abiertos << r;
        // The co_return after this line is not reached, but it makes the lambda a coroutine, so
        // the error comes out of the task and not out of the call.
        throw std::runtime_error("sin programa");
        co_return;
    };
    selector->respuesta = en("boleta");
    auto r = pruebas::esperar(archivos_nativo::guardarYAbrirPdf("%PDF", "b.pdf"));
    EXPECT_EQ(r, en("boleta.pdf"));
    EXPECT_EQ(abiertos, QStringList{en("boleta.pdf")});
    archivos_nativo::abrirArchivo() = anterior;
}

TEST_F(Archivos, FotosConNombreDeInstante) {
    // The clock is fixed because the file name is the instant in milliseconds. The extension is
    // kept in small letters, .JPEG as .jpeg, and a name without one gets .jpg.
    RelojFijoApp reloj(1736085789123);
    auto a = pruebas::esperar(archivos_nativo::guardarFoto("/x/Foto.JPEG", "img", dir.path()));
    EXPECT_EQ(a, QDir(dir.filePath("fotos")).filePath("1736085789123.jpeg"));
    EXPECT_TRUE(archivos_nativo::fotoDisponible(a));
    auto b = pruebas::esperar(archivos_nativo::guardarFoto("foto", "img", dir.path()));
    EXPECT_TRUE(b.endsWith("/1736085789123.jpg"));
    EXPECT_FALSE(archivos_nativo::fotoDisponible(dir.filePath("no.jpg")));
}

}  // namespace test_archivos

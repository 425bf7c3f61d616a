// Receipt buttons on a real till: what the print service and the save dialog get, the notice over the window
// and the messages after each outcome.
#include "esperar.h"
#include "apoyo_shell.h"
#include "db/base_local.h"
#include "errores.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/ventas.h"
#include "pantallas/marco/marco.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/complementos.h"
#include "pos.h"
#include "widgets/boleta.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace test_boleta {

using namespace prueba_shell;
using prueba_widgets::esperarQue;
using prueba_widgets::Mensajes;
using prueba_widgets::ventanaSinCambios;

namespace {
// Stands in for the print service and plays the part of its dialog: it keeps the format and job
// name it was handed, then asks armar for one PDF per entry in formatosPedidos. That list must be
// filled before the click; left empty, the job finishes with no documents.
class ImpresionFalsa : public plataforma::Impresion {
public:
    plataforma::FormatoPagina formato;
    QString trabajo;
    QList<QByteArray> documentos;
    QList<plataforma::FormatoPagina> formatosPedidos;  // what the dialog asks the document for
    bool fallar = false;
    // Set after the last document is built, so it is what the tests wait on. It stays true until a
    // test resets it.
    bool termino = false;
    QCoro::Task<void> imprimir(plataforma::FormatoPagina f, QString nombre, plataforma::ArmarPdf armar) override {
        formato = f;
        trabajo = nombre;
        // The format and job name are already recorded here, but termino stays false, so a failed
        // print has to be awaited through its message.
        if (fallar)
            throw std::runtime_error("impresora apagada");
        for (const plataforma::FormatoPagina& p : formatosPedidos) {
            QCoro::Task<QByteArray> t = armar(p);
            documentos << co_await t;
        }
        termino = true;
    }
};

// Answers the save dialog with respuesta; left empty, it means the user cancelled. Each question
// also notes the name suggested and which dialogs were open over ventana at that moment.
class SelectorFalso : public plataforma::SelectorArchivos {
public:
    std::optional<QString> respuesta;
    QString sugerido;
    QStringList dialogosAlPreguntar;
    QPointer<QWidget> ventana;
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo p) override {
        sugerido = p.nombreSugerido;
        // The titles are taken before answering, which proves the notice was up during the
        // question and not merely before or after it.
        for (Dialogo* d : Dialogo::abiertos(ventana))
            dialogosAlPreguntar << d->titulo();
        co_return respuesta;
    }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo) override { co_return std::nullopt; }
};

// Extracts the text with the external pdftotext program, which must be installed; the "-" sends
// its result to standard output. If it cannot run, the text comes back empty, so a check that
// something is absent needs a check beside it that something is present.
QString textoPdf(const QByteArray& pdf) {
    QTemporaryDir d;
    QFile f(d.filePath("b.pdf"));
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    // Closing flushes the bytes to disk before the other process opens the file by name.
    f.close();
    QProcess p;
    p.start("pdftotext", {"-layout", f.fileName(), "-"});
    p.waitForFinished(pruebas::limiteEsperaMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A till with an admin logged in, an open shift and one confirmed cash sale, plus the receipt
// buttons for it. Members are destroyed in reverse order, so the window goes before the folder c.
struct ConVenta {
    Carpeta c;
    Ventana v{{1366, 768}};
    std::shared_ptr<ImpresionFalsa> impresion = std::make_shared<ImpresionFalsa>();
    std::shared_ptr<SelectorFalso> selector = std::make_shared<SelectorFalso>();
    QStringList abiertos;
    Venta venta;
    BotonesBoleta* botones = nullptr;
    ConVenta(int lineas = 1) {
        EXPECT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, true, "Ferretería Los Aromos");
        Usuario admin;
        // With several active admins the last one listed is used, for the login, the shift and the
        // sale alike.
        for (const Usuario& u : e.pos().usuarios().activos())
            if (u.esAdmin())
                admin = u;
        e.entrar(admin);
        e.pos().turnos().abrir(0, admin);
        Carrito carro;
        const QList<Producto> ps = e.pos().productos().buscar(lineas);
        for (const Producto& p : ps)
            carro.agregar(p);
        venta = e.pos().ventas().confirmar(carro, MedioPago::efectivo, 10000000, false, admin);
        // The fixture keeps its own shared pointers to both fakes, so a test can change their
        // answers after registration and read what they recorded.
        plataforma::registrarImpresion(impresion);
        plataforma::registrarSelectorArchivos(selector);
        selector->ventana = v.w.get();
        // Replaces the global hook that opens a saved file, so no outside program starts and the
        // path is kept in abiertos. The lambda has no coroutine body of its own, so it borrows an
        // already finished task from listo().
        archivos_nativo::abrirArchivo() = [this](QString ruta) -> QCoro::Task<void> {
            abiertos << ruta;
            return listo();
        };
        botones = new BotonesBoleta(e, venta, false, v.w.get());
        botones->setGeometry(10, 10, 500, 60);
        botones->show();
    }
    // The hook captured this fixture; left in place, a later test would call into a destroyed
    // object.
    ~ConVenta() { archivos_nativo::abrirArchivo() = archivos_nativo::abrirConSistema; }
    static QCoro::Task<void> listo() { co_return; }
    // The window is looked up on each call instead of being stored once.
    Mensajes mensajes{[this] { return v.w.get(); }};
    QString mensaje() { return mensajes.texto(); }
    bool avisoAbierto() {
        for (Dialogo* d : Dialogo::abiertos(v.w.get()))
            if (qobject_cast<AvisoGuardar*>(d))
                return true;
        return false;
    }
};
}  // namespace

TEST(Boleta, ImprimirEnRolloConElNombreDelTrabajoYLaAlturaDelContenido) {
    ConVenta t(1);
    const double ancho = PapelBoleta(PapelBoleta::rollo80).formato().ancho;
    // Two requests of equal width and different height, as a dialog makes when the user changes
    // the paper.
    t.impresion->formatosPedidos = {{ancho, 600}, {ancho, 300}};
    t.botones->imprimir()->click();
    ASSERT_TRUE(esperarQue([&] { return t.impresion->termino; }));
    EXPECT_EQ(t.impresion->trabajo, QStringLiteral("Boleta folio %1").arg(*t.venta.folio));
    EXPECT_DOUBLE_EQ(t.impresion->formato.ancho, ancho);
    const ResultadoBoleta medida =
        boleta_pdf::armarBoleta(t.venta, std::nullopt, QString(), PapelBoleta::rollo80, "Ferretería Los Aromos");
    // The page is as tall as the content, but at least one unit taller than wide. With a width of
    // 200, content of 150 would give 201 and content of 500 would give 500.
    EXPECT_DOUBLE_EQ(t.impresion->formato.alto, std::max(medida.alto, ancho + 1));
    // Every request of the dialog builds the receipt again for that page height.
    ASSERT_EQ(t.impresion->documentos.size(), 2);
    for (const QByteArray& d : t.impresion->documentos)
        EXPECT_TRUE(d.startsWith("%PDF"));
    EXPECT_TRUE(textoPdf(t.impresion->documentos[0]).contains(QStringLiteral("FERRETERÍA LOS AROMOS")));
    // A print that works says nothing.
    EXPECT_TRUE(t.mensaje().isEmpty());
}

TEST(Boleta, CartaYSinFolioYAjustesLeidosEnCadaPresion) {
    ConVenta t(2);
    BaseLocal& base = t.v.estado().pos().base();
    // The buttons were built before these settings were saved, so the second half can only pass if
    // they are read at each press. The paper is stored by its codigo().
    base.guardarConfig("papel_boleta", PapelBoleta(PapelBoleta::carta).codigo());
    base.guardarConfig("datos_boleta", "RUT 76.543.210-3 Calle Larga 12");
    const diseno_pdf::FormatoPagina carta = PapelBoleta(PapelBoleta::carta).formato();
    t.impresion->formatosPedidos = {{carta.ancho, carta.alto}};
    // A sale the till no longer has, without folio: the copy given is printed.
    Venta suelta = t.venta;
    suelta.id = "no-existe";
    suelta.folio.reset();
    // Called directly because the button holds the fixture's own sale. The task is launched
    // without being awaited, hence the wait on termino.
    errores::lanzar(boleta::imprimirBoleta(t.v.w.get(), &t.v.estado(), suelta));
    ASSERT_TRUE(esperarQue([&] { return t.impresion->termino; }));
    // Without a folio the job name keeps its trailing space and nothing after it.
    EXPECT_EQ(t.impresion->trabajo, "Boleta folio ");
    EXPECT_DOUBLE_EQ(t.impresion->formato.ancho, carta.ancho);
    EXPECT_DOUBLE_EQ(t.impresion->formato.alto, carta.alto);
    EXPECT_TRUE(textoPdf(t.impresion->documentos[0]).contains("76.543.210-3"));
    // New settings, same button: the receipt follows them.
    base.guardarConfig("datos_boleta", "RUT 11.111.111-1");
    base.guardarConfig("papel_boleta", PapelBoleta(PapelBoleta::rollo58).codigo());
    // Without this reset the wait below would succeed at once on the first print's flag, and
    // documentos[0] would still be the old receipt.
    t.impresion->termino = false;
    t.impresion->documentos.clear();
    t.impresion->formatosPedidos = {{PapelBoleta(PapelBoleta::rollo58).formato().ancho, 2000}};
    t.botones->imprimir()->click();
    ASSERT_TRUE(esperarQue([&] { return t.impresion->termino; }));
    EXPECT_DOUBLE_EQ(t.impresion->formato.ancho, PapelBoleta(PapelBoleta::rollo58).formato().ancho);
    const QString texto = textoPdf(t.impresion->documentos[0]);
    EXPECT_TRUE(texto.contains("11.111.111-1"));
    EXPECT_FALSE(texto.contains("76.543.210-3"));
}

TEST(Boleta, ImpresoraQueFallaDaElMensajeYNadaSubeALaPantalla) {
    ConVenta t;
    t.impresion->fallar = true;
    t.botones->imprimir()->click();
    // termino never becomes true on this path, so the message is the signal to wait for. The text
    // shown is the fixed one, not the exception's "impresora apagada".
    ASSERT_TRUE(t.mensajes.esperarAlguno());
    EXPECT_EQ(t.mensaje(), boleta::kErrorImprimir);
    EXPECT_TRUE(t.mensajes.esError());
}

TEST(Boleta, GuardarPdfConAvisoMientrasSePregunta) {
    struct Caso {
        const char* nombre;
        int respuesta;  // 0 cancel, 1 a free path, 2 a path that cannot be written
        // For "guarda" this is only the beginning, and the path is appended when comparing; for
        // the failure it is the whole text.
        QString mensaje;
        bool error;
    };
    const Caso casos[] = {
        {"cancela", 0, QString(), false},
        {"guarda", 1, "Boleta lista. Quedó guardada en: ", false},
        {"noSePuedeEscribir", 2, boleta::kErrorArchivo, true},
    };
    for (const Caso& c : casos) {
        // A new till per case, so the messages, the suggested name and the opened files start
        // empty.
        ConVenta t;
        QTemporaryDir dir;
        const QString ruta = dir.filePath("mi_boleta.pdf");
        if (c.respuesta == 1)
            t.selector->respuesta = ruta;
        if (c.respuesta == 2) {
            QDir().mkpath(ruta);  // a folder where the file should go: the write fails
            t.selector->respuesta = ruta;
        }
        t.botones->pdf()->click();
        // Checked right after the click, before any waiting: the notice opens within the click
        // itself.
        EXPECT_TRUE(t.avisoAbierto()) << c.nombre;
        ASSERT_TRUE(esperarQue([&] { return !t.selector->sugerido.isEmpty(); })) << c.nombre;
        // The notice must close in all three outcomes, cancelling and failing included.
        ASSERT_TRUE(esperarQue([&] { return !t.avisoAbierto(); })) << c.nombre;
        EXPECT_EQ(t.selector->sugerido, QStringLiteral("boleta_folio_%1.pdf").arg(*t.venta.folio));
        EXPECT_EQ(t.selector->dialogosAlPreguntar, QStringList({"¿Dónde guardo la boleta?"})) << c.nombre;
        if (c.respuesta == 1) {
            ASSERT_TRUE(t.mensajes.esperarAlguno());
            EXPECT_EQ(t.mensaje(), c.mensaje + ruta);
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().startsWith("%PDF"));
            // The saved file is opened exactly once, with the path that the message names.
            EXPECT_EQ(t.abiertos, QStringList({ruta}));
        } else if (c.error) {
            ASSERT_TRUE(t.mensajes.esperarAlguno());
            EXPECT_EQ(t.mensaje(), c.mensaje);
            EXPECT_TRUE(t.mensajes.esError());
        } else {
            // An absent message cannot be waited for, so the window is first given time to settle.
            ventanaSinCambios(200);
            EXPECT_TRUE(t.mensaje().isEmpty());
        }
    }
}

TEST(Boleta, ElAvisoNoSeCierraConEscapeNiClicAfuera) {
    Carpeta c;
    QWidget w;
    w.resize(800, 600);
    w.show();
    auto* aviso = new AvisoGuardar(&w);
    aviso->open();
    QTest::keyClick(aviso, Qt::Key_Escape);
    QTest::mouseClick(aviso, Qt::LeftButton, {}, QPoint(3, 3));
    // Lets a close that was merely queued take effect before the dialogs are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialogo::abiertos(&w).size(), 1);
    EXPECT_EQ(aviso->titulo(), "¿Dónde guardo la boleta?");
    // With Escape and outside clicks ignored, closing from code is what ends the notice.
    aviso->cerrar(0);
}

}  // namespace test_boleta

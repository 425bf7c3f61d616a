// The host's pure pieces (instance name, argument conversion, DPI rectangle) and its window, in process.
#include "instancia.h"
#include "esperar.h"
#include "rutas.h"
#include "plataforma_linux.h"
#include "ventana_motor.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test_anfitrion {

using namespace anfitrion;

namespace {
// QString holds UTF-16 units of the same width as char16_t. The result is a copy, so it may
// outlive the QString.
std::u16string u16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }
}  // namespace

// The empty text leaves the hash at its starting value, 0xcbf29ce484222325, which is
// 14695981039346656037 in decimal: the number the empty path has in the instance name below.
TEST(Fnv1a, VectoresPublicados) {
    const struct {
        const char* texto;
        std::uint64_t hash;
    } casos[] = {{"", 0xcbf29ce484222325ull}, {"a", 0xaf63dc4c8601ec8cull}, {"foobar", 0x85944171f73967e8ull}};
    for (const auto& c : casos)
        EXPECT_EQ(fnv1a64(reinterpret_cast<const unsigned char*>(c.texto), std::strlen(c.texto)), c.hash) << c.texto;
}

TEST(NombreInstancia, MismaRutaConOtrasMayusculasDaElMismoNombre) {
    // Reference values: FNV-1a over the UTF-16LE bytes, computed independently.
    const struct {
        QString ruta;
        std::string nombre;
    } casos[] = {
        {QStringLiteral("C:\\Program Files\\Tarvo\\tarvo.exe"), "Local\\TarvoPOS_13025022502142245679"},
        {QStringLiteral("c:\\program files\\tarvo\\TARVO.EXE"), "Local\\TarvoPOS_13025022502142245679"},
        {QStringLiteral("C:\\Tiendas\\ÑUÑOA\\tarvo.exe"), "Local\\TarvoPOS_4957603799487991043"},
        {QString(), "Local\\TarvoPOS_14695981039346656037"},
    };
    // The case folding is done here, before the call, and by Qt, so it covers letters such as Ñ as
    // well. The first two rows therefore hash the same text and must share one name.
    for (const auto& c : casos)
        EXPECT_EQ(MutexName(u16(c.ruta.toLower())), c.nombre) << c.ruta.toStdString();
    // A single extra character in the folder is enough for another name, so separate installations
    // do not block each other.
    EXPECT_NE(MutexName(u"c:\\program files\\tarvo\\tarvo.exe"), MutexName(u"c:\\program files\\tarvo2\\tarvo.exe"));
}

TEST(Argumentos, WideToUtf8) {
    EXPECT_EQ(WideToUtf8(nullptr), "");
    // One unpaired surrogate empties the whole result: the "a" before a lone high one is not kept.
    // For the valid pair, 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600. The literals are split
    // after "\xB1" because the "a" that follows would be read as another hexadecimal digit.
    const struct {
        std::u16string entrada;
        std::string salida;
    } casos[] = {
        {u"", ""},
        {u"uno", "uno"},
        {u"ñandú", "\xC3\xB1" "and\xC3\xBA"},
        {u"€", "\xE2\x82\xAC"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},  // a pair: U+1F600
        {u"a\xD83D", ""},                        // lone high surrogate at the end
        {u"\xD83D" u"z", ""},                        // high surrogate followed by no low one
        {u"\xDE00" u"\xD83D", ""},                   // reversed pair
        {u"x\xDC00" u"y", ""},                       // lone low surrogate
    };
    for (const auto& c : casos)
        EXPECT_EQ(WideToUtf8(c.entrada.c_str()), c.salida);

    // Only the first 32767 units are taken; a pair cut by that limit is refused as a whole.
    std::u16string largo(40000, u'a');
    EXPECT_EQ(WideToUtf8(largo.c_str()), std::string(32767, 'a'));
    // With 32766 letters in front, the high surrogate is unit 32767, the last one taken, and its
    // partner falls outside the limit. The result is empty, not the letters alone.
    std::u16string cortado(32766, u'a');
    cortado += u"\xD83D\xDE00";
    EXPECT_EQ(WideToUtf8(cortado.c_str()), "");
}

// Nine arguments after the program must give nine entries. The five malformed ones become "" where
// they stand, just like the argument that was empty from the start, so "fin" is still the last.
TEST(Argumentos, LineaDeComandosSinElProgramaYConLoInvalidoVacio) {
    const char* argv[] = {"/opt/tarvo/tarvo",
                          "uno",
                          "\xC3\xB1" "and\xC3\xBA \xF0\x9F\x98\x80",
                          "",
                          "\xFF\xFE",          // not UTF-8
                          "\xED\xA0\x80",      // an encoded surrogate
                          "\xC0\xAF",          // overlong
                          "\xE2\x82",          // cut short
                          "\xF4\x90\x80\x80",  // above U+10FFFF
                          "fin"};
    const std::vector<std::string> esperado = {
        "uno", "\xC3\xB1" "and\xC3\xBA \xF0\x9F\x98\x80", "", "", "", "", "", "", "fin"};
    EXPECT_EQ(CommandLineArgumentsUtf8(std::size(argv), argv), esperado);
    // With the program's path alone there is nothing to convert.
    EXPECT_TRUE(CommandLineArgumentsUtf8(1, argv).empty());
}

TEST(Ventana, RectanguloPorDpi) {
    const struct {
        unsigned dpi;
        Rectangulo r;
    } casos[] = {
        {96, {10, 10, 1366, 800}},
        {120, {12, 12, 1707, 1000}},
        {144, {15, 15, 2049, 1200}},
        {192, {20, 20, 2732, 1600}},
        {72, {7, 7, 1024, 600}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RectanguloEscalado(kOrigenX, kOrigenY, kAncho, kAlto, c.dpi), c.r) << c.dpi;
}

TEST(Ventana, ElProyectoEstaJuntoAlProgramaNoEnLaCarpetaDeTrabajo) {
    const auto p = ProyectoEn("/opt/tarvo");
    EXPECT_EQ(p.bibliotecaApp, std::filesystem::path("/opt/tarvo/data/app.so"));
    EXPECT_EQ(p.puntoEntrada, "tarvo_app_iniciar");
    // This test runs from the build tree; the folder is the executable's own.
    EXPECT_EQ(carpetaPrograma(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

namespace {
// Looks at every top-level widget of the process, so a stray window or dialog counts as well as
// the host's own.
bool hayVentanaVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}
}  // namespace

TEST(Ventana, SinBibliotecaNoAbreNiMuestraNada) {
    QTemporaryDir vacia;
    EngineWindow ventana(ProyectoEn(vacia.path().toStdString()));
    EXPECT_FALSE(ventana.Open(QStringLiteral("Tarvo POS"), QPoint(10, 10), QSize(1366, 800)));
    // Lets pending events run first, so that a showing queued by mistake would be seen by the next
    // check.
    QApplication::processEvents();
    EXPECT_FALSE(hayVentanaVisible());
    // The controller survives the failed opening, so it can be asked for its view; a null
    // controller would crash here.
    EXPECT_EQ(ventana.viewController()->vista(), nullptr);
}

TEST(Ventana, AbreOcultaConLaVistaYSeMuestraMaximizadaTrasElPrimerCuadro) {
    // The stand-in library lives in <folder>/data/app.so.
    const QString carpeta = QFileInfo(QFileInfo(pruebas::enBinarios(APP_PRUEBA)).absolutePath()).absolutePath();
    auto proyecto = ProyectoEn(carpeta.toStdString());
    EngineWindow ventana(proyecto);
    ASSERT_TRUE(ventana.Open(QStringLiteral("Tarvo POS"), QPoint(10, 10), QSize(1366, 800)));
    // Opening returns while the showing is still pending; the window appears once the wait below
    // lets the event loop run.
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(ventana.geometry(), QRect(10, 10, 1366, 800));
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Tarvo POS"));
    QWidget* vista = ventana.viewController()->vista();
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->parentWidget(), &ventana);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isVisible(); }, pruebas::limiteEsperaMs));
    EXPECT_TRUE(ventana.isMaximized());
    EXPECT_TRUE(vista->isVisible());
    // The layout may fit the view to the maximised window a few events later, so the sizes are
    // waited for instead of compared at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vista->geometry() == ventana.ClientArea(); }, pruebas::limiteEsperaMs));

    // Closing tears the engine down with the view.
    QPointer<QWidget> vigilada(vista);
    // Closing destroys the view before it returns, which the guarded pointer shows without any
    // event loop. The quit flag was never set on this window, so the test application is not told
    // to exit.
    ventana.close();
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_FALSE(ventana.isVisible());
}

}  // namespace test_anfitrion

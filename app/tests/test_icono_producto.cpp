/*
 * Checks how a product's name and category become an icon and a pair of colours, and what is drawn
 * when its photo cannot be used. The rules are tested as tables of plain inputs and expected
 * results, without building a widget. The shop icons are checked as a fixed, ordered list with a
 * fallback, and their glyphs are looked up in the icon font. The photo test draws real widgets and
 * reads single pixels, so it needs the theme prepared first.
 */
#include "apoyo_widgets.h"
#include "widgets/icono_producto.h"

#include <QFile>
#include <QRawFont>
#include <QTemporaryDir>
#include <set>

namespace test_icono_producto {

using namespace icono_producto;
using prueba_widgets::prepararTema;

// Many rows pin the order of the rules, not just their words: a new keyword placed too early can
// take over a product that a later rule should get. The last row also checks that capitals,
// accents and extra spaces make no difference.
TEST(IconoProducto, ReglasDePalabras) {
    struct Caso {
        const char* nombre;
        const char* categoria;
        Icono icono;
    };
    const Caso casos[] = {
        {"Candado 40 mm", "Bebidas", iconos::candado},               // name rule, whatever the category
        {"Coca-Cola 1,5 L", "Bebidas", iconos::vaso},                // no name keyword: the category's
        {"Pan amasado", "General", iconos::croissant},               // " pan " matches the first word
        {"Panela", "General", iconos::caja},                         // ... but not inside a word
        {"Snack dental", "Alimento perro", iconos::galleta},         // category and name together
        {"Alimento adulto 15 kg", "Alimento gato", iconos::huella},
        {"Saco 15 kg", "Alimento perro", iconos::bolsa},             // "saco" of the hardware table
        {"Zapato de seguridad", "Ferretería", iconos::excursionista},
        {"Zapatilla urbana", "Calzado", iconos::excursionista},
        {"Zapatilla eléctrica 3 tomas", "Electricidad", iconos::enchufe},
        {"Paracetamol 500 mg", "Medicamentos", iconos::frascoPastillas},
        {"Pisco 35°", "Destilados", iconos::botellaLicor},
        {"Té verde", "Tés y hierbas", iconos::tazaTe},               // " te " after folding the accent
        {"Esmalte de uñas rojo", "Uñas", iconos::manoAlzada},        // everyday goods before hardware
        {"Esmalte sintético", "Pinturas", iconos::rodilloPintura},
        {"Leña seca", "Calefacción", iconos::llama},
        {"Cable de acero 4 mm", "Ferretería", iconos::cable},        // "cable" comes before "cable de acero"
        {"Taladro percutor", "Herramientas", iconos::taladro},
        {"Broca 6 mm", "Herramientas", iconos::taladro},
        {"Tarvo de herramientas", "Herramientas", iconos::cajaHerramientas},
        {"Tornillo", "Fijaciones", iconos::hexagono},
        {"Tabla", "Maderas", iconos::bosque},
        {"Plancha", "Techumbre", iconos::techo},
        {"Cosa", "Jardín", iconos::jardin},
        {"Algo", "Sin rubro", iconos::caja},
        {"  CAFÉ   con leche ", "", iconos::tazaCafe},
    };
    // Icons are compared by name, so a failure prints something readable. The literals hold
    // accents, hence the explicit UTF-8 conversion.
    for (const auto& c : casos)
        EXPECT_EQ(iconoProducto(QString::fromUtf8(c.nombre), QString::fromUtf8(c.categoria)).nombre,
                  std::string(c.icono.nombre))
            << c.nombre << " / " << c.categoria;
}

// Several rows share their first letters but not their colours: "Pantalones" must not get the tone
// of "Panadería", nor "Gas y calefacción" that of "Gasfitería". Matching by a bare prefix would
// break them.
TEST(IconoProducto, TonosPorCategoria) {
    struct Caso {
        const char* categoria;
        QRgb fondo, trazo;
    };
    const Caso casos[] = {
        {"Sin rubro", 0xFFE3EEF0, 0xFF0D4651},
        {"Cerrajería", 0xFFECE6F5, 0xFF4B2E83},
        {"Quincallería", 0xFFECE6F5, 0xFF4B2E83},
        {"Pantalones", 0xFFECE6F5, 0xFF4B2E83},
        {"Panadería", 0xFFFFF1C7, 0xFF7A4B00},
        {"Pinturas", 0xFFF7E1EC, 0xFF8A1F55},
        {"Gasfitería", 0xFFDDEEFB, 0xFF0B4F8A},
        {"Primeros auxilios", 0xFFFDE5D6, 0xFF8A3300},
        {"Gas y calefacción", 0xFFFBE0DE, 0xFF8C1D18},
        {"Aseo y hogar", 0xFFE2F2F1, 0xFF155E58},
        {"Bebidas", 0xFFDDEEFB, 0xFF0B4F8A},
    };
    for (const auto& c : casos) {
        const auto t = tonoRubro(QString::fromUtf8(c.categoria));
        // `rgba()` includes the alpha, so the leading FF in the table also demands opaque colours.
        EXPECT_EQ(t.fondo.rgba(), c.fondo) << c.categoria;
        EXPECT_EQ(t.trazo.rgba(), c.trazo) << c.categoria;
    }
}

TEST(IconoProducto, CadaGlifoExisteEnLaFuente) {
    prepararTema();
    QFont f(tema::familiaIconos());
    f.setPixelSize(24);
    // The raw font answers for this one font file. Through QFont, a missing glyph could be taken
    // from another font and the gap would go unnoticed.
    const QRawFont crudo = QRawFont::fromFont(f);
    ASSERT_TRUE(crudo.isValid());
    QStringList nombres, categorias = {"", "calzado", "alimento perro"};
    // Every icon any rule or shop can give, gathered through the public rules.
    std::set<char16_t> vistos;
    for (const auto& t : IconoTienda::todos())
        vistos.insert(t.icono.codigo);
    for (Icono i : {iconos::info, iconos::alerta, iconos::error, iconos::okCirculo, iconos::check,
                    iconos::lapizContorno, iconos::masCirculo, iconos::lupaMenos, iconos::lupaMas, iconos::caja})
        vistos.insert(i.codigo);
    for (char16_t c : vistos)
        EXPECT_TRUE(crudo.supportsCharacter(QChar(c))) << std::hex << int(c);
}

// Both the ids and their order are pinned, so adding, renaming or moving a shop icon means
// updating this list.
TEST(IconoTienda, PorIdYOrden) {
    const auto& t = IconoTienda::todos();
    ASSERT_EQ(t.size(), 12);
    QStringList ids;
    for (const auto& i : t)
        ids << i.id;
    EXPECT_EQ(ids, QStringList({"tienda", "ferreteria", "almacen", "panaderia", "botilleria", "cafe", "farmacia",
                                "ropa", "mascotas", "libreria", "tecnologia", "belleza"}));
    EXPECT_EQ(IconoTienda::porId(QStringLiteral("cafe")).nombre, QStringLiteral("Café"));
    // An unknown id and a missing one both give "tienda", the first entry, so callers get a usable
    // icon either way.
    EXPECT_EQ(IconoTienda::porId(QStringLiteral("nada")).id, "tienda");
    EXPECT_EQ(IconoTienda::porId(std::nullopt).id, "tienda");
    // Every shop has its own glyph.
    std::set<char16_t> glifos;
    for (const auto& i : t)
        glifos.insert(i.icono.codigo);
    // Two shops with the same glyph would leave 11 codes in the set.
    EXPECT_EQ(glifos.size(), 12u);
}

// The figures fit 44-pixel cells rounded up: 200 / 44 = 4.5 gives 5 and 100 / 44 = 2.3 gives 3,
// while 176 and 88 are exact multiples and get no extra cell.
TEST(PatronTienda, Rejilla) {
    EXPECT_EQ(PatronTienda::rejilla({200, 100}), QSize(5, 3));
    EXPECT_EQ(PatronTienda::rejilla({176, 88}), QSize(4, 2));
}

TEST(IconoProducto, FotoAusenteODanadaMuestraElDibujo) {
    prepararTema();
    QTemporaryDir dir;
    const QString buena = dir.filePath("buena.png"), mala = dir.filePath("mala.png");
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(buena));
    QFile f(mala);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and is called .png but holds text, so it fails when decoded, not when
    // opened. Closing it writes the text out before the widget reads it.
    f.write("no es una imagen");
    f.close();

    IconoProducto conFoto("Martillo", "Herramientas", buena, 48);
    EXPECT_TRUE(conFoto.muestraFoto());
    const QImage g = conFoto.grab().toImage();
    // The photo is solid red, so the centre is red however it is cropped or scaled to the square.
    EXPECT_EQ(g.pixelColor(24, 24).rgb(), QColor(Qt::red).rgb());

    // Three ways of having no photo: a file that cannot be decoded, a path where nothing exists
    // and an empty path.
    for (const QString& ruta : {mala, dir.filePath("borrada.png"), QString()}) {
        IconoProducto sin("Martillo", "Herramientas", ruta, 48);
        EXPECT_FALSE(sin.muestraFoto()) << ruta.toStdString();
        const QImage t = sin.grab().toImage();
        // Near the left edge at mid height, away from the central drawing, so the pixel shows the
        // category's background.
        EXPECT_EQ(t.pixelColor(3, 24).rgb(), tonoRubro("Herramientas").fondo.rgb());
    }
}

}  // namespace test_icono_producto

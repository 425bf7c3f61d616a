/*
 * Checks palette lookup and that Colores::poner rebuilds the application style sheet. An unknown
 * id and no id both have to end at "naranjo".
 */
#include "apoyo_widgets.h"

namespace test_tema {

TEST(Tema, PaletasPorId) {
    EXPECT_EQ(PaletaMarca::todas().size(), 8);
    EXPECT_EQ(PaletaMarca::porId(QStringLiteral("grafito")).marca.rgba(), 0xFF2E3A47u);
    EXPECT_EQ(PaletaMarca::porId(QStringLiteral("verde")).id, "naranjo");
    EXPECT_EQ(PaletaMarca::porId(std::nullopt).id, "naranjo");
    EXPECT_EQ(PaletaMarca::porId(QStringLiteral("petroleo")).nombre, QStringLiteral("Petróleo"));
}

TEST(Tema, CambiarPaletaRegeneraLaHojaDeEstilo) {
    prueba_widgets::prepararTema();
    Colores::poner(PaletaMarca::porId(QStringLiteral("azul")));
    EXPECT_TRUE(qApp->styleSheet().contains("#1f5bc4"));
    Colores::poner(PaletaMarca::porId(QStringLiteral("grafito")));
    // The previous colour must be gone too, since a sheet that only grew would still pass the
    // check for the new one.
    EXPECT_FALSE(qApp->styleSheet().contains("#1f5bc4"));
    EXPECT_TRUE(qApp->styleSheet().contains("#2e3a47"));
    Colores::poner(PaletaMarca::porId(std::nullopt));
    EXPECT_TRUE(qApp->styleSheet().contains("#c24a12"));
}

}  // namespace test_tema

// The category chooser and its two dialogs: what is offered, creation and correction on the spot, the texts
// that depend on the number of products, and the core's refusals shown inside the dialogs.
#include "apoyo_inventario.h"
#include "apoyo_teclado.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace test_campo_categoria {

using prueba_inventario::Banco;

namespace {
// Lists the entries in display order, with the creation entry included because it is an ordinary
// item of the combo box.
QStringList entradas(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// The field inside the window, offering the given categories, showing valor.
CampoCategoria* campo(Banco& b, QStringList categorias, const QString& valor = QString()) {
    // The window is the parent and owns the field, so tests hold plain pointers and may place two
    // fields in one window.
    auto* c = new CampoCategoria(*b.estado, std::move(categorias), b.ventana.get());
    c->ponerValor(valor);
    c->setGeometry(20, 20, 420, 120);
    c->show();
    return c;
}

// Selecting everything first makes insert replace the text. Without it, a correction dialog that
// opens with the current name would end up with both names joined.
void escribir(CampoTexto* campo, const QString& texto) {
    campo->entrada()->selectAll();
    campo->entrada()->insert(texto);
}
}  // namespace

TEST(CampoCategoria, SinCategoriasOfreceSoloLaCreacion) {
    Banco b;
    CampoCategoria* c = campo(b, {});
    EXPECT_EQ(entradas(c->desplegable()), QStringList{"Crear categoría nueva…"});
    // No entry is selected, which is what lets the placeholder show; otherwise the creation entry
    // would look like the chosen category.
    EXPECT_EQ(c->desplegable()->currentIndex(), -1);
    EXPECT_EQ(c->desplegable()->placeholderText(), "Primero crea una categoría");
    EXPECT_EQ(c->ayuda(), "No hay categorías: elige «Crear categoría nueva…»");
    EXPECT_EQ(c->desplegable()->itemData(0).toString(), CampoCategoria::kCrear);
    // The key begins with a null character, which sets it apart from a category whose name merely
    // reads the same. Built from a plain C string it would end at that null and be empty, so the
    // size shows that all of it survived.
    EXPECT_EQ(CampoCategoria::kCrear.size(), 6);
    EXPECT_EQ(CampoCategoria::kCrear.at(0), QChar(0));
    EXPECT_FALSE(c->lapiz()->isVisible());

    CampoCategoria* d = campo(b, {"Bebidas", "Aseo"});
    EXPECT_EQ(d->desplegable()->placeholderText(), "Elige una categoría");
    EXPECT_EQ(d->ayuda(), "Elige de la lista o crea una nueva al final");
}

TEST(CampoCategoria, UnaCategoriaFueraDeLaListaSeMuestraElegidaConLapiz) {
    Banco b;
    // The list repeats "Bebidas" and lacks the current value, which also carries blanks. The
    // repeat is dropped, and the trimmed "Regalos" is added after the given names and before the
    // creation entry.
    CampoCategoria* c = campo(b, {"Bebidas", "Aseo", "Bebidas"}, " Regalos ");
    EXPECT_EQ(entradas(c->desplegable()), (QStringList{"Bebidas", "Aseo", "Regalos", "Crear categoría nueva…"}));
    EXPECT_EQ(c->desplegable()->currentText(), "Regalos");
    EXPECT_TRUE(c->lapiz()->isVisible());
    EXPECT_EQ(c->lapiz()->toolTip(), "Corregir nombre de la categoría");
    // Choosing a name puts it in the value and tells the caller.
    QSignalSpy cambios(c, &CampoCategoria::cambio);
    // The index counts entries of the combo box: 0 is "Bebidas", 1 is "Aseo".
    pruebas::esperar(c->elegir(1));
    EXPECT_EQ(c->valor(), "Aseo");
    EXPECT_EQ(cambios.count(), 1);
}

TEST(CampoCategoria, CrearYCancelarDejaLaAnteriorYCrearLaElige) {
    Banco b;
    CampoCategoria* c = campo(b, {"Bebidas"}, "Bebidas");
    QSignalSpy cambios(c, &CampoCategoria::cambio);
    // With a single category, entry 1 is the creation entry. The task stays pending while its
    // dialog is open, so the dialog is handled first and the task awaited afterwards; awaiting it
    // first would wait for a dialog nobody closes.
    auto t = c->elegir(1);
    auto* d = b.dialogo<DialogoNuevaCategoria>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Crear categoría nueva");
    EXPECT_EQ(d->campo()->entrada()->placeholderText(), "Ej.: Bebidas, Aseo, Regalos");
    QTest::keyClick(d, Qt::Key_Escape);
    pruebas::esperar(std::move(t));
    EXPECT_EQ(c->valor(), "Bebidas");
    // The combo box had moved to the creation entry, so a cancel has to bring it back to the
    // earlier name.
    EXPECT_EQ(c->desplegable()->currentText(), "Bebidas");
    // The cancel leaves version() at 1 although the value is the same and cambio was not emitted,
    // so it does not count changes of value.
    EXPECT_EQ(c->version(), 1);
    EXPECT_EQ(cambios.count(), 0);

    auto t2 = c->elegir(1);
    d = b.dialogo<DialogoNuevaCategoria>();
    ASSERT_NE(d, nullptr);
    escribir(d->campo(), "  Frutas   y verduras ");
    QTest::keyClick(d->campo()->entrada(), Qt::Key_Return);
    pruebas::esperar(std::move(t2));
    EXPECT_EQ(c->valor(), "Frutas y verduras");
    // The new name appears before the creation entry even though the caller's list still holds
    // only "Bebidas".
    EXPECT_EQ(entradas(c->desplegable()),
              (QStringList{"Bebidas", "Frutas y verduras", "Crear categoría nueva…"}));
    EXPECT_TRUE(b.pos().productos().categorias().contains("Frutas y verduras"));
    // One signal for both attempts together: the cancelled one added none.
    EXPECT_EQ(cambios.count(), 1);
}

TEST(CampoCategoria, DosCorreccionesSeguidasDejanSoloElUltimoNombre) {
    Banco b;
    b.producto("Jugo", "Bebida");
    CampoCategoria* c = campo(b, {"Aseo", "Bebida"}, "Bebida");
    // The second round starts from "Bebidas", a name the caller's list never contained, so the
    // field has to follow the chain "Bebida", "Bebidas", "Bebidas frías" by itself.
    for (const QString& nuevo : {QStringLiteral("Bebidas"), QStringLiteral("Bebidas frías")}) {
        auto t = c->corregir();
        auto* d = b.dialogo<DialogoRenombrarCategoria>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->titulo(), "Corregir «" + c->valor() + "»");
        EXPECT_EQ(d->campo()->texto(), c->valor());
        escribir(d->campo(), nuevo);
        QTest::mouseClick(d->findChild<BotonPrincipal*>("botonGuardarNombre"), Qt::LeftButton);
        pruebas::esperar(std::move(t));
        EXPECT_EQ(c->valor(), nuevo);
    }
    // The caller's list still says "Bebida": it is shown under its latest name, once.
    EXPECT_EQ(entradas(c->desplegable()), (QStringList{"Aseo", "Bebidas frías", "Crear categoría nueva…"}));
    // The correction reaches the stored product, not just the field.
    EXPECT_EQ(b.pos().productos().buscar(10, "Jugo").at(0).categoria, "Bebidas frías");
    EXPECT_EQ(c->version(), 2);
}

namespace {
// Gives n letters in 2n UTF-16 units, so a limit that counted units would trip at half the
// expected number.
QString manzanas(int n) {
    QString r;
    for (int i = 0; i < n; ++i)
        r += QString::fromUtf8("\U0001F34E");  // one letter, two UTF-16 units
    return r;
}

// The search goes through nested children too, so it finds the letter counter wherever the field
// places it.
QStringList textosDe(QWidget* w) {
    QStringList r;
    for (auto* l : w->findChildren<QLabel*>())
        r << l->text();
    return r;
}
}  // namespace

// The name counts letters as a person sees them and is never cut: a pasted name of emoji is stored exactly
// as typed (a cut by UTF-16 units left half an emoji, stored as "?"), and a paste past 40 letters is refused
// whole.
TEST(CampoCategoria, UnNombreConEmojiSeGuardaEnteroYNuncaSeCorta) {
    using prueba_teclado::pegar;
    using prueba_teclado::tecla;
    Banco b;
    const QString frutas = QStringLiteral("Frutas ") + manzanas(20);  // 27 letters, 47 UTF-16 units
    auto t = DialogoNuevaCategoria::abrir(b.ventana.get(), b.pos(), b.admin());
    auto* d = b.dialogo<DialogoNuevaCategoria>();
    ASSERT_NE(d, nullptr);
    QLineEdit* entrada = d->campo()->entrada();
    pegar(entrada, frutas);
    EXPECT_EQ(d->campo()->texto(), frutas);
    EXPECT_TRUE(textosDe(d->campo()).contains("27/40")) << textosDe(d->campo()).join(" | ").toStdString();
    // 27 + 13 = 40 letters, exactly the limit, though the text now takes 47 + 26 = 73 UTF-16
    // units.
    pegar(entrada, manzanas(13));
    EXPECT_EQ(d->campo()->texto(), frutas + manzanas(13)) << "40 letters fit";
    pegar(entrada, manzanas(1));
    EXPECT_EQ(d->campo()->texto(), frutas + manzanas(13)) << "the 41st letter is refused, not cut";
    tecla(entrada, Qt::Key_Return);
    // The dialog returns the same text that was typed, and the next check finds it stored
    // unchanged.
    EXPECT_EQ(pruebas::esperar(std::move(t)), std::optional<QString>(frutas + manzanas(13)));
    EXPECT_EQ(b.pos().productos().categorias(), QStringList{frutas + manzanas(13)});
}

// A long category (an import takes any length) is shown whole for correction, shortened a whole letter at a
// time, refused by the core while still too long, and saved once it fits.
TEST(CampoCategoria, UnaCategoriaLargaSeCorrigeEnteraLetraPorLetra) {
    using prueba_teclado::tecla;
    Banco b;
    const QString larga = manzanas(42);
    // The category enters through a product, which accepts 42 letters where the dialogs stop at
    // 40.
    b.producto("Manzana", larga);
    auto t = DialogoRenombrarCategoria::abrir(b.ventana.get(), b.pos(), b.admin(), larga);
    auto* d = b.dialogo<DialogoRenombrarCategoria>();
    ASSERT_NE(d, nullptr);
    QLineEdit* entrada = d->campo()->entrada();
    EXPECT_EQ(d->campo()->texto(), larga);
    tecla(entrada, Qt::Key_End);
    // One key press removes both units of the last emoji: 84 units become 82, and 42 letters
    // become 41.
    tecla(entrada, Qt::Key_Backspace);
    EXPECT_EQ(d->campo()->texto(), manzanas(41));
    tecla(entrada, Qt::Key_A);
    EXPECT_EQ(d->campo()->texto(), manzanas(41)) << "no longer while over the limit";
    // At 41 letters the core refuses the name and the dialog stays open with the error, so the
    // same dialog can go on to the 40 that are accepted.
    tecla(entrada, Qt::Key_Return);
    EXPECT_EQ(d->campo()->error(), "El nombre es muy largo (máximo 40 letras).");
    tecla(entrada, Qt::Key_Backspace);
    tecla(entrada, Qt::Key_Return);
    EXPECT_EQ(pruebas::esperar(std::move(t)), std::optional<QString>(manzanas(40)));
    EXPECT_EQ(b.pos().productos().categorias(), QStringList{manzanas(40)});
}

TEST(CampoCategoria, CorreccionDevuelveElNombreSinBlancosSobrantes) {
    Banco b;
    b.producto("Jugo", "Bebida");
    auto t = DialogoRenombrarCategoria::abrir(b.ventana.get(), b.pos(), b.admin(), "Bebida");
    auto* d = b.dialogo<DialogoRenombrarCategoria>();
    ASSERT_NE(d, nullptr);
    escribir(d->campo(), "  Bebidas   frías  ");
    QTest::keyClick(d->campo()->entrada(), Qt::Key_Return);
    // The caller gets the cleaned name, equal to the stored one, and not the text as typed; a
    // field showing the typed text would no longer match its category.
    EXPECT_EQ(pruebas::esperar(std::move(t)), std::optional<QString>("Bebidas frías"));
    EXPECT_EQ(b.pos().productos().categorias(), QStringList{"Bebidas frías"});
}

TEST(CampoCategoria, ExplicacionSegunLosProductosDeLaCategoria) {
    Banco b;
    b.producto("Jugo", "Bebidas");
    for (const QString& n : {QStringLiteral("Pan"), QStringLiteral("Queque"), QStringLiteral("Kuchen")})
        b.producto(n, "Panadería");
    // A category without products has to be created on its own, since the others here come into
    // being with their products.
    b.pos().productos().crearCategoria("Regalos", b.admin());
    const struct {
        QString categoria, texto;
    } casos[] = {
        {"Regalos", "Se cambia en la lista de categorías y en el catálogo."},
        {"Bebidas", "Se cambia también en el producto que la tiene. No se borra nada."},
        {"Panadería", "Se cambia también en los 3 productos que la tienen. No se borra nada."},
    };
    for (const auto& caso : casos) {
        // Built on the stack and never opened: the explanation is ready after construction. The
        // cases have 0, 1 and 3 products, one for each wording.
        DialogoRenombrarCategoria d(b.ventana.get(), b.pos(), b.admin(), caso.categoria);
        EXPECT_EQ(d.explicacion(), caso.texto) << caso.categoria.toStdString();
    }
}

TEST(CampoCategoria, UnCajeroRecibeElRechazoDentroDelDialogoYNadaCambia) {
    // The session belongs to a cashier, so the core's refusals can be seen while the dialogs
    // themselves still open.
    Banco b(false);
    b.producto("Jugo", "Bebidas");
    CampoCategoria* c = campo(b, {"Bebidas"}, "Bebidas");

    auto t = c->corregir();
    auto* r = b.dialogo<DialogoRenombrarCategoria>();
    ASSERT_NE(r, nullptr);
    escribir(r->campo(), "Jugos");
    QTest::keyClick(r->campo()->entrada(), Qt::Key_Return);
    // Runs pending events so that a delayed close would show; the check below then requires the
    // very same dialog to be still open.
    QCoreApplication::processEvents();
    ASSERT_EQ(b.dialogo<DialogoRenombrarCategoria>(), r);
    EXPECT_TRUE(r->campo()->error().startsWith("Solo un administrador puede")) << r->campo()->error().toStdString();
    // Typing clears the error.
    QTest::keyClicks(r->campo()->entrada(), "s");
    EXPECT_EQ(r->campo()->error(), "");
    // A refusal does not end the dialog, so it must be closed here or the wait on its task would
    // not finish.
    r->cerrar(0);
    pruebas::esperar(std::move(t));

    // The creation entry is the last one, whatever the number of categories; here that is index 1.
    auto t2 = c->elegir(c->desplegable()->count() - 1);
    auto* n = b.dialogo<DialogoNuevaCategoria>();
    ASSERT_NE(n, nullptr);
    escribir(n->campo(), "Aseo");
    QTest::mouseClick(n->findChild<BotonPrincipal*>("botonCrearCategoria"), Qt::LeftButton);
    EXPECT_EQ(n->campo()->error(), "Solo un administrador puede crear categorías.");
    n->cerrar(0);
    pruebas::esperar(std::move(t2));

    // After both refusals neither the field nor the stored list has changed: "Jugos" and "Aseo"
    // left no trace.
    EXPECT_EQ(c->valor(), "Bebidas");
    EXPECT_EQ(b.pos().productos().categorias(), QStringList{"Bebidas"});
}

TEST(CampoCategoria, NombresRechazadosQuedanBajoElCampo) {
    Banco b;
    b.producto("Jugo", "Bebidas");
    // Blanks alone count as an empty name. "bebidas" collides with "Bebidas" because case is
    // ignored, and the error quotes the stored spelling, not the typed one.
    const struct {
        QString texto, error;
    } casos[] = {
        {"   ", "Escribe el nombre de la categoría."},
        {"bebidas", "La categoría «Bebidas» ya existe."},
    };
    for (const auto& caso : casos) {
        auto t = DialogoNuevaCategoria::abrir(b.ventana.get(), b.pos(), b.admin());
        auto* d = b.dialogo<DialogoNuevaCategoria>();
        ASSERT_NE(d, nullptr);
        escribir(d->campo(), caso.texto);
        QTest::keyClick(d->campo()->entrada(), Qt::Key_Return);
        EXPECT_EQ(d->campo()->error(), caso.error);
        d->cerrar(0);
        // Closing after a refusal gives an empty result, the same as a cancel, so the caller
        // cannot take a rejected name for a created one.
        EXPECT_EQ(pruebas::esperar(std::move(t)), std::nullopt);
    }
    EXPECT_EQ(b.pos().productos().categorias(), QStringList{"Bebidas"});
}

}  // namespace test_campo_categoria

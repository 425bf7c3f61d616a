// The categories dialog: adding with its notice and refusals, counts and the actions each entry offers,
// renaming and removing, and the empty list.
#include "apoyo_inventario.h"
#include "pantallas/inventario/dialogo_categorias.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace test_dialogo_categorias {

using prueba_inventario::Banco;

namespace {
// Opens the categories dialog over a test bench and keeps the task that ends when it closes. The
// order of the members matters: they are built as declared, and the task needs the window in b,
// while d is looked up among the dialogs the task has opened.
struct ConDialogo {
    Banco b;
    QCoro::Task<void> abierto;
    DialogoCategorias* d;
    explicit ConDialogo(bool admin = true)
        : b(admin), abierto(DialogoCategorias::abrir(b.ventana.get(), b.pos(), b.persona(admin))),
          d(b.dialogo<DialogoCategorias>()) {}
    // Members are destroyed after this body, so a dialog still open has to be closed and its task
    // finished here, while the window in b still exists. A task that has already ended, as when
    // the test closed the dialog itself, is left alone.
    ~ConDialogo() {
        if (!abierto.isReady()) {
            // Closes whatever a failed test left open, including a question on top of the
            // categories dialog, since the task cannot end while one is waiting.
            for (Dialogo* x : Dialogo::abiertos(b.ventana.get()))
                x->cerrar(0);
            pruebas::esperar(std::move(abierto));
        }
    }
    // Closes the dialog and opens it again (after products were stored behind it).
    void reabrir() {
        // The old task is finished before the new one takes its place. Afterwards d points to
        // another dialog, so pointers to entries or fields taken earlier must not be used. It
        // always reopens as administrator, whatever the constructor was given.
        d->cerrar(0);
        pruebas::esperar(std::move(abierto));
        abierto = DialogoCategorias::abrir(b.ventana.get(), b.pos(), b.admin());
        d = b.dialogo<DialogoCategorias>();
    }
    // Replaces whatever the field holds, such as a name that was just refused, and submits with
    // Return as a person would.
    void agregar(const QString& texto) {
        d->campo()->entrada()->selectAll();
        d->campo()->entrada()->insert(texto);
        QTest::keyClick(d->campo()->entrada(), Qt::Key_Return);
    }
    // Clicks the entry's button with that tooltip ("Cambiar nombre", "Quitar categoría") through the window.
    void tocar(const QString& nombre, const QString& accion) {
        // The list is built again after each change: click where the row stands once it is laid out.
        prueba_widgets::asentar();
        // In a helper, ASSERT and FAIL leave only the helper: the test goes on, so callers check
        // the dialog they expect right after.
        ASSERT_NE(d->entrada(nombre), nullptr) << nombre.toStdString();
        for (auto* x : d->entrada(nombre)->findChildren<QToolButton*>())
            if (x->toolTip() == accion)
                return prueba_widgets::clicVentana(x);
        FAIL() << "sin botón " << accion.toStdString();
    }
    // Waits until only the categories dialog is left open.
    bool soloElDialogo() {
        // The categories dialog itself is the one that remains in the count, so 1 means that the
        // rename dialog or the question is gone.
        return prueba_widgets::esperarQue([&] { return b.abiertos() == 1; });
    }
    // Gives the tooltips in the order the buttons are found, so comparing with a list checks which
    // actions exist and also that there are no others.
    QStringList botones(const QString& nombre) {
        QStringList r;
        for (auto* x : d->entrada(nombre)->findChildren<QToolButton*>())
            r << x->toolTip();
        return r;
    }
};
}  // namespace

TEST(DialogoCategorias, AgregarRecortaAvisaYRechazaRepetidas) {
    ConDialogo t;
    ASSERT_NE(t.d, nullptr);
    EXPECT_EQ(t.d->titulo(), "Categorías");
    EXPECT_EQ(t.d->nombres(), QStringList{});
    ASSERT_NE(t.d->findChild<QLabel*>("sinCategorias"), nullptr);
    EXPECT_EQ(t.d->findChild<QLabel*>("sinCategorias")->text(), "Todavía no hay categorías.");
    QString cajas;  // forty letters, eighty UTF-16 units: they fit whole
    for (int i = 0; i < 40; ++i)
        cajas += QString::fromUtf8("\U0001F4E6");
    // Each box takes two QString units, so a limit of forty units would cut this text to twenty
    // boxes. The extra "x" being dropped shows that forty letters is the limit.
    t.d->campo()->ponerTexto(cajas);
    QTest::keyClicks(t.d->campo()->entrada(), "x");
    EXPECT_EQ(t.d->campo()->texto(), cajas);
    t.d->campo()->ponerTexto(QString());
    EXPECT_EQ(t.d->campo()->entrada()->placeholderText(), "Ej.: Bebidas, Aseo, Regalos");

    // Spaces at the ends go and inner runs shrink to one, giving "Frutas y verduras", the form
    // used by the notice, the list and the store.
    t.agregar("  Frutas   y   verduras ");
    EXPECT_EQ(t.d->aviso(), std::optional<QString>("Categoría «Frutas y verduras» agregada."));
    EXPECT_EQ(t.d->campo()->ayuda(), "Categoría «Frutas y verduras» agregada.");
    EXPECT_EQ(t.d->campo()->texto(), "");
    EXPECT_EQ(t.d->nombres(), QStringList{"Frutas y verduras"});
    EXPECT_EQ(t.d->entrada("Frutas y verduras")->findChild<QLabel*>("cuentaCategoria")->text(), "Sin productos");
    // The field is empty and has the focus again, so several categories can be typed one after the
    // other.
    EXPECT_EQ(t.d->campo()->entrada()->window()->focusWidget(), t.d->campo()->entrada());

    // Repeats are found without regard to case, and the message quotes the stored spelling instead
    // of the typed one. The refused text stays in the field to be corrected.
    t.agregar("frutas Y verduras");
    EXPECT_EQ(t.d->error(), std::optional<QString>("La categoría «Frutas y verduras» ya existe."));
    EXPECT_EQ(t.d->campo()->error(), "La categoría «Frutas y verduras» ya existe.");
    EXPECT_EQ(t.d->aviso(), std::nullopt);
    EXPECT_EQ(t.d->campo()->texto(), "frutas Y verduras");
    // Typing removes both messages.
    QTest::keyClick(t.d->campo()->entrada(), Qt::Key_S);
    EXPECT_EQ(t.d->error(), std::nullopt);
    EXPECT_EQ(t.d->campo()->error(), "");

    // Nothing but spaces counts as empty after trimming; the stored list below is still the single
    // category added first.
    t.agregar("   ");
    EXPECT_EQ(t.d->error(), std::optional<QString>("Escribe el nombre de la categoría."));
    EXPECT_EQ(t.b.pos().productos().categorias(), QStringList{"Frutas y verduras"});
}

TEST(DialogoCategorias, CuentasYAccionesDeCadaCategoria) {
    ConDialogo t;
    t.b.producto("Jugo", "Bebidas");
    t.b.producto("Agua", "Bebidas");
    // Stored as active first and then again as inactive, which leaves "Aseo" with no product on
    // sale.
    Producto p = t.b.producto("Cloro", "Aseo");
    p.activo = false;
    t.b.pos().productos().guardar(p, t.b.admin());
    t.b.producto("Vela", "Hogar");
    t.b.pos().productos().crearCategoria("Regalos", t.b.admin());
    // The dialog opened with the fixture lists what was stored at that time, so it has to be
    // opened again to show these.
    t.reabrir();
    const struct {
        QString nombre, cuenta;
        QStringList botones;
    } casos[] = {
        {"Aseo", "1 producto", {"Cambiar nombre"}},  // only inactive products, still counted
        {"Bebidas", "2 productos", {"Cambiar nombre"}},
        {"Hogar", "1 producto", {"Cambiar nombre"}},
        {"Regalos", "Sin productos", {"Cambiar nombre", "Quitar categoría"}},
    };
    // The list is in alphabetical order, not in the order of creation, where "Bebidas" came first.
    EXPECT_EQ(t.d->nombres(), (QStringList{"Aseo", "Bebidas", "Hogar", "Regalos"}));
    for (const auto& c : casos) {
        ASSERT_NE(t.d->entrada(c.nombre), nullptr) << c.nombre.toStdString();
        EXPECT_EQ(t.d->entrada(c.nombre)->findChild<QLabel*>("cuentaCategoria")->text(), c.cuenta);
        // Removing is offered only where the count is zero; a category in use can only be renamed.
        EXPECT_EQ(t.botones(c.nombre), c.botones) << c.nombre.toStdString();
    }
}

TEST(DialogoCategorias, RenombrarYQuitar) {
    ConDialogo t;
    t.b.producto("Jugo", "Bebida");
    t.b.pos().productos().crearCategoria("Regalos", t.b.admin());
    t.reabrir();  // lists what was stored behind it
    t.d->campo()->entrada()->insert("x");  // a message to be replaced

    t.tocar("Bebida", "Cambiar nombre");
    auto* r = t.b.dialogo<DialogoRenombrarCategoria>();
    ASSERT_NE(r, nullptr);
    r->campo()->entrada()->selectAll();
    r->campo()->entrada()->insert("Bebidas");
    QTest::keyClick(r->campo()->entrada(), Qt::Key_Return);
    ASSERT_TRUE(t.soloElDialogo());
    // The notice comes after the rename dialog has closed, once the task behind it resumes, so it
    // needs a wait of its own.
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return t.d->aviso() == "Categoría cambiada a «Bebidas»."; }));
    EXPECT_EQ(t.d->nombres(), (QStringList{"Bebidas", "Regalos"}));

    // A cancelled rename changes nothing.
    t.tocar("Regalos", "Cambiar nombre");
    ASSERT_NE(t.b.dialogo<DialogoRenombrarCategoria>(), nullptr);
    t.b.dialogo<DialogoRenombrarCategoria>()->cerrar(0);
    ASSERT_TRUE(t.soloElDialogo());
    // Gives a change made by mistake the time to show before checking that there is none. The
    // notice of the earlier rename is still the current one.
    prueba_widgets::asentar();
    EXPECT_EQ(t.d->aviso(), std::optional<QString>("Categoría cambiada a «Bebidas»."));

    t.tocar("Regalos", "Quitar categoría");
    ASSERT_EQ(t.b.abiertos(), 2);
    // Asking for the plain Dialogo type gives the question on top and not the categories dialog
    // below it, as the title confirms. Closing it with 0 cancels and with 1 accepts.
    Dialogo* pregunta = t.b.dialogo<Dialogo>();
    EXPECT_EQ(pregunta->titulo(), "¿Quitar «Regalos»?");
    pregunta->cerrar(0);
    ASSERT_TRUE(t.soloElDialogo());
    prueba_widgets::asentar();
    EXPECT_EQ(t.d->nombres(), (QStringList{"Bebidas", "Regalos"}));

    t.tocar("Regalos", "Quitar categoría");
    ASSERT_EQ(t.b.abiertos(), 2);
    t.b.dialogo<Dialogo>()->cerrar(1);
    ASSERT_TRUE(t.soloElDialogo());
    // Waits for the notice because the removal runs after the question has closed.
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return t.d->aviso() == "Categoría «Regalos» quitada."; }));
    EXPECT_EQ(t.d->nombres(), QStringList{"Bebidas"});

    // A product took the category meanwhile: the core's refusal becomes the field's error.
    t.b.pos().productos().crearCategoria("Velas", t.b.admin());
    // Opened again while "Velas" has no products, so that its entry offers the button to remove
    // it.
    t.reabrir();
    t.tocar("Velas", "Quitar categoría");
    ASSERT_EQ(t.b.abiertos(), 2);
    // Stored while the question is open, so the dialog's count of zero is out of date. The refusal
    // therefore has to come from the check made at the moment of removing.
    t.b.producto("Vela", "Velas");
    t.b.dialogo<Dialogo>()->cerrar(1);
    ASSERT_TRUE(t.soloElDialogo());
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return t.d->error().has_value(); }));
    EXPECT_EQ(t.d->error(),
              std::optional<QString>("«Velas» tiene 1 producto. Cámbiales la categoría antes de quitarla."));
    EXPECT_EQ(t.d->aviso(), std::nullopt);
    EXPECT_TRUE(t.b.pos().productos().categorias().contains("Velas"));

    // Ends the dialog with its own button. Waiting for the task here shows that the button really
    // finishes it, without the help of the fixture's destructor.
    t.d->findChild<BotonPrincipal*>("botonListo")->click();
    pruebas::esperar(std::move(t.abierto));
}

// A cashier can open the dialog and type; the refusal arrives on submitting, as the field's error,
// and nothing is stored.
TEST(DialogoCategorias, UnCajeroRecibeElRechazo) {
    ConDialogo t(false);
    t.agregar("Aseo");
    EXPECT_EQ(t.d->error(), std::optional<QString>("Solo un administrador puede crear categorías."));
    EXPECT_TRUE(t.b.pos().productos().categorias().isEmpty());
}

}  // namespace test_dialogo_categorias

// Shop catalogue view inside the inventory: marking, "Marcar los k", validation of the typed values, adding to
// the inventory, deleting items and going back, through the real widgets.
#include "apoyo_pantalla_inventario.h"
#include "catalogo.h"
#include "pantallas/inventario/dialogo_item_catalogo.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/lista_larga.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace test_vista_catalogo {

using namespace prueba_pantalla_inventario;
using prueba_widgets::esperarQue;

namespace {
// Fixture that fills the store, opens the inventory screen and enters the catalogue through its
// real button. With items there are five catalogue entries and one inventory product, which is
// where the 5 and the 1 in the expected counts come from.
struct ConCatalogo : Tienda {
    VistaCatalogo* v = nullptr;
    ConCatalogo(bool conItems = true) {
        if (conItems) {
            CatalogoTienda c = CatalogoDeLaTienda::catalogo(estado->pos());
            c.crear("Bebidas", "Bebida cola 1,5 L", 1990, Unidad::unid(), usuario(true));
            c.crear("Bebidas", "Jugo naranja", 1290, Unidad::unid(), usuario(true));
            c.crear("Bebidas", "Agua mineral", 890, Unidad::unid(), usuario(true));
            c.crear("Abarrotes", "Arroz", 1200, Unidad::unid(), usuario(true));
            c.crear("Verduras", "Papas", 1100, Unidad::kilo(), usuario(true));
            guardar(producto("P1", "Arroz", 1000, 1));  // already in the inventory by its name
        }
        // The data is stored before the screen opens, so the view already finds it when it is
        // built.
        abrir();
        QTest::mouseClick(pantalla->findChild<QPushButton*>("botonCatalogo"), Qt::LeftButton);
        // The view is picked up by waiting for it. v stays null if it never appears, so tests
        // assert it before using it.
        esperarQue([&] { return (v = pantalla->vistaCatalogo()) != nullptr; });
        QCoreApplication::processEvents();
    }
    // A closed dialog's answer reaches the view's waiting task on the next turn of the event loop: it arrives
    // before the window goes, or the task would still be waiting when the program ends.
    ~ConCatalogo() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Finds a row by its product name among the rows the list has built; a row that isn't built,
    // or a missing list, gives null. The event loop runs first so that pending changes to the list
    // settle. Ask for the row again after an action that may rebuild the list instead of keeping
    // the pointer.
    FilaCatalogo* fila(const QString& nombre) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ListaLarga* l = v->lista();
        if (!l)
            return nullptr;
        for (int i : l->filasConstruidas())
            if (auto* f = qobject_cast<FilaCatalogo*>(l->fila(i)); f && f->item().nombre == nombre)
                return f;
        return nullptr;
    }
    // Clicks the centre of the widget with a real mouse event, so a hidden or covered target is
    // not bypassed by calling its slot.
    void tocar(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void categoria(const QString& c) {
        const int i = v->comboCategoria()->findText(c);
        v->comboCategoria()->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit v->comboCategoria()->activated(i);
    }
    // Reads the stored catalogue, not the view. An empty result therefore also tells that no item
    // of that name is stored, which the tests use after deleting or creating one.
    QString codigoDe(const QString& nombre) {
        for (const ItemCatalogo& i : CatalogoDeLaTienda::catalogo(estado->pos()).items())
            if (i.nombre == nombre)
                return i.codigo;
        return {};
    }
};
}  // namespace

TEST(VistaCatalogo, CatalogoVacio) {
    ConCatalogo t(false);
    ASSERT_NE(t.v, nullptr);
    ASSERT_NE(t.v->vacio(), nullptr);
    EXPECT_EQ(t.v->vacio()->findChild<QLabel*>("tituloVacio")->text(), "El catálogo está vacío");
    // Nothing is marked yet, so the panel of chosen items shows its own empty notice and no button
    // to clear it.
    EXPECT_TRUE(t.v->vacioElegidos()->isVisible());
    EXPECT_EQ(t.v->tituloElegidos()->text(), "Para agregar");
    EXPECT_FALSE(t.v->botonQuitarTodos()->isVisible());
    EXPECT_EQ(t.v->findChild<QLabel*>("tituloEncabezado")->text(), "Catálogo de almacén");
}

TEST(VistaCatalogo, MarcarYYaLoTienes) {
    ConCatalogo t;
    ASSERT_NE(t.v, nullptr);
    // "Arroz" counts as owned although the inventory product has the code P1: the match is by
    // name.
    EXPECT_EQ(t.v->conteo()->text(), "5 productos en el catálogo · 1 ya están en tu inventario");
    EXPECT_FALSE(t.v->botonMarcar()->isVisible());  // no filter yet
    FilaCatalogo* arroz = t.fila("Arroz");
    ASSERT_NE(arroz, nullptr);
    EXPECT_TRUE(arroz->yaLoTiene());
    // Tapping an owned item must not mark it, so the choices stay empty.
    t.tocar(arroz);
    EXPECT_TRUE(t.v->elecciones().empty());
    EXPECT_TRUE(arroz->accessibleName().endsWith(", ya está en tu inventario"));

    // A tap marks, a second one unmarks.
    t.tocar(t.fila("Jugo naranja"));
    ASSERT_EQ(t.v->elecciones().size(), 1u);
    EXPECT_EQ(t.v->tituloElegidos()->text(), "Para agregar (1)");
    EXPECT_EQ(t.v->botonAgregar()->texto(), "Agregar 1 producto");
    EXPECT_TRUE(t.fila("Jugo naranja")->accessibleName().endsWith(", marcado"));
    FilaElegida* jugo = t.v->filaElegida(t.codigoDe("Jugo naranja"));
    ASSERT_NE(jugo, nullptr);
    EXPECT_EQ(jugo->precio()->texto(), "1.290");
    // This typed quantity has to survive the bulk marking further down.
    jugo->cantidad()->setText("7");

    // With a category: "Marcar los k de la lista" marks the rest and keeps the typed values.
    t.categoria("Bebidas");
    ASSERT_TRUE(t.v->botonMarcar()->isVisible());
    // The count is of the items in the filtered list, the one already marked included: "Bebidas"
    // has three, so the tap adds two and the total is 3, not 4.
    EXPECT_EQ(t.v->botonMarcar()->text(), "Marcar los 3 de la lista");
    t.tocar(t.v->botonMarcar());
    EXPECT_EQ(t.v->elecciones().size(), 3u);
    EXPECT_EQ(t.v->filaElegida(t.codigoDe("Jugo naranja"))->cantidad()->text(), "7");
    // Choices keep the order of marking, so the item marked by hand stays in front of the ones
    // added in bulk.
    EXPECT_EQ(t.v->elecciones().front()->item.nombre, "Jugo naranja");
    // Marks survive a change of the filter.
    QTest::keyClicks(t.v->busqueda(), "zzz");
    // A search without matches has its own title, different from that of an empty catalogue, and
    // leaves the marks alone.
    EXPECT_EQ(t.v->vacio()->findChild<QLabel*>("tituloVacio")->text(), "No está en el catálogo");
    EXPECT_EQ(t.v->elecciones().size(), 3u);
    t.tocar(t.v->botonQuitarTodos());
    EXPECT_TRUE(t.v->elecciones().empty());
}

TEST(VistaCatalogo, ValoresMalEscritosSeMarcanEnRojo) {
    ConCatalogo t;
    t.tocar(t.fila("Jugo naranja"));
    t.tocar(t.fila("Papas"));
    FilaElegida* jugo = t.v->filaElegida(t.codigoDe("Jugo naranja"));
    FilaElegida* papas = t.v->filaElegida(t.codigoDe("Papas"));
    jugo->precio()->ponerTexto("");
    // "2,5" is refused here because this item is sold by the unit. "Papas" goes by the kilo and
    // accepts decimals, so it needs text that is no number at all to fail.
    jugo->cantidad()->setText("2,5");
    papas->cantidad()->setText("abc");
    t.tocar(t.v->botonAgregar());
    ASSERT_TRUE(esperarQue([&] { return t.mensajeEsError(); }));
    EXPECT_EQ(t.mensaje(), "Revisa los productos marcados en rojo.");
    EXPECT_EQ(jugo->precio()->error(), "Escribe un precio mayor que 0");
    EXPECT_EQ(jugo->errorCantidad()->text(), "Solo números enteros");
    EXPECT_EQ(papas->errorCantidad()->text(), "Número no válido (ej.: 2,5)");
    // One bad value stops the whole batch before the confirmation: no dialog opens and nothing
    // reaches the inventory.
    EXPECT_TRUE(Dialogo::abiertos(t.ventana.get()).isEmpty());
    EXPECT_FALSE(t.estado->pos().productos().porSku(t.codigoDe("Papas")).has_value());
}

TEST(VistaCatalogo, AgregarPasaAlInventarioYVuelveALaLista) {
    ConCatalogo t;
    t.tocar(t.fila("Agua mineral"));
    t.tocar(t.fila("Papas"));
    t.v->filaElegida(t.codigoDe("Agua mineral"))->cantidad()->setText("");  // empty: stock 0
    t.v->filaElegida(t.codigoDe("Papas"))->cantidad()->setText("2,5");
    // The point groups thousands, so "1.350" is stored as 1350.
    t.v->filaElegida(t.codigoDe("Papas"))->precio()->ponerTexto("1.350");
    t.tocar(t.v->botonAgregar());
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Agregar 2 productos");
    ASSERT_TRUE(t.responder("Agregar"));
    ASSERT_TRUE(esperarQue([&] { return t.pantalla->vistaCatalogo() == nullptr; }));
    EXPECT_TRUE(t.mensajes.esperar("Se agregaron 2 productos a tu inventario."));
    // A product added from the catalogue is looked up by the item's code, which becomes its SKU.
    const auto agua = t.estado->pos().productos().porSku(t.codigoDe("Agua mineral"));
    ASSERT_TRUE(agua.has_value());
    EXPECT_EQ(agua->stockMilesimas, 0);
    const auto papas = t.estado->pos().productos().porSku(t.codigoDe("Papas"));
    ASSERT_TRUE(papas.has_value());
    // Stock is kept in thousandths: "2,5" kilos becomes 2500.
    EXPECT_EQ(papas->stockMilesimas, 2500);
    EXPECT_EQ(papas->precio, 1350);
    // The two added products plus the "Arroz" stored by the fixture make three.
    EXPECT_TRUE(esperarQue([&] { return t.pantalla->conteo()->text() == "3 productos"; }));
}

TEST(VistaCatalogo, EliminarDesmarcaYEscVuelve) {
    ConCatalogo t;
    t.tocar(t.fila("Jugo naranja"));
    ASSERT_EQ(t.v->elecciones().size(), 1u);
    t.tocar(t.fila("Jugo naranja")->botonEliminar());
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "¿Eliminar «Jugo naranja» del catálogo?");
    // The dialog has no default button, so the deletion has to be chosen expressly.
    EXPECT_EQ(d->predeterminado(), nullptr);
    ASSERT_TRUE(t.responder("Eliminar"));
    // Deleting a marked item also takes it out of the choices, so it can't be added to the
    // inventory afterwards.
    ASSERT_TRUE(esperarQue([&] { return t.v->elecciones().empty(); }));
    EXPECT_TRUE(t.mensajes.esperar("«Jugo naranja» eliminado del catálogo."));
    EXPECT_TRUE(t.codigoDe("Jugo naranja").isEmpty());
    // Five items less the deleted one; "Arroz" still counts as owned.
    EXPECT_EQ(t.v->conteo()->text(), "4 productos en el catálogo · 1 ya están en tu inventario");
    // Esc inside the view goes back to the inventory.
    QTest::keyClick(t.v->busqueda(), Qt::Key_Escape);
    EXPECT_TRUE(esperarQue([&] { return t.pantalla->vistaCatalogo() == nullptr; }));
}

TEST(VistaCatalogo, NuevoEnElCatalogoProponeLaCategoriaYRevisaLosCampos) {
    ConCatalogo t;
    t.categoria("Bebidas");
    t.tocar(t.v->botonNuevo());
    auto* d = qobject_cast<DialogoItemCatalogo*>(t.dialogo());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Nuevo en el catálogo");
    // The category chosen in the filter is proposed in the new item's dialog.
    EXPECT_EQ(d->categoria()->valor(), "Bebidas");
    // Every missing field is told at once and nothing is stored.
    d->categoria()->ponerValor("");
    prueba_widgets::clicVentana(d->findChild<BotonPrincipal*>("guardarItem"));
    EXPECT_EQ(d->nombre()->error(), "Escribe el nombre del producto.");
    EXPECT_EQ(d->categoria()->error(), "Elige una categoría.");
    EXPECT_EQ(d->precio()->error(), "Escribe un precio mayor que $0.");
    // A name the catalogue refuses (the same as another item's) shows the refusal inside.
    d->nombre()->ponerTexto("jugo  NARANJA");
    d->categoria()->ponerValor("Bebidas");
    d->precio()->ponerTexto("1.500");
    prueba_widgets::clicVentana(d->findChild<BotonPrincipal*>("guardarItem"));
    EXPECT_FALSE(d->error().isEmpty());
    // A refusal leaves the dialog open, so the values can be corrected and saved again.
    EXPECT_FALSE(Dialogo::abiertos(t.ventana.get()).isEmpty());
    d->nombre()->ponerTexto("Té verde");
    QTest::keyClick(d->nombre()->entrada(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(t.sinDialogos());
    ASSERT_TRUE(t.mensajes.esperar("«Té verde» agregado al catálogo."));
    EXPECT_FALSE(t.codigoDe("Té verde").isEmpty());
    // The count follows the filter: three items of "Bebidas" plus "Té verde". The owned part is
    // missing because "Arroz" belongs to another category.
    EXPECT_EQ(t.v->conteo()->text(), "4 productos en el catálogo");

    // Changing a marked item marks it again at the end, with its new price and quantity 0.
    t.tocar(t.fila("Agua mineral"));
    t.tocar(t.fila("Jugo naranja"));
    // A quantity other than 0 is typed so that the reset after the change can be seen.
    t.v->filaElegida(t.codigoDe("Agua mineral"))->cantidad()->setText("5");
    t.tocar(t.fila("Agua mineral")->botonModificar());
    auto* m = qobject_cast<DialogoItemCatalogo*>(t.dialogo());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->titulo(), "Modificar en el catálogo");
    m->precio()->ponerTexto("990");
    prueba_widgets::clicVentana(m->findChild<BotonPrincipal*>("guardarItem"));
    ASSERT_TRUE(t.sinDialogos());
    ASSERT_TRUE(t.mensajes.esperar("Cambios guardados en el catálogo."));
    ASSERT_EQ(t.v->elecciones().size(), 2u);
    // "Agua mineral" was marked first, so finding it last shows that it was marked anew.
    EXPECT_EQ(t.v->elecciones().back()->item.nombre, "Agua mineral");
    // Choices hold price and quantity as the text of their fields, hence the comparison with
    // strings.
    EXPECT_EQ(t.v->elecciones().back()->precio, "990");
    EXPECT_EQ(t.v->elecciones().back()->cantidad, "0");
}

// Ctrl+S saves from any field of the item dialog, the drop-downs included.
TEST(VistaCatalogo, CtrlSGuardaDesdeCualquierCampoDelDialogo) {
    ConCatalogo t;
    // Each case pairs a label, used in the trace and in the item's name, with a function that
    // picks the field. It is a function because the dialog is a new one in each round.
    const struct {
        const char* caso;
        std::function<QWidget*(DialogoItemCatalogo*)> campo;
    } casos[] = {
        {"nombre", [](DialogoItemCatalogo* d) { return d->nombre()->entrada(); }},
        {"categoría", [](DialogoItemCatalogo* d) { return d->categoria()->desplegable(); }},
        {"unidad", [](DialogoItemCatalogo* d) { return d->unidad()->desplegable(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        t.tocar(t.v->botonNuevo());
        auto* d = qobject_cast<DialogoItemCatalogo*>(t.dialogo());
        ASSERT_NE(d, nullptr);
        // Each round needs its own name, as the catalogue would refuse a repeated one. fromUtf8
        // keeps the accent of "categoría".
        const QString nombre = QStringLiteral("Desde ") + QString::fromUtf8(c.caso);
        d->nombre()->ponerTexto(nombre);
        d->categoria()->ponerValor("Bebidas");
        d->precio()->ponerTexto("1.000");
        QWidget* campo = c.campo(d);
        campo->setFocus(Qt::TabFocusReason);
        // The key goes to whichever widget has the focus, so the test waits until that is the
        // field of this case.
        ASSERT_TRUE(esperarQue([&] { return QApplication::focusWidget() == campo; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(t.sinDialogos());
        EXPECT_FALSE(t.codigoDe(nombre).isEmpty());
    }
}

}  // namespace test_vista_catalogo

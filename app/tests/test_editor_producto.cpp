// The product editor and card: first values and focus, validation of every field at once, what a save stores
// (code and barcode, purchase price, stock), the profit line, the stock-change notice, quantities for the unit,
// the unsaved-changes state, the photo, deletion and keys; the cashier's card and the movements list.
#include "apoyo_inventario.h"
#include "dinero.h"
#include "pantallas/inventario/editor_producto.h"
#include "plataforma/complementos.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/interruptor.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace test_editor_producto {

using prueba_inventario::Banco;

namespace {
// The editor in the window, recording what it tells its host.
struct ConEditor {
    // The callbacks given to the editor write into these members, so the object must stay where it
    // is for as long as the editor may call them.
    Banco& b;
    EditorProducto* editor = nullptr;
    QList<Producto> guardados, eliminados;
    QList<bool> cambios;
    int cierres = 0;
    ConEditor(Banco& banco, OpcionesEditor o, bool conEliminar = false) : b(banco) {
        o.alGuardar = [this](const Producto& p) { guardados << p; };
        // Given only on request, so that the other tests run the editor with a host that takes no
        // deletions.
        if (conEliminar)
            o.alEliminar = [this](const Producto& p) { eliminados << p; };
        o.alCerrar = [this] { ++cierres; };
        o.alCambiar = [this](bool v) { cambios << v; };
        editor = new EditorProducto(*b.estado, std::move(o), b.ventana.get());
        // The size and the turn of the event loop lay the form out; clicks go through the window
        // by position and would miss widgets that are not yet placed.
        editor->setGeometry(0, 0, 480, 760);
        editor->show();
        QCoreApplication::processEvents();
    }
};

// Asks the window for its focus widget instead of using hasFocus, which is also false when the
// window itself is not active.
bool esperarFoco(QWidget* w) {
    return prueba_widgets::esperarQue([w] { return w->window()->focusWidget() == w; });
}

// insert replaces the selection and goes through the field's validation, as typing does. With an
// empty text it just deletes the selection, which is how tests clear a field.
void poner(QLineEdit* e, const QString& texto) {
    e->selectAll();
    e->insert(texto);
}

// The save button pressed as a person does: a click through the window.
void guardar(ConEditor& t) { prueba_widgets::clicVentana(t.editor->botonGuardar()); }

// A button of the form clicked through the window, once scrolled into view.
void clicEnFormulario(EditorProducto* editor, QWidget* boton) {
    editor->findChild<QScrollArea*>("desplazableEditor")->ensureWidgetVisible(boton);
    QCoreApplication::processEvents();
    prueba_widgets::clicVentana(boton);
}

// Options to edit a stored product, with its own category as the only one on offer. Tests that
// need another choice replace the list.
OpcionesEditor de(const Producto& p) {
    OpcionesEditor o;
    o.producto = p;
    o.categorias = {p.categoria};
    return o;
}

// A file picker that answers at once with the path it was given, without showing a window. It
// keeps the last request so that a test can check what the editor asked for; saving always answers
// that nothing was chosen.
class SelectorFijo : public plataforma::SelectorArchivos {
public:
    explicit SelectorFijo(std::optional<QString> ruta) : _ruta(std::move(ruta)) {}
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo p) override {
        peticion = p;
        co_return _ruta;
    }
    plataforma::PeticionArchivo peticion;

private:
    std::optional<QString> _ruta;
};
}  // namespace

TEST(EditorProducto, FocoYValoresDeUnProductoNuevo) {
    Banco b;
    {
        OpcionesEditor o;
        // With the code already known, from a scan for instance, the focus starts on the name. The
        // second editor below has no code and starts on the code field.
        o.codigoInicial = "7801234567890";
        ConEditor t(b, o);
        EXPECT_EQ(t.editor->campoCodigo()->texto(), "7801234567890");
        EXPECT_TRUE(esperarFoco(t.editor->campoNombre()->entrada()));
        EXPECT_EQ(t.editor->campoStock()->texto(), "0");
        EXPECT_EQ(t.editor->campoMinimo()->texto(), "0");
        EXPECT_EQ(t.editor->unidad(), Unidad::unid());
        EXPECT_TRUE(t.editor->filaActivo()->valor());
        EXPECT_EQ(t.editor->botonGuardar()->texto(), "Crear producto");
        EXPECT_EQ(t.editor->botonEliminar(), nullptr);
        // The window outlives this block, so the first editor is removed before another one opens
        // in its place and before t, which its callbacks point to, is gone.
        delete t.editor;
    }
    OpcionesEditor o;
    ConEditor t(b, o);
    EXPECT_TRUE(esperarFoco(t.editor->campoCodigo()->entrada()));
}

// Checks that a save does not stop at the first wrong field: six errors appear at once, and the
// same editor then saves when they are put right.
TEST(EditorProducto, ErroresDeTodosLosCamposALaVez) {
    Banco b;
    OpcionesEditor o;
    ConEditor t(b, o);
    // Stock and minimum start at "0", which is valid, so they have to be cleared to get their
    // errors.
    poner(t.editor->campoStock()->entrada(), "");
    poner(t.editor->campoMinimo()->entrada(), "");
    guardar(t);
    const struct {
        QString clave, mensaje;
    } casos[] = {
        {"codigo", "Escanea el código de barras o escribe uno."},
        {"nombre", "Escribe el nombre del producto."},
        {"categoria", "Elige una categoría."},
        {"precio", "Escribe a cuánto lo vendes."},
        {"stock", "Usa un número entero (0 es válido)."},
        {"minimo", "Usa un número entero (0 es válido)."},
    };
    for (const auto& c : casos)
        EXPECT_EQ(t.editor->errorDe(c.clave), c.mensaje) << c.clave.toStdString();
    // errorDe reads the editor's own record; these lines check that the message also reaches the
    // field the person sees.
    EXPECT_EQ(t.editor->campoCodigo()->error(), "Escanea el código de barras o escribe uno.");
    EXPECT_EQ(t.editor->campoCategoria()->error(), "Elige una categoría.");
    EXPECT_EQ(t.editor->campoPrecio()->error(), "Escribe a cuánto lo vendes.");
    EXPECT_EQ(t.editor->campoMinimo()->error(), "Usa un número entero (0 es válido).");
    EXPECT_TRUE(t.guardados.isEmpty());
    // The host was not told and the repository is still empty, so a refused form leaves no trace
    // on either side.
    EXPECT_EQ(b.pos().productos().contar(), 0);

    // Filled in, the errors go and the product is stored.
    poner(t.editor->campoCodigo()->entrada(), "  A-12 ");
    // The spaces around the code and the name are removed in what is stored, as the checks on the
    // saved product show.
    poner(t.editor->campoNombre()->entrada(), " Pan amasado ");
    t.editor->campoCategoria()->ponerValor("Panadería");
    poner(t.editor->campoPrecio()->entrada(), "1990");
    poner(t.editor->campoStock()->entrada(), "12");
    poner(t.editor->campoMinimo()->entrada(), "3");
    guardar(t);
    EXPECT_EQ(t.editor->errorDe("codigo"), "");
    EXPECT_EQ(t.editor->campoCodigo()->error(), "");
    ASSERT_EQ(t.guardados.size(), 1);
    const Producto p = t.guardados[0];
    EXPECT_EQ(p.sku, "A-12");
    EXPECT_EQ(p.nombre, "Pan amasado");
    EXPECT_EQ(p.categoria, "Panadería");
    EXPECT_EQ(p.precio, 1990);
    // The purchase price was never filled in, and that is kept as "not known" and not as zero.
    EXPECT_EQ(p.costo, std::nullopt);
    // Quantities are kept in thousandths: the typed 12 becomes 12000 and the minimum of 3 becomes
    // 3000.
    EXPECT_EQ(p.stockMilesimas, 12000);
    EXPECT_EQ(p.stockMinimoMilesimas, 3000);
    EXPECT_TRUE(p.activo);
    // What the host receives equals what the repository reads back, so the host may use it without
    // loading it again.
    EXPECT_EQ(b.pos().productos().porId(p.id), p);
}

// One field on the form stands for two stored values, the code and the barcode. Left alone, it
// must not change either; once edited, it replaces both.
TEST(EditorProducto, ElCodigoMostradoSinCambiosConservaCodigoYBarras) {
    Banco b;
    Producto p = b.producto("Bebida cola", "Bebidas");
    // The bench gives the product a sku of its own, so after this line it has two different codes.
    p.codigoBarras = "7801111111111";
    p = b.pos().productos().guardar(p, b.admin());
    {
        ConEditor t(b, de(p));
        // When there is a barcode, the field shows it instead of the sku.
        EXPECT_EQ(t.editor->campoCodigo()->texto(), "7801111111111");
        poner(t.editor->campoNombre()->entrada(), "Bebida cola 2 L");
        guardar(t);
        ASSERT_EQ(t.guardados.size(), 1);
        // If the shown text were simply written to the sku, this save, which changes only the
        // name, would overwrite it with the barcode.
        EXPECT_EQ(t.guardados[0].sku, p.sku);
        EXPECT_EQ(t.guardados[0].codigoBarras, std::optional<QString>("7801111111111"));
        delete t.editor;
    }
    // Loaded again because the first save changed the stored name; the earlier copy still has the
    // old one.
    p = *b.pos().productos().porId(p.id);
    ConEditor t(b, de(p));
    poner(t.editor->campoCodigo()->entrada(), "COLA2");
    guardar(t);
    ASSERT_EQ(t.guardados.size(), 1);
    EXPECT_EQ(t.guardados[0].sku, "COLA2");
    // The typed code becomes the sku and the old barcode is dropped, so the product no longer
    // answers to it.
    EXPECT_EQ(t.guardados[0].codigoBarras, std::nullopt);
}

TEST(EditorProducto, PrecioDeCompraVacioOCeroNoSeGuarda) {
    Banco b;
    Producto p = b.producto("Harina", "Almacén");
    p.costo = 4500;
    p = b.pos().productos().guardar(p, b.admin());
    for (const QString& texto : {QString(), QStringLiteral("0")}) {
        // Puts back the cost of 4500 that the previous round cleared, so both texts start from a
        // product that has one.
        b.pos().productos().guardar(p, b.admin());
        ConEditor t(b, de(*b.pos().productos().porId(p.id)));
        EXPECT_EQ(t.editor->campoCosto()->texto(), "4.500");
        poner(t.editor->campoCosto()->entrada(), texto);
        guardar(t);
        ASSERT_EQ(t.guardados.size(), 1) << texto.toStdString();
        // Cleared and "0" both end as no value, so a cost of zero is never taken for a real
        // purchase price.
        EXPECT_EQ(b.pos().productos().porId(p.id)->costo, std::nullopt) << texto.toStdString();
        // Each round opens its own editor in the same window, so this one has to go before the
        // next is created.
        delete t.editor;
    }
}

TEST(EditorProducto, LineaDeGanancia) {
    Banco b;
    // Sold by the kilo, so that the texts below show the unit's name after the amount.
    const Producto p = b.producto("Queso", "Fiambrería", Unidad::kilo(), 1000);
    ConEditor t(b, de(p));
    // The line gives the price less the cost: 1500 less 1000 is a gain of $500, and 800 less 1000
    // is told as a loss of $200 without a sign. Equal prices have their own sentence, and without
    // a cost or with a cost of zero there is nothing to compare, so the line is empty.
    const struct {
        QString costo, precio, texto;
    } casos[] = {
        {"1.000", "1.500", "Ganas $500 por kilo"},
        {"1.000", "1.000", "Lo vendes al mismo precio que lo compraste: no ganas nada."},
        {"1.000", "800", "Lo vendes más barato que lo que te costó: pierdes $200 por kilo."},
        {"", "800", ""},
        {"0", "800", ""},
    };
    for (const auto& c : casos) {
        poner(t.editor->campoCosto()->entrada(), c.costo);
        poner(t.editor->campoPrecio()->entrada(), c.precio);
        EXPECT_EQ(t.editor->textoGanancia(), c.texto) << c.costo.toStdString() << " " << c.precio.toStdString();
    }
}

// The unit decides which characters the quantity fields accept and what a save allows. Changing
// the unit does not rewrite what was typed, so the save has to check it again.
TEST(EditorProducto, CantidadesSegunLaUnidad) {
    Banco b;
    OpcionesEditor o;
    ConEditor t(b, o);
    QLineEdit* stock = t.editor->campoStock()->entrada();
    stock->clear();
    QTest::keyClicks(stock, "2,5");
    EXPECT_EQ(stock->text(), "25");  // whole units: the comma is dropped as typed
    EXPECT_EQ(t.editor->campoStock()->sufijo(), "un");

    // Sold in parts: "2,5" stays; back to whole units it stays too, and the save refuses it.
    pruebas::esperar(t.editor->campoUnidad()->elegir(t.editor->campoUnidad()->desplegable()->findData("kilo")));
    EXPECT_EQ(t.editor->unidad(), Unidad::kilo());
    EXPECT_EQ(t.editor->campoStock()->sufijo(), "kg");
    stock->clear();
    // The comma now passes and the letter is still dropped, so it is the unit that decides and not
    // a filter that was switched off.
    QTest::keyClicks(stock, "2,5x");
    EXPECT_EQ(stock->text(), "2,5");
    pruebas::esperar(t.editor->campoUnidad()->elegir(t.editor->campoUnidad()->desplegable()->findData("unidad")));
    // Turning "2,5" into "25" or "2" on a change of unit would store a quantity nobody typed; it
    // stays as it is until the save refuses it.
    EXPECT_EQ(stock->text(), "2,5");
    guardar(t);
    EXPECT_EQ(t.editor->errorDe("stock"), "Usa un número entero (0 es válido).");
    pruebas::esperar(t.editor->campoUnidad()->elegir(t.editor->campoUnidad()->desplegable()->findData("metro")));
    // The other required fields are still empty, so this save stores nothing. It only runs the
    // checks again: "2,5" is valid for a product sold by the metre.
    guardar(t);
    EXPECT_EQ(t.editor->errorDe("stock"), "");
    EXPECT_EQ(t.editor->errorDe("minimo"), "");
}

// On a short screen the wheel scrolls the form: over a closed drop-down, focused or not (a choice made with the
// mouse leaves it focused under the pointer), it leaves the category and the unit as they were and never takes
// the focus.
TEST(EditorProducto, LaRuedaDesplazaElFormularioSinCambiarLosDesplegables) {
    Banco b;
    const Producto p = b.producto("Arroz", "Abarrotes", Unidad::kilo());
    // A second category gives the wheel somewhere to go; with a single entry the index would stay
    // the same for the wrong reason.
    b.pos().productos().crearCategoria("Aseo", b.admin());
    OpcionesEditor o = de(p);
    o.categorias = {"Abarrotes", "Aseo"};
    ConEditor t(b, o);
    t.editor->setGeometry(0, 0, 480, 420);
    QCoreApplication::processEvents();
    QScrollBar* barra = t.editor->findChild<QScrollArea*>("desplazableEditor")->verticalScrollBar();
    // The whole test depends on the form being taller than the editor. If it fits, there is
    // nothing to scroll.
    ASSERT_GT(barra->maximum(), 0);
    QComboBox* categoria = t.editor->campoCategoria()->desplegable();
    QComboBox* unidad = t.editor->campoUnidad()->desplegable();
    for (bool enfocado : {false, true})
        for (QComboBox* d : {categoria, unidad}) {
            SCOPED_TRACE(d->currentText().toStdString() + (enfocado ? " con foco" : " sin foco"));
            barra->setValue(0);
            t.editor->findChild<QScrollArea*>("desplazableEditor")->ensureWidgetVisible(d);
            // Taken after bringing the drop-down into view, because that scrolls the form too and
            // must not be counted as the wheel's work.
            const int arriba = barra->value();
            if (enfocado) {
                d->setFocus(Qt::MouseFocusReason);
                ASSERT_TRUE(esperarFoco(d));
            } else {
                // Puts the focus somewhere known, so that the later check would notice the wheel
                // giving it to the drop-down.
                t.editor->campoNombre()->entrada()->setFocus();
                ASSERT_TRUE(esperarFoco(t.editor->campoNombre()->entrada()));
            }
            const int antes = d->currentIndex();
            prueba_widgets::ruedaVentana(d, 1);
            EXPECT_EQ(d->currentIndex(), antes);
            EXPECT_EQ(d->hasFocus(), enfocado);
            // If showing the drop-down already took the form to its end, the wheel cannot move it
            // further and only the other checks apply.
            if (arriba < barra->maximum()) {
                EXPECT_GT(barra->value(), arriba);
            }
            EXPECT_EQ(b.abiertos(), 0);
        }
    EXPECT_EQ(t.editor->campoCategoria()->valor(), "Abarrotes");
    EXPECT_EQ(t.editor->unidad(), Unidad::kilo());
    // The rounds together must leave the form unchanged, or closing it would ask about changes
    // nobody made.
    EXPECT_FALSE(t.editor->cambios());
}

// Esc on an open drop-down list closes the list only; the next Esc closes the editor.
TEST(EditorProducto, EscConLaListaAbiertaCierraSoloLaLista) {
    Banco b;
    const Producto p = b.producto("Arroz", "Abarrotes", Unidad::kilo());
    ConEditor t(b, de(p));
    QComboBox* categoria = t.editor->campoCategoria()->desplegable();
    categoria->setFocus();
    ASSERT_TRUE(esperarFoco(categoria));
    categoria->showPopup();
    // The list is a popup window of its own; the key has to arrive while it is open, or it would
    // go to the editor.
    ASSERT_TRUE(prueba_widgets::esperarQue([] { return QApplication::activePopupWidget() != nullptr; }));
    prueba_widgets::teclaVentana(b.ventana.get(), Qt::Key_Escape, "\x1b", 10'000'000);
    ASSERT_TRUE(prueba_widgets::esperarQue([] { return QApplication::activePopupWidget() == nullptr; }));
    // Lets a second effect of the same key arrive before checking that the editor did not ask to
    // be closed.
    QCoreApplication::processEvents();
    EXPECT_EQ(t.cierres, 0);
    EXPECT_EQ(t.editor->campoCategoria()->valor(), "Abarrotes");
    prueba_widgets::teclaVentana(b.ventana.get(), Qt::Key_Escape, "\x1b", 10'000'500);
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return t.cierres == 1; }));
}

TEST(EditorProducto, StockNegativoYAvisoDeCambio) {
    Banco b;
    // The last argument is the stock in thousandths, so the product starts with 10 units.
    Producto p = b.producto("Clavos", "Ferretería", Unidad(), 100, 10000);
    {
        ConEditor t(b, de(p));
        EXPECT_EQ(t.editor->avisoStock(), "");
        poner(t.editor->campoStock()->entrada(), "4");
        EXPECT_EQ(t.editor->avisoStock(),
                  "El stock cambiará de 10 un a 4 un. Quedará registrado como ajuste manual.");
        // The notice compares the typed amount with the stored one, so typing the original number
        // again takes it away.
        poner(t.editor->campoStock()->entrada(), "10");
        EXPECT_EQ(t.editor->avisoStock(), "");
        delete t.editor;
    }
    // A stock below zero after sales without stock shows as "-3" and cannot be saved unchanged.
    p.stockMilesimas = -3000;
    // The negative stock exists only in this copy and is never stored: the editor works from the
    // product it is handed.
    ConEditor t(b, de(p));
    EXPECT_EQ(t.editor->campoStock()->texto(), "-3");
    guardar(t);
    EXPECT_EQ(t.editor->errorDe("stock"),
              "El stock quedó negativo por ventas sin existencia. Escribe lo que hay realmente.");
    EXPECT_TRUE(t.guardados.isEmpty());
    // The editable form has no thousands separator and drops trailing zeros: 2500750 thousandths
    // is 2500,75 and 12000 is 12.
    EXPECT_EQ(inventario::cantidadEditable(2500750), "2500,75");
    EXPECT_EQ(inventario::cantidadEditable(12000), "12");
}

// Unsaved changes are found by comparing the form with its first state, not by counting edits, and
// the host is told only when the answer changes.
TEST(EditorProducto, CambiosSinGuardarSiguenLaFirma) {
    Banco b;
    const Producto p = b.producto("Té", "Almacén");
    ConEditor t(b, de(p));
    QLineEdit* nombre = t.editor->campoNombre()->entrada();
    nombre->setFocus();
    nombre->end(false);
    QTest::keyClick(nombre, Qt::Key_A);
    QTest::keyClick(nombre, Qt::Key_B);
    QTest::keyClick(nombre, Qt::Key_Backspace);
    QTest::keyClick(nombre, Qt::Key_Backspace);
    // Four keys give two calls: the first letter makes the form different, the second changes
    // nothing new, and the last backspace restores the name.
    EXPECT_EQ(t.cambios, (QList<bool>{true, false}));
    // The switch and the unit count too, and going back counts as unchanged.
    t.editor->filaActivo()->interruptor()->click();
    t.editor->filaActivo()->interruptor()->click();
    pruebas::esperar(t.editor->campoUnidad()->elegir(t.editor->campoUnidad()->desplegable()->findData("kilo")));
    // Two clicks on the switch add true and false; the unit, which was not kilo, adds the final
    // true and stays changed.
    EXPECT_EQ(t.cambios, (QList<bool>{true, false, true, false, true}));
    EXPECT_TRUE(t.editor->cambios());
}

TEST(EditorProducto, ElRepositorioRechazaYElAvisoQuedaAbajo) {
    Banco b;
    b.producto("Pan", "Panadería");
    // The bench chooses the sku itself, so the test looks it up by name to provoke the clash.
    const QString usado = b.pos().productos().buscar(5, "Pan").at(0).sku;
    OpcionesEditor o;
    o.codigoInicial = usado;
    o.nombreInicial = "Pan integral";
    ConEditor t(b, o);
    // The form has to be complete and valid, so that the refusal comes from the repository and not
    // from the editor's own checks.
    t.editor->campoCategoria()->ponerValor("Panadería");
    poner(t.editor->campoPrecio()->entrada(), "500");
    guardar(t);
    // Has to stop the test when there is no error, because the next line reads the value inside.
    ASSERT_TRUE(t.editor->errorGeneral());
    EXPECT_EQ(*t.editor->errorGeneral(),
              "El código " + usado + " ya está guardado en «Pan». No se guardó: usa otro código.");
    auto* aviso = t.editor->findChild<Aviso*>("avisoError");
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->texto(), *t.editor->errorGeneral());
    EXPECT_TRUE(t.guardados.isEmpty());
    // The refusal leaves the form as it was typed, so only the code has to be changed before
    // trying again.
    EXPECT_EQ(t.editor->campoNombre()->texto(), "Pan integral");
}

// The editor opens for a cashier and lets the name be typed; the save is what gets refused, and
// the stored product keeps its old name.
TEST(EditorProducto, UnCajeroNoGuardaNiElimina) {
    Banco b(false);
    const Producto p = b.producto("Té", "Almacén");
    ConEditor t(b, de(p), true);
    poner(t.editor->campoNombre()->entrada(), "Té verde");
    guardar(t);
    EXPECT_TRUE(t.editor->errorGeneral().value_or("").startsWith("Solo un administrador puede"));
    EXPECT_EQ(b.pos().productos().porId(p.id)->nombre, "Té");
}

TEST(EditorProducto, EliminarPreguntaYAvisaAlAnfitrion) {
    Banco b;
    const Producto p = b.producto("Té", "Almacén");
    ConEditor t(b, de(p), true);
    ASSERT_NE(t.editor->botonEliminar(), nullptr);
    prueba_widgets::clicVentana(t.editor->botonEliminar());
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return b.dialogo<Dialogo>() != nullptr; }));
    Dialogo* pregunta = b.dialogo<Dialogo>();
    EXPECT_EQ(pregunta->titulo(), "¿Eliminar «Té»?");
    pregunta->cerrar(0);
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return b.abiertos() == 0; }));
    // The editor resumes after the question closes. This turn lets it do so before checking that a
    // cancelled deletion removed nothing and told nobody.
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.pos().productos().porId(p.id));
    EXPECT_TRUE(t.eliminados.isEmpty());

    prueba_widgets::clicVentana(t.editor->botonEliminar());
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return b.dialogo<Dialogo>() != nullptr; }));
    b.dialogo<Dialogo>()->cerrar(1);
    // Waits for the host to be told and not just for the question to close, because the deletion
    // happens in between.
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return !t.eliminados.isEmpty(); }));
    EXPECT_FALSE(b.pos().productos().porId(p.id));
    ASSERT_EQ(t.eliminados.size(), 1);
    // The host receives the product as it was, since by then it can no longer be loaded by its id.
    EXPECT_EQ(t.eliminados[0].id, p.id);
}

TEST(EditorProducto, TeclasGuardarYCerrar) {
    Banco b;
    const Producto p = b.producto("Té", "Almacén");
    ConEditor t(b, de(p));
    // Qt matches shortcuts only in the active window, so Ctrl+S would do nothing without this.
    QApplication::setActiveWindow(b.ventana.get());
    QLineEdit* nombre = t.editor->campoNombre()->entrada();
    nombre->setFocus();
    ASSERT_TRUE(esperarFoco(nombre));
    poner(nombre, "Té rojo");
    // Sent to the name field, to show that the shortcut works while a field is being typed in.
    QTest::keyClick(nombre, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(t.guardados.size(), 1);
    EXPECT_EQ(t.guardados[0].nombre, "Té rojo");
    QTest::keyClick(nombre, Qt::Key_Escape);
    EXPECT_EQ(t.cierres, 1);
}

TEST(EditorProducto, FotoFaltanteEligeYQuita) {
    Banco b;
    Producto p = b.producto("Té", "Almacén");
    // The path is stored but the file does not exist, as when the photo was moved away. The form
    // then offers to add a photo, shows its note and has nothing to remove.
    p.fotoPath = b.dir.filePath("no_esta.jpg");
    p = b.pos().productos().guardar(p, b.admin());
    ConEditor t(b, de(p));
    EXPECT_EQ(t.editor->botonFoto()->text(), "Agregar foto");
    EXPECT_TRUE(t.editor->notaFoto()->isVisible());
    EXPECT_FALSE(t.editor->botonQuitarFoto()->isVisible());
    // Saved without touching the photo: the path stays as it was.
    guardar(t);
    ASSERT_EQ(t.guardados.size(), 1);
    // A save must not clear the path just because the file cannot be found now.
    EXPECT_EQ(t.guardados[0].fotoPath, p.fotoPath);

    const QString imagen = b.dir.filePath("elegida.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(imagen));
    auto selector = std::make_shared<SelectorFijo>(imagen);
    // The selector is registered for the whole program and stays until another takes its place, as
    // happens further down.
    plataforma::registrarSelectorArchivos(selector);
    clicEnFormulario(t.editor, t.editor->botonFoto());
    // The product already names a (missing) photo: wait for the copy of the chosen one, not for any photo.
    const QString carpetaFotos = QDir(b.dir.path()).filePath("fotos/");
    ASSERT_TRUE(prueba_widgets::esperarQue(
        [&] { return t.editor->foto() && t.editor->foto()->startsWith(carpetaFotos); }));
    EXPECT_EQ(selector->peticion.textoConfirmar, "Usar foto");
    ASSERT_EQ(selector->peticion.tipos.size(), 1);
    EXPECT_EQ(selector->peticion.tipos[0].etiqueta, "Imágenes");
    EXPECT_EQ(selector->peticion.tipos[0].extensiones, (QStringList{"jpg", "jpeg", "png", "webp"}));
    ASSERT_TRUE(t.editor->foto());
    // The editor refers to its own copy in the fotos folder, so the product does not depend on the
    // file the person picked.
    EXPECT_TRUE(QFileInfo::exists(*t.editor->foto()));
    EXPECT_EQ(t.editor->botonFoto()->text(), "Cambiar foto");
    EXPECT_TRUE(t.editor->botonQuitarFoto()->isVisible());
    EXPECT_FALSE(t.editor->notaFoto()->isVisible());
    // Kept before removing the photo, because afterwards the editor no longer knows the path.
    const QString copia = *t.editor->foto();
    t.editor->botonQuitarFoto()->click();
    EXPECT_FALSE(t.editor->foto());
    EXPECT_TRUE(QFileInfo::exists(copia));  // photo files are never deleted

    // A file that cannot be read is told, and the photo stays as it was.
    plataforma::registrarSelectorArchivos(std::make_shared<SelectorFijo>(b.dir.filePath("no_hay.png")));
    prueba_widgets::Mensajes mensajes([&] { return b.ventana.get(); });
    mensajes.marcar();
    clicEnFormulario(t.editor, t.editor->botonFoto());
    EXPECT_TRUE(prueba_widgets::esperarQue(
        [&] { return mensajes.texto() == "No se pudo copiar la foto. Prueba con otra imagen."; }));
    // The photo had just been removed, so staying as it was means that there is still none after
    // the failed copy.
    EXPECT_FALSE(t.editor->foto());
}

TEST(FichaProducto, ValoresYColorDelStock) {
    Banco b(false);
    // The warning colour includes the minimum itself: with a minimum of 5000, a stock of 5000 is
    // marked and one of 6000 is not.
    const struct {
        qint64 stock;
        bool alerta;
    } casos[] = {{5000, true}, {6000, false}};
    for (const auto& c : casos) {
        Producto p = b.producto("Queso", "Fiambrería", Unidad::kilo(), 8990, c.stock);
        p.stockMinimoMilesimas = 5000;
        // Printed as money this would read "5.000", while the minimum of the same number reads "5
        // kg", so the search below can only be caught by the purchase price.
        p.costo = 5000;
        p = b.pos().productos().guardar(p, b.admin());
        int cierres = 0;
        FichaProducto f(*b.estado, p, [&cierres] { ++cierres; });
        // Each row is found by an object name made of "fila" and its label, so renaming a label
        // breaks these lookups.
        auto valor = [&f](const QString& k) { return f.findChild<FilaValor*>("fila" + k)->valor(); };
        EXPECT_EQ(valor("Código")->texto(), p.sku);
        EXPECT_EQ(valor("Categoría")->texto(), "Fiambrería");
        EXPECT_EQ(valor("Unidad")->texto(), "Kilo");
        EXPECT_EQ(valor("Precio")->texto(), "$8.990");
        EXPECT_EQ(valor("Stock")->texto(), dinero::formatearCantidadUnidad(c.stock, Unidad::kilo()));
        // Compares two truth values, so one line covers both cases: the colour must be there when
        // the alert is due and absent otherwise.
        EXPECT_EQ(valor("Stock")->color() == QColor(0xFF8A5100u), c.alerta) << c.stock;
        EXPECT_EQ(valor("Stock mínimo")->texto(), "5 kg");
        // The purchase price is not shown to a cashier.
        for (auto* fv : f.findChildren<FilaValor*>())
            EXPECT_FALSE(fv->valor()->texto().contains("5.000"));
        f.findChild<QToolButton*>("botonCerrar")->click();
        EXPECT_EQ(cierres, 1);
    }
}

// Three movements of one product, each from a different source: the first stock of 2 kg, a manual
// edit down to 1,5 kg, and a count that confirms 1,5 kg.
TEST(Movimientos, FilasConSignoYSinMovimientos) {
    Banco b;
    Producto p = b.producto("Queso", "Fiambrería", Unidad::kilo(), 8990, 2000);
    {
        // No product has this id, which gives the list with nothing to show: a single row with the
        // message.
        Movimientos vacio(*b.estado, "otro", Unidad::kilo());
        EXPECT_EQ(vacio.filas(), QStringList{"Sin movimientos registrados."});
    }
    p.stockMilesimas = 1500;
    b.pos().productos().guardar(p, b.admin());
    b.pos().productos().registrarMovimiento("Conteo", p.id, 1500, 1500, "ajuste", b.admin().id);
    Movimientos m(*b.estado, p.id, Unidad::kilo());
    const QStringList filas = m.filas();
    // Stops the test if a row is missing, because the next lines read three rows by position.
    ASSERT_EQ(filas.size(), 3);
    const QStringList partes0 = filas[0].split(" | ");
    const QStringList partes1 = filas[1].split(" | ");
    const QStringList partes2 = filas[2].split(" | ");
    // The change is the third of the columns separated by " | ".
    QStringList cambios{partes0[2], partes1[2], partes2[2]};
    // The three were stored moments apart, so their order in the list is not relied on. Sorting
    // gives a fixed one: "+" comes before "0", and the minus sign after both.
    cambios.sort();
    // The minus is the character U+2212 and not a hyphen, so a plain "-0,5 kg" would not match.
    EXPECT_EQ(cambios, (QStringList{"+2 kg", "0 kg", QString(QChar(0x2212)) + "0,5 kg"}));
    for (const QString& f : filas)
        EXPECT_TRUE(QRegularExpression("^.* \\| [0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2} \\| .*$").match(f).hasMatch())
            << f.toStdString();
    EXPECT_TRUE(filas.join("\n").contains("queda 1,5 kg"));
    EXPECT_TRUE(filas.join("\n").contains("Edición manual"));
}

TEST(EditorProducto, UnAvisoLargoSeMuestraEntero) {
    Banco b;
    OpcionesEditor o;
    o.aviso = "No hay ningún producto con «7809999000011». Completa los datos y presiona «Crear producto»: quedará "
              "en el inventario y en esta venta.";
    ConEditor t(b, o);
    // Narrow enough for the long notice to need several lines, which is where a label of fixed
    // height would cut it.
    t.editor->setGeometry(0, 0, 300, 700);
    prueba_widgets::asentar();
    auto* aviso = t.editor->findChild<Aviso*>("avisoEditor");
    ASSERT_NE(aviso, nullptr);
    auto* texto = aviso->findChild<QLabel*>();
    ASSERT_NE(texto, nullptr);
    // heightForWidth is the height the wrapped text needs at the label's present width; anything
    // less would hide its last lines.
    EXPECT_GE(texto->height(), texto->heightForWidth(texto->width()));
}

}  // namespace test_editor_producto

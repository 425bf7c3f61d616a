// The register's new-product dialog on its own: code or name from the unmatched text, closing with and without
// typed data, and the stored product handed back.
#include "apoyo_inventario.h"
#include "apoyo_tarvo.h"
#include "apoyo_teclado.h"
#include "pantallas/inventario/editor_producto.h"
#include "pantallas/inventario/producto_nuevo.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"

#include <QLineEdit>

namespace test_producto_nuevo {

using prueba_inventario::Banco;

// Text with a digit is taken as a code and leaves the name empty. Text without digits becomes the
// name, with its first letter in capitals, and the product gets the next free code.
TEST(ProductoNuevo, CodigoONombreSegunElTexto) {
    Banco b;
    // Both name cases expect this same code, so opening a dialog and dropping it does not use a
    // code up.
    const QString siguiente = b.pos().productos().codigoNuevo();
    const struct {
        QString texto, codigo;
        std::optional<QString> nombre;
    } casos[] = {
        {"pan amasado", siguiente, QString("Pan amasado")},
        {"ABC", siguiente, QString("ABC")},
        {"A-12", "A-12", std::nullopt},
        {"7801234567890", "7801234567890", std::nullopt},
    };
    for (const auto& c : casos) {
        // Built directly and not opened, since its fields are filled on construction.
        DialogoProductoNuevo d(b.ventana.get(), *b.estado, c.texto);
        EXPECT_EQ(d.codigo(), c.codigo) << c.texto.toStdString();
        EXPECT_EQ(d.nombre(), c.nombre) << c.texto.toStdString();
        EXPECT_EQ(d.editor()->campoCodigo()->texto(), c.codigo);
    }
}

TEST(ProductoNuevo, CerrarPreguntaSoloConCambiosYGuardarDevuelveElProducto) {
    Banco b;
    b.pos().productos().crearCategoria("Panadería", b.admin());
    // Without changes Esc closes it at once.
    auto t1 = DialogoProductoNuevo::abrir(b.ventana.get(), *b.estado, "pan amasado");
    auto* d = b.dialogo<DialogoProductoNuevo>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->categorias(), QStringList{"Panadería"});
    prueba_teclado::tecla(d->editor()->campoNombre()->entrada(), Qt::Key_Escape);
    // The task is moved in because a QCoro task cannot be copied; an empty result means closed
    // without a product.
    EXPECT_EQ(pruebas::esperar(std::move(t1)), std::nullopt);

    // With changes it asks; declining keeps it open, confirming closes it without a product.
    auto t2 = DialogoProductoNuevo::abrir(b.ventana.get(), *b.estado, "pan amasado");
    d = b.dialogo<DialogoProductoNuevo>();
    ASSERT_NE(d, nullptr);
    // Inserted at the cursor, which sits at the end, so the name becomes «Pan amasado grande».
    d->editor()->campoNombre()->entrada()->insert(" grande");
    EXPECT_TRUE(d->cambios());
    prueba_teclado::tecla(d->editor()->campoNombre()->entrada(), Qt::Key_Escape);
    // The question is a second dialog on top of the product's.
    ASSERT_EQ(b.abiertos(), 2);
    Dialogo* pregunta = b.dialogo<Dialogo>();
    EXPECT_EQ(pregunta->titulo(), "¿Descartar el producto nuevo?");
    // Answers no to discarding.
    pregunta->cerrar(0);
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return b.abiertos() == 1; }));
    prueba_widgets::asentar();
    // The same object is still open, so the typed name survives and is what gets saved below.
    ASSERT_EQ(b.dialogo<DialogoProductoNuevo>(), d);

    // Saving hands back the stored product.
    d->editor()->campoCategoria()->ponerValor("Panadería");
    d->editor()->campoPrecio()->entrada()->insert("1500");
    d->editor()->guardar();
    // This is the task started before the question: declining did not end it, and saving now does.
    const std::optional<Producto> p = pruebas::esperar(std::move(t2));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nombre, "Pan amasado grande");
    // Read from the store, to show that the price typed as text was saved as a number.
    EXPECT_EQ(b.pos().productos().porId(p->id)->precio, 1500);
}

TEST(ProductoNuevo, LaCajaLoAbreParaUnAdministradorYAgregaElCreado) {
    prueba_tarvo::ConTarvo t;
    ASSERT_NE(t.t, nullptr);
    t.escribir("pan amasado");
    t.enter();
    // Enter opens the dialog some time later, so it is waited for; the last open dialog is taken,
    // and the cast gives null if it is of another kind.
    auto* d = prueba_widgets::esperarQue([&] { return !Dialogo::abiertos(t.t).isEmpty(); })
                  ? qobject_cast<DialogoProductoNuevo*>(Dialogo::abiertos(t.t).last())
                  : nullptr;
    ASSERT_NE(d, nullptr);
    d->editor()->campoCategoria()->ponerValor("Panadería");
    d->editor()->campoPrecio()->entrada()->insert("1500");
    d->editor()->guardar();
    // The line is added once the dialog has handed its product back to the register.
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return t.carrito().lineas.size() == 1; }));
    EXPECT_EQ(t.carrito().lineas[0].nombre, "Pan amasado");
    EXPECT_EQ(t.mensaje(),
              "«Pan amasado» quedó guardado en el inventario y agregado a la venta.");
}

// The same unmatched text that opens the dialog for an administrator gives a cashier a message,
// and the register stays free of dialogs.
TEST(ProductoNuevo, UnCajeroRecibeElMensaje) {
    prueba_tarvo::ConTarvo t({1920, 1080}, false);
    ASSERT_NE(t.t, nullptr);
    t.escribir("7801234567890");
    t.enter();
    EXPECT_TRUE(Dialogo::abiertos(t.t).isEmpty());
    EXPECT_EQ(t.mensaje(),
              "No se encontró «7801234567890». Revisa el código o pide a un administrador que lo agregue.");
}

}  // namespace test_producto_nuevo

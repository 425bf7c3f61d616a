// Renders the product, category and unit forms and dialogs at the two usual window sizes to
// build/<preset>/capturas_formularios, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_inventario.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pantallas/inventario/editor_producto.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

namespace test_capturas_formularios {

using prueba_inventario::Banco;

namespace {
void guardar(QWidget* w, const QString& nombre) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_formularios"), nombre);
}

// Closes whatever dialogs are open with the answer 0 and runs the pending events, so the next
// picture does not show remains of the previous dialog.
void cerrarTodo(Banco& b) {
    for (Dialogo* d : Dialogo::abiertos(b.ventana.get()))
        d->cerrar(0);
    QCoreApplication::processEvents();
}

const QList<QSize> kTamanos{QSize(1366, 768), QSize(1920, 1080)};

// Gives for example "_1366x768". The size goes into the file name because each picture is taken
// once per size, and the second would otherwise overwrite the first.
QString sufijo(QSize t) { return QString("_%1x%2").arg(t.width()).arg(t.height()); }

// The scale belongs to a single shared object, not to the window: it outlives the Banco, so each
// test sets it for every size and puts it back to 1.0 at the end.
void escalar(QSize t) { Escala::instancia().poner(AjustePantalla::escalaPara(QSizeF(t), 1.0, 1.0)); }
}  // namespace

TEST(CapturasFormularios, CategoriasYUnidades) {
    for (const QSize t : kTamanos) {
        Banco b(true, t);
        escalar(t);
        b.ventana->setProperty("fondo", "pagina");
        const Unidad litro = b.pos().productos().crearUnidad("Litro", true, b.admin());
        // A name of 27 letters, close to the limit of 30, to see how a long unit fits in the
        // fields and rows.
        const Unidad saco = b.pos().productos().crearUnidad("Saco de 25 kilos de cemento", false, b.admin());
        // Hidden so that the picture of the units dialog includes a hidden row next to the offered
        // ones.
        b.pos().productos().mostrarUnidad(litro, false, b.admin());
        for (const QString& n : {QStringLiteral("Jugo"), QStringLiteral("Agua"), QStringLiteral("Bebida cola")})
            b.producto(n, "Bebidas");
        b.producto("Cemento", "Construcción", saco);

        auto* panel = new QWidget(b.ventana.get());
        auto* col = new QVBoxLayout(panel);
        // Four fields in one picture: a category with a value, an empty one with its error, a
        // custom unit and a built-in one. The last two differ in the pencil, which a built-in unit
        // does not have.
        auto* cat = new CampoCategoria(*b.estado, {"Bebidas", "Aseo"}, panel);
        cat->ponerValor("Bebidas");
        auto* catVacia = new CampoCategoria(*b.estado, {}, panel);
        catVacia->ponerError("Elige una categoría.");
        auto* uni = new CampoUnidad(*b.estado, saco, "Unidad de medida", panel);
        auto* uni2 = new CampoUnidad(*b.estado, Unidad::kilo(), "Unidad de medida", panel);
        col->addWidget(cat);
        col->addWidget(catVacia);
        col->addWidget(uni);
        col->addWidget(uni2);
        col->addStretch(1);
        panel->setGeometry(40, 40, px(460), t.height() - 80);
        panel->show();
        guardar(b.ventana.get(), "campos" + sufijo(t));
        cat->desplegable()->showPopup();
        // The drop-down list is a window of its own, so a picture of the main window would leave
        // it out; the view's window is taken instead.
        guardar(cat->desplegable()->view()->window(), "lista_categorias" + sufijo(t));
        cat->desplegable()->hidePopup();

        // The tasks t1 to t5 end when their dialogs close, and cerrarTodo closes each dialog
        // before the next one opens. They are kept and waited for at the end of the pass, while
        // the Banco they work with still exists.
        auto t1 = DialogoRenombrarCategoria::abrir(b.ventana.get(), b.pos(), b.admin(), "Bebidas");
        guardar(b.ventana.get(), "renombrar_categoria" + sufijo(t));
        // The error is set by hand, so the picture does not depend on a refused save.
        b.dialogo<DialogoRenombrarCategoria>()->campo()->ponerError("La categoría «Aseo» ya existe. Elige otro nombre.");
        guardar(b.ventana.get(), "renombrar_categoria_error" + sufijo(t));
        cerrarTodo(b);
        auto t2 = DialogoNuevaCategoria::abrir(b.ventana.get(), b.pos(), b.admin());
        guardar(b.ventana.get(), "nueva_categoria" + sufijo(t));
        cerrarTodo(b);
        auto t3 = DialogoUnidad::abrir(b.ventana.get(), b.pos(), b.admin(), std::nullopt);
        b.dialogo<DialogoUnidad>()->campo()->entrada()->insert("Litros");
        guardar(b.ventana.get(), "nueva_unidad" + sufijo(t));
        cerrarTodo(b);
        auto t4 = DialogoUnidad::abrir(b.ventana.get(), b.pos(), b.admin(), saco);
        guardar(b.ventana.get(), "corregir_unidad" + sufijo(t));
        cerrarTodo(b);
        auto t5 = DialogoUnidades::abrir(b.ventana.get(), b.pos(), b.admin());
        b.dialogo<DialogoUnidades>()->ponerVisible(litro, false);
        guardar(b.ventana.get(), "unidades" + sufijo(t));
        cerrarTodo(b);
        pruebas::esperar(std::move(t1));
        pruebas::esperar(std::move(t2));
        pruebas::esperar(std::move(t3));
        pruebas::esperar(std::move(t4));
        pruebas::esperar(std::move(t5));
    }
    // Undoes the last escalar(), so that tests run later in the same process do not inherit the
    // scale of 1920x1080.
    Escala::instancia().poner(1.0);
}

TEST(CapturasFormularios, EditorYFicha) {
    for (const QSize t : kTamanos) {
        Banco b(true, t);
        escalar(t);
        b.ventana->setProperty("fondo", "pagina");
        Producto p = b.producto("Queso mantecoso laminado de la casa", "Fiambrería", Unidad::kilo(), 8990, 12500);
        p.costo = 6500;
        p.codigoBarras = "7801234567890";
        p.stockMinimoMilesimas = 2000;
        // guardar() returns the stored product, and the next change starts from that result rather
        // than from the copy built here.
        p = b.pos().productos().guardar(p, b.admin());
        // Stock is kept in thousandths: 10250 is 10,25 kilos, above the minimum of 2000, which is
        // 2 kilos.
        p.stockMilesimas = 10250;
        p = b.pos().productos().guardar(p, b.admin(), "Venta");
        const int ancho = px(480);
        {
            OpcionesEditor o;
            o.producto = p;
            o.categorias = {"Fiambrería", "Lácteos"};
            // Does nothing, as the test does not delete the product.
            o.alEliminar = [](const Producto&) {};
            auto* e = new EditorProducto(*b.estado, o, b.ventana.get());
            // Places the editor against the right edge with the same margin above, below and
            // beside it. If px() returned its argument unchanged, a window 1366 wide would put the
            // left edge at 1366 - 480 - 24 = 862.
            e->setGeometry(t.width() - ancho - px(24), px(24), ancho, t.height() - 2 * px(24));
            e->show();
            // Differs from the stored 10,25, so the picture shows the editor with a stock being
            // changed.
            e->campoStock()->ponerTexto("11");
            guardar(b.ventana.get(), "editor" + sufijo(t));
            // Several problems at once for a single picture: no name, no category, and a price of
            // 5000 below the cost of 6500.
            e->campoNombre()->ponerTexto("");
            e->campoCategoria()->ponerValor("");
            e->campoPrecio()->ponerTexto("5000");
            e->guardar();
            guardar(b.ventana.get(), "editor_errores" + sufijo(t));
            // Removed by hand because the next editor and the product card take the same place in
            // the same window.
            delete e;
        }
        {
            OpcionesEditor o;
            // No product is given this time, so this is the form for a new one, with the scanned
            // code already filled in and repeated in the notice.
            o.codigoInicial = "7809999000011";
            o.aviso = "No hay ningún producto con «7809999000011». Completa los datos y presiona «Crear producto»: "
                      "quedará en el inventario y en esta venta.";
            auto* e = new EditorProducto(*b.estado, o, b.ventana.get());
            e->setGeometry(t.width() - ancho - px(24), px(24), ancho, t.height() - 2 * px(24));
            e->show();
            guardar(b.ventana.get(), "editor_nuevo" + sufijo(t));
            delete e;
        }
        // Read again by id, so the card shows what is stored and not what was typed into the
        // editor above.
        auto* f = new FichaProducto(*b.estado, *b.pos().productos().porId(p.id), [] {}, b.ventana.get());
        f->setGeometry(t.width() - ancho - px(24), px(24), ancho, t.height() - 2 * px(24));
        f->show();
        guardar(b.ventana.get(), "ficha" + sufijo(t));
    }
    Escala::instancia().poner(1.0);
}

}  // namespace test_capturas_formularios

// Import preview: status notices, the buttons for good rows, filter chips and the row cells, on analysed
// results made by hand.
#include "apoyo_pantalla_inventario.h"
#include "dinero.h"

#include <QLabel>
#include <QTest>

namespace test_importacion {

using prueba_widgets::esperarQue;

namespace {
// Code and name come from the row number, so row 2 is "C2", "Producto 2". An actualizar row also
// carries the stored product it matches, with the same name, a price of 1000 and 12000 thousandths
// of stock against the file's 4000. With the default price nothing but the stock differs, so a
// test that wants a price or name change must overwrite that field afterwards. A nuevo row gets
// neither errors nor a stored product.
FilaImportacion fila(int n, TipoFila tipo, qint64 precio = 1000) {
    FilaImportacion f;
    f.fila = n;
    f.codigo = "C" + QString::number(n);
    f.nombre = "Producto " + QString::number(n);
    f.precio = precio;
    f.stockMilesimas = 4000;
    if (tipo == TipoFila::error)
        f.errores << "Falta el precio.";
    if (tipo == TipoFila::actualizar) {
        Producto p;
        p.id = "id" + f.codigo;
        p.sku = f.codigo;
        p.nombre = f.nombre;
        p.precio = 1000;
        p.stockMilesimas = 12000;
        f.existente = p;
    }
    return f;
}

// Rows are numbered from 2 in the order given, so the third type becomes row 4. Tests that look up
// "filaVista_4" or expect "Producto 2" depend on this numbering.
ResultadoImportacion resultado(const std::vector<TipoFila>& tipos) {
    ResultadoImportacion r;
    int n = 2;
    for (TipoFila t : tipos)
        r.filas.push_back(fila(n++, t));
    return r;
}

// Owns the window the preview lives in and counts how often each of its four callbacks runs. The
// callbacks capture this, so a Vista must stay where it was built while the view can still call
// them. The layout makes the view a child of ventana, which deletes it; v is just a way to reach
// it.
struct Vista {
    QWidget ventana;
    VistaImportacion* v;
    int aplicar = 0, buenas = 0, otro = 0, cancelar = 0;
    explicit Vista(ResultadoImportacion r, bool leyendo = false) {
        prueba_widgets::prepararTema();
        auto* l = new QVBoxLayout(&ventana);
        v = new VistaImportacion("precios.xlsx", std::move(r), [this] { ++aplicar; }, [this] { ++buenas; },
                                 [this] { ++otro; }, [this] { ++cancelar; }, leyendo);
        l->addWidget(v);
        ventana.resize(1600, 900);
        ventana.show();
        // Handles the events pending after show(), so the tests read a view that has been laid
        // out.
        QCoreApplication::processEvents();
    }
    // Reads the text of each notice with that object name, since several may share it. Without a
    // match the list is empty, so a caller that uses front() needs at least one such notice.
    QStringList avisos(const QString& nombre) {
        QStringList r;
        for (Aviso* a : v->findChildren<Aviso*>(nombre))
            r << a->texto();
        return r;
    }
};
}  // namespace

// Two error rows out of five leave three good ones, 2 new and 1 to update, which is the number on
// the button. With errors present the view opens on the error filter, and applying the whole file
// stays disabled.
TEST(VistaImportacion, CincoFilasConDosErrores) {
    Vista t(resultado({TipoFila::nuevo, TipoFila::error, TipoFila::actualizar, TipoFila::error, TipoFila::nuevo}));
    EXPECT_EQ(t.v->filtro(), VistaImportacion::Filtro::errores);
    EXPECT_EQ(t.v->chips(), QStringList({"Todas (5)", "Con error (2)", "Nuevos (2)", "Actualizar (1)"}));
    ASSERT_NE(t.v->botonBuenas(), nullptr);
    EXPECT_EQ(t.v->botonBuenas()->text(), "Cargar solo las 3 filas buenas");
    EXPECT_FALSE(t.v->botonAplicar()->isEnabled());
    EXPECT_EQ(t.v->estado(),
              QStringList({"Hay 2 filas con errores. No se modificó el inventario. Corrige el Excel, guárdalo y usa "
                           "«Cargar otro archivo», o carga solo las filas buenas."}));
    // The table shows the error rows with their message.
    ASSERT_NE(t.v->tabla(), nullptr);
    const auto mensajes = t.v->tabla()->findChildren<QLabel*>("mensajeError");
    // The size is checked fatally because the next line indexes the list.
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_EQ(mensajes[0]->text(), "Falta el precio.");
    QTest::mouseClick(t.v->botonBuenas(), Qt::LeftButton);
    EXPECT_EQ(t.buenas, 1);
    // "Nuevos" keeps two rows; "Actualizar" one.
    t.v->ponerFiltro(VistaImportacion::Filtro::nuevos);
    // tabla() is asked for again after the filter change: the table may have been replaced, or be
    // null when no row passes the filter.
    EXPECT_TRUE(t.v->tabla()->findChildren<QLabel*>("mensajeError").isEmpty());
}

// The three good rows of the previous test give a button with a number; here one good row gives
// the singular without a number, and none gives no button at all. In that last case the notice
// also drops its closing offer to load the good rows.
TEST(VistaImportacion, BotonesDeFilasBuenasSegunCuantasHay) {
    {
        Vista t(resultado({TipoFila::nuevo, TipoFila::error}));
        ASSERT_NE(t.v->botonBuenas(), nullptr);
        EXPECT_EQ(t.v->botonBuenas()->text(), "Cargar solo la fila buena");
    }
    Vista t(resultado({TipoFila::error, TipoFila::error}));
    EXPECT_EQ(t.v->botonBuenas(), nullptr);
    EXPECT_EQ(t.v->estado(), QStringList({"Hay 2 filas con errores. No se modificó el inventario. Corrige el Excel, "
                                           "guárdalo y usa «Cargar otro archivo»."}));
}

// Errors of the file as a whole, with no rows analysed. Each one becomes its own notice with the
// sentence about the unchanged inventory added, and chips and table are left out instead of being
// shown empty.
TEST(VistaImportacion, SoloErroresDelArchivo) {
    ResultadoImportacion r;
    r.errores << "No se pudo leer el archivo." << "Falta la columna Producto.";
    Vista t(r);
    EXPECT_FALSE(t.v->botonAplicar()->isEnabled());
    EXPECT_EQ(t.v->botonBuenas(), nullptr);
    // With no rows, none asks to keep its stock, so the notice is the one about replacing it.
    EXPECT_TRUE(t.avisos("avisoStock").front().startsWith("El stock del archivo reemplaza"));
    EXPECT_EQ(t.v->estado(), QStringList({"No se pudo leer el archivo. No se modificó el inventario.",
                                           "Falta la columna Producto. No se modificó el inventario."}));
    EXPECT_TRUE(t.v->chips().isEmpty());
    EXPECT_EQ(t.v->tabla(), nullptr);
}

// Without errors the view starts on all rows and has no "Con error" chip, while "Nuevos (0)" stays
// although it is empty. Choosing that chip's filter leaves tabla() null and puts the "sinFilas"
// widget in its place.
TEST(VistaImportacion, ArchivoListoYFiltroSinFilas) {
    Vista t(resultado({TipoFila::actualizar}));
    EXPECT_EQ(t.v->filtro(), VistaImportacion::Filtro::todas);
    EXPECT_EQ(t.v->estado(), QStringList({"Archivo listo: 0 productos nuevos y 1 para actualizar. Nada cambia hasta "
                                           "que presiones «Aplicar importación»."}));
    EXPECT_TRUE(t.v->botonAplicar()->isEnabled());
    EXPECT_EQ(t.v->chips(), QStringList({"Todas (1)", "Nuevos (0)", "Actualizar (1)"}));
    t.v->ponerFiltro(VistaImportacion::Filtro::nuevos);
    EXPECT_EQ(t.v->tabla(), nullptr);
    auto* vacio = t.v->findChild<QWidget*>("sinFilas");
    ASSERT_NE(vacio, nullptr);
    EXPECT_EQ(vacio->findChild<QLabel*>("tituloVacio")->text(), "No hay filas de este tipo");
    // Applying works while the filter shows no rows: the filter narrows what is seen, not what the
    // button acts on.
    QTest::mouseClick(t.v->botonAplicar(), Qt::LeftButton);
    EXPECT_EQ(t.aplicar, 1);
}

// One good row is included so that botonBuenas() exists; it returns nullptr when there is none.
// While reading, cancelling is the one action left, and ponerLeyendo(false) gives the button for
// another file its text and its click back.
TEST(VistaImportacion, LeyendoDeshabilitaLoQueEmpiezaTrabajo) {
    Vista t(resultado({TipoFila::nuevo, TipoFila::error}), true);
    EXPECT_EQ(t.v->botonOtro()->text(), "Leyendo archivo…");
    EXPECT_FALSE(t.v->botonOtro()->isEnabled());
    EXPECT_FALSE(t.v->botonBuenas()->isEnabled());
    EXPECT_FALSE(t.v->botonAplicar()->isEnabled());
    EXPECT_TRUE(t.v->botonCancelar()->isEnabled());
    QTest::mouseClick(t.v->botonCancelar(), Qt::LeftButton);
    EXPECT_EQ(t.cancelar, 1);
    t.v->ponerLeyendo(false);
    EXPECT_EQ(t.v->botonOtro()->text(), "Cargar otro archivo");
    QTest::mouseClick(t.v->botonOtro(), Qt::LeftButton);
    EXPECT_EQ(t.otro, 1);
}

TEST(VistaImportacion, AvisosYCeldasDeLasFilas) {
    ResultadoImportacion r = resultado({TipoFila::actualizar, TipoFila::nuevo, TipoFila::actualizar});
    // With the stock kept in all rows, the notice speaks of a missing Stock column and the cells
    // ignore the file's 4 units: a known product shows its stored 12, a new one 0.
    for (auto& f : r.filas)
        f.conservaStock = true;
    r.filas[0].precio = 1200;                        // changes: old, arrow, new
    r.filas[0].nombre = "Nombre nuevo";              // differs from the stored one
    r.filas[1].porNombre = true;                     // a new product without a code
    r.filas[1].unidad = Unidad::unid();
    r.filas[1].avisos << "El precio traía decimales";
    r.filas[2].avisos << "El precio traía decimales";
    r.filas[2].costo = 700;
    // The second argument decides whether the notice adds "(acepta decimales)", as it does for
    // Litro and not for Saco.
    r.unidadesNuevas = {Unidad::otra("Litro", true), Unidad::otra("Saco", false)};
    Vista t(r);
    EXPECT_TRUE(t.avisos("avisoStock").front().startsWith("El archivo no trae columna Stock"));
    EXPECT_EQ(t.avisos("avisoSinCodigo").size(), 1);
    EXPECT_EQ(t.avisos("avisoUnidades"),
              QStringList({"Unidades nuevas que se crearán: Litro (acepta decimales), Saco."}));
    // Rows 3 and 4 carry the notice about decimals, which makes the 2 in the sentence.
    EXPECT_EQ(t.avisos("avisoRedondeo"), QStringList({"2 precios tenían decimales y se redondearon al peso más cercano."}));
    ASSERT_NE(t.v->tabla(), nullptr);
    // Rows may be built after the window is shown, so the first one is waited for. Rows 3 and 4
    // are then looked up without another wait.
    ASSERT_TRUE(esperarQue([&] { return t.v->findChild<FilaVista*>("filaVista_2") != nullptr; }));
    auto* f2 = t.v->findChild<FilaVista*>("filaVista_2");
    auto* precio = f2->findChild<Cambio*>("precio");
    ASSERT_NE(precio, nullptr);
    EXPECT_TRUE(precio->muestraAntes());
    EXPECT_EQ(precio->accessibleName(), "Cambia de $1.000 a $1.200");
    // The stored name was set from row number 2 before this test renamed the row, hence "Producto
    // 2".
    EXPECT_EQ(f2->findChild<QLabel*>("nombreAntes")->text(), "Antes: Producto 2");
    // 12000 thousandths of the stored product read as 12 units.
    EXPECT_EQ(f2->findChild<QLabel*>("stock")->text(), "12 un (se mantiene)");
    auto* f3 = t.v->findChild<FilaVista*>("filaVista_3");
    EXPECT_EQ(f3->findChild<QLabel*>("stock")->text(), "0 un (se mantiene)");
    auto* f4 = t.v->findChild<FilaVista*>("filaVista_4");
    EXPECT_FALSE(f4->findChild<Cambio*>("precio")->muestraAntes());  // $1.000 stays $1.000
    EXPECT_EQ(f4->findChild<QLabel*>("compra")->text(), "Compra: $700");

    // One unit and one rounded price read in the singular.
    ResultadoImportacion uno = resultado({TipoFila::nuevo});
    uno.filas[0].avisos << "El precio traía decimales";
    uno.unidadesNuevas = {Unidad::otra("Saco", false)};
    Vista u(uno);
    EXPECT_EQ(u.avisos("avisoUnidades"), QStringList({"Unidad nueva que se creará: Saco."}));
    EXPECT_EQ(u.avisos("avisoRedondeo"), QStringList({"Un precio tenía decimales y se redondeó al peso más cercano."}));
}

}  // namespace test_importacion

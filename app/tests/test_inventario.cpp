// Inventory screen: query, filters, order, empty states, table layout, side-panel guard, samples notice,
// spreadsheet downloads and the import from a real workbook, driven through the real widgets.
#include "apoyo_pantalla_inventario.h"
#include "apoyo_texto_dibujado.h"
#include "errores.h"
#include "pantallas/inventario/dialogo_categorias.h"
#include "pantallas/inventario/editor_producto.h"
#include "db/sqlite.h"
#include "excel/exportar.h"
#include "widgets/campo_unidad.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace test_inventario {

using namespace prueba_pantalla_inventario;
using prueba_widgets::esperarQue;

namespace {
// Gives the rows that exist as widgets at this moment, not all products: the list builds those
// around the view. The result is empty when the screen shows no table. Each call handles pending
// events, so rows taken from an earlier call may have been replaced since.
QList<FilaProducto*> filas(PantallaInventario* p) {
    // Lets the list lay itself out and build the rows in view.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QList<FilaProducto*> r;
    if (!p->tabla())
        return r;
    ListaLarga* l = p->tabla()->lista();
    for (int i : l->filasConstruidas())
        if (auto* f = qobject_cast<FilaProducto*>(l->fila(i)))
            r << f;
    return r;
}

// Names of the built rows in list order. Comparing with a complete list therefore works for a few
// products; on a long list it covers the part in view.
QStringList nombres(PantallaInventario* p) {
    QStringList r;
    for (FilaProducto* f : filas(p))
        if (f->producto())
            r << f->producto()->nombre;
    return r;
}

// Returns nullptr both when the product is not listed and when its row is out of view. tocar()
// reads the widget's size, so a row that may be missing must be checked before it is passed on.
FilaProducto* fila(PantallaInventario* p, const QString& nombre) {
    for (FilaProducto* f : filas(p))
        if (f->producto() && f->producto()->nombre == nombre)
            return f;
    return nullptr;
}

// Replaces any earlier content. The file is closed when the function returns, so it can be read at
// once.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void tocar(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// Asks for a spreadsheet as a person does: the button, then the entry of its menu.
void descargar(PantallaInventario* p, Descarga d) {
    // The menu is looked up after the click and waited for until visible, as its opening may take
    // a turn of the event loop. Callers wrap this helper in ASSERT_NO_FATAL_FAILURE, because an
    // ASSERT that fails in here ends the helper and not the test.
    tocar(p->botonDescargar());
    auto* menu = p->findChild<QMenu*>(QStringLiteral("menuDescargas"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(esperarQue([&] { return menu->isVisible(); }));
    auto* a = menu->findChild<QAction*>(textoDescarga(d));
    ASSERT_NE(a, nullptr);
    // trigger() runs the entry without closing the menu, as a click would, so the menu is closed
    // by hand.
    a->trigger();
    menu->close();
}

// The code is the part of the action's object name after "orden_", for example
// "orden_precioMayor". It is not the text the person reads.
void elegirOrden(PantallaInventario* p, const QString& codigo) {
    tocar(p->botonOrden());
    ASSERT_TRUE(esperarQue([&] { return p->menuOrden()->isVisible(); }));
    auto* a = p->menuOrden()->findChild<QAction*>(QStringLiteral("orden_") + codigo);
    ASSERT_NE(a, nullptr);
    a->trigger();
    p->menuOrden()->close();
}
}  // namespace

// Zero takes the plural and one alone the singular. Thousands are separated with dots, as in
// "2.500 productos".
TEST(Inventario, Plural) {
    const std::tuple<qint64, QString> casos[] = {{0, "0 productos"}, {1, "1 producto"}, {2, "2 productos"},
                                                 {2500, "2.500 productos"}, {1000000, "1.000.000 productos"}};
    for (const auto& [n, esperado] : casos)
        EXPECT_EQ(inventario::plural(n, "producto", "productos"), esperado) << n;
}

// Arroz has 10 against a minimum of 2. Azúcar has 1 against 3 and Bebida has none, which gives
// "Stock bajo (2)". Vela is inactive, so the count starts at 3 and not 4.
TEST(Inventario, FiltrosBusquedaYConteo) {
    Tienda t;
    t.guardar(producto("A1", "Arroz grado 1", 1200, 10, "Abarrotes", 2));
    t.guardar(producto("A2", "Azúcar", 1100, 1, "Abarrotes", 3));
    t.guardar(producto("B1", "Bebida cola", 1500, 0, "Bebidas"));
    // guardar returns the product as stored. Saving that same one again as inactive changes it
    // instead of adding a second Vela.
    Producto viejo = t.guardar(producto("V1", "Vela antigua", 300, 4, "Abarrotes"));
    viejo.activo = false;
    t.guardar(viejo);
    PantallaInventario* p = t.abrir();
    EXPECT_EQ(p->conteo()->text(), "3 productos");
    EXPECT_EQ(p->chipStockBajo()->text(), "Stock bajo (2)");
    EXPECT_FALSE(p->botonLimpiar()->isVisible());
    EXPECT_EQ(p->comboCategoria()->itemText(0), "Todas");
    EXPECT_GE(p->comboCategoria()->findText("Bebidas"), 1);

    // Typing narrows the list; a search of blanks is no filter.
    QTest::keyClicks(p->busqueda(), "azucar");
    EXPECT_EQ(p->conteo()->text(), "1 producto");
    EXPECT_TRUE(p->botonLimpiar()->isVisible());
    p->busqueda()->setText("   ");
    EXPECT_FALSE(p->botonLimpiar()->isVisible());
    EXPECT_EQ(p->claveConsulta()->section('|', 2, 2), "   ");  // passed on as typed
    p->busqueda()->clear();

    // Category.
    const int bebidas = p->comboCategoria()->findText("Bebidas");
    p->comboCategoria()->setCurrentIndex(bebidas);
    // setCurrentIndex does not emit activated, which Qt sends when a person picks an entry, so the
    // signal is sent by hand.
    emit p->comboCategoria()->activated(bebidas);
    EXPECT_EQ(p->comboCategoria()->currentText(), "Bebidas");
    EXPECT_EQ(nombres(p), QStringList({"Bebida cola"}));
    // Low stock only: at or below the minimum, or out of stock.
    tocar(p->chipStockBajo());
    EXPECT_TRUE(p->chipStockBajo()->isChecked());
    EXPECT_EQ(p->conteo()->text(), "1 producto");
    // Going back to all categories must leave the low stock chip on. Azúcar then joins Bebida, and
    // Arroz stays out.
    p->comboCategoria()->setCurrentIndex(0);
    emit p->comboCategoria()->activated(0);
    EXPECT_EQ(nombres(p), QStringList({"Azúcar", "Bebida cola"}));

    // Inactive products only when asked; that alone is no filter.
    tocar(p->botonLimpiar());
    EXPECT_FALSE(p->chipStockBajo()->isChecked());
    tocar(p->chipInactivos());
    // Vela joins the three active products. The clear button stays hidden, since this chip does
    // not count as a filter.
    EXPECT_EQ(p->conteo()->text(), "4 productos");
    EXPECT_FALSE(p->botonLimpiar()->isVisible());
    FilaProducto* v = fila(p, "Vela antigua");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->lineaBajoNombre().startsWith("Desactivado"));
}

// Three cases with different costs: a redraw reads nothing, a change in the stored data reads once
// into the same table, and a change in the search reads once into a new table.
TEST(Inventario, LaConsultaCorreSoloCuandoCambiaSuClave) {
    Tienda t;
    t.muchos(30);
    PantallaInventario* p = t.abrir();
    const int antes = p->consultas();
    TablaProductos* tabla = p->tabla();
    emit t.estado->cambio();  // a redraw without a change of stored data
    QCoreApplication::processEvents();
    // Runs the refresh now, so that an unwanted query would be counted here and not escape the
    // check by coming later.
    p->refrescarAhora();
    EXPECT_EQ(p->consultas(), antes);
    // Stored data changed: queried again, the same table stays.
    Producto x = *t.estado->pos().productos().porSku("M00003");
    x.nombre = "Cambiado";
    t.guardar(x);
    t.estado->huboCambios();
    // Exactly one more: the stored change must not be answered with several reads.
    ASSERT_TRUE(esperarQue([&] { return p->consultas() == antes + 1; }));
    EXPECT_EQ(p->tabla(), tabla);
    EXPECT_TRUE(esperarQue([&] { return fila(p, "Cambiado") != nullptr; }));
    // The search changes the table key: a new table.
    QTest::keyClicks(p->busqueda(), "1");
    EXPECT_EQ(p->consultas(), antes + 2);
    EXPECT_NE(p->tabla(), tabla);
}

// Built a piece at a time (between the frames of a section switch), the screen reads its list once, in a piece
// before the one that makes the table, and shows that read; a change stored between the pieces is in the table
// once the screen is whole, never the list read before it.
TEST(Inventario, ArmadaPorPiezasMuestraLaListaAlDia) {
    for (const bool cambios : {false, true}) {
        SCOPED_TRACE(cambios ? "con cambios entre las piezas" : "sin cambios");
        Tienda t;
        t.muchos(30);
        // Does by hand what t.abrir() does elsewhere, because here the screen has to be built
        // piece by piece and not whole.
        t.estado->entrar(t.usuario(true));
        QWidget ventana;
        auto* l = new QVBoxLayout(&ventana);
        l->setContentsMargins(0, 0, 0, 0);
        auto* p = new PantallaInventario(*t.estado, PantallaInventario::PorPiezas{});
        l->addWidget(p);
        ventana.resize(1920, 1080);
        int nuevos = 0;
        // construirPieza returns true while there is more to build, so each stored change falls
        // between two pieces and none comes after the last.
        while (p->construirPieza()) {
            if (!cambios)
                continue;
            ++nuevos;
            t.guardar(producto(QStringLiteral("N%1").arg(nuevos), QStringLiteral("Agregado %1").arg(nuevos), 500, 3));
            t.estado->huboCambios();
        }
        // What the screen shows once whole, before any event is handled: a refresh now (the one the last change
        // asks for) finds nothing new to show.
        ASSERT_NE(p->tabla(), nullptr);
        const QString alArmar = p->conteo()->text();
        const int consultas = p->consultas();
        // One read without changes and two with them, however many products were added: the early
        // read is repeated once when the screen is completed, not after each change.
        EXPECT_EQ(consultas, cambios ? 2 : 1);
        p->refrescarAhora();
        EXPECT_EQ(p->conteo()->text(), alArmar);
        EXPECT_EQ(p->consultas(), consultas);
        ventana.show();
        if (cambios) {
            // Looks for the product added last, the one an out-of-date list would lack.
            EXPECT_TRUE(esperarQue([&] { return fila(p, QStringLiteral("Agregado %1").arg(nuevos)) != nullptr; }));
        }
    }
}

// The count covers all 3000 products while fewer than 40 rows exist as widgets, both at the top
// and after the jump to the end. Without the second size check, rows left behind by scrolling
// would go unnoticed.
TEST(Inventario, MilesDeProductosSoloConstruyenLasFilasVisibles) {
    Tienda t;
    t.muchos(3000);
    PantallaInventario* p = t.abrir();
    EXPECT_EQ(p->conteo()->text(), "3.000 productos");
    ASSERT_TRUE(esperarQue([&] { return !filas(p).isEmpty(); }));
    EXPECT_LT(filas(p).size(), 40);
    ListaLarga* l = p->tabla()->lista();
    // "Producto 02999" lies far below the first view, so it has a row only once the list has moved
    // and built its end.
    l->saltarA(l->desplazamientoMaximo());
    ASSERT_TRUE(esperarQue([&] { return nombres(p).contains("Producto 02999"); }));
    EXPECT_LT(filas(p).size(), 40);
}

TEST(Inventario, OrdenSeGuardaYSobreviveAlVolver) {
    Tienda t;
    t.guardar(producto("C1", "Caro", 5000, 3));
    t.guardar(producto("B1", "Barato", 100, 9));
    t.guardar(producto("M1", "Medio", 900, 1));
    PantallaInventario* p = t.abrir();
    // The choice is stored in the till at once, which is what lets the second screen pick it up.
    elegirOrden(p, "precioMayor");
    EXPECT_EQ(t.estado->pos().ordenInventario(), OrdenProductos::precioMayor);
    EXPECT_EQ(p->botonOrden()->text(), "Ordenar por: Precio: mayor a menor");
    EXPECT_EQ(nombres(p), QStringList({"Caro", "Medio", "Barato"}));
    elegirOrden(p, "stockMenor");
    // Stocks of 1, 3 and 9 give a different sequence from the prices, so the result cannot be left
    // over from the previous order.
    EXPECT_EQ(nombres(p), QStringList({"Medio", "Caro", "Barato"}));
    // Leaves a filter set. Otherwise the empty search on the new screen would prove nothing.
    QTest::keyClicks(p->busqueda(), "a");
    // The section is made anew: the order stays, the filters do not.
    PantallaInventario* otra = t.abrir();
    EXPECT_TRUE(otra->busqueda()->text().isEmpty());
    EXPECT_EQ(nombres(otra), QStringList({"Medio", "Caro", "Barato"}));
}

// An empty shop and a search without matches are different states. The first offers to create or
// load products, the second to clear the filters, and a cashier gets a text and no buttons.
TEST(Inventario, EstadosVaciosSegunRolYFiltros) {
    {
        Tienda t;
        PantallaInventario* p = t.abrir(true);
        ASSERT_NE(p->vacio(), nullptr);
        auto* titulo = p->vacio()->findChild<QLabel*>("tituloVacio");
        EXPECT_EQ(titulo->text(), "Aún no hay productos");
        EXPECT_NE(p->vacio()->findChild<QPushButton*>("nuevoProductoVacio"), nullptr);
        EXPECT_NE(p->vacio()->findChild<QPushButton*>("cargarExcelVacio"), nullptr);
        // "Mostrar desactivados" alone keeps the no-filter state.
        tocar(p->chipInactivos());
        // vacio() is asked for again after each change of filter, as the widget may have been made
        // anew.
        EXPECT_EQ(p->vacio()->findChild<QLabel*>("tituloVacio")->text(), "Aún no hay productos");
        QTest::keyClicks(p->busqueda(), "zzz");
        EXPECT_EQ(p->vacio()->findChild<QLabel*>("tituloVacio")->text(), "Ningún producto coincide");
        auto* limpiar = p->vacio()->findChild<QPushButton*>("limpiarFiltrosVacio");
        ASSERT_NE(limpiar, nullptr);
        tocar(limpiar);
        EXPECT_TRUE(p->busqueda()->text().isEmpty());
        // Clearing also unticks the inactive products, although that chip alone would not have
        // offered the button.
        EXPECT_FALSE(p->chipInactivos()->isChecked());
    }
    Tienda t;
    PantallaInventario* p = t.abrir(false);
    EXPECT_EQ(p->vacio()->findChild<QLabel*>("detalleVacio")->text(),
              "Pide a un administrador que cargue los productos.");
    EXPECT_TRUE(p->vacio()->findChildren<QPushButton*>().isEmpty());
}

// For a cashier the editing controls are not created, so their accessors return nullptr; the
// samples notice does exist and is merely hidden. Code that uses these controls must check for
// null first.
TEST(Inventario, CajeroSoloConsulta) {
    Tienda t(true);
    // An inactive product is stored so that its absence from the cashier's list means something.
    Producto viejo = t.guardar(producto("V1", "Vela", 300, 4));
    viejo.activo = false;
    t.guardar(viejo);
    PantallaInventario* p = t.abrir(false);
    EXPECT_EQ(p->botonCargar(), nullptr);
    EXPECT_EQ(p->botonDescargar(), nullptr);
    EXPECT_EQ(p->chipInactivos(), nullptr);
    EXPECT_EQ(p->findChild<QPushButton*>("botonNuevoProducto"), nullptr);
    EXPECT_FALSE(p->avisoEjemplos()->isVisible());
    EXPECT_EQ(p->findChild<QLabel*>("subtituloEncabezado")->text(),
              "Consulta de productos. Solo un administrador puede modificarlos.");
    EXPECT_FALSE(nombres(p).contains("Vela"));
    EXPECT_EQ(p->claveConsulta()->section('|', 5, 5), "false");
    // A cashier may change the stored order.
    elegirOrden(p, "nombre");
    EXPECT_EQ(t.estado->pos().ordenInventario(), OrdenProductos::nombre);
    // Tapping a row selects it (the read-only card is the panel).
    ASSERT_FALSE(filas(p).isEmpty());
    tocar(filas(p).first());
    EXPECT_TRUE(esperarQue([&] { return p->seleccionado().has_value(); }));
    EXPECT_FALSE(p->creando());
    // The cashier's panel is a FichaProducto, where an admin gets the EditorProducto.
    EXPECT_TRUE(esperarQue([&] { return qobject_cast<FichaProducto*>(p->panelLateral()) != nullptr; }));
}

TEST(Inventario, TablaCompactaBajoMilCien) {
    Tienda t;
    t.guardar(producto("K1", "Harina", 1000, 5, "Abarrotes"));
    auto lista = std::make_shared<ListaProductos>(
        t.estado->pos().productos().lista(std::nullopt, false, OrdenProductos::nombre, false, QString()));
    // The table is tried without the screen around it, so that its width can be set exactly.
    TablaProductos tabla(lista, std::nullopt, {});
    tabla.show();
    // The limit falls between 1099 and 1100: narrower rows are compact and 76 high, the others 60.
    // The first width comes back at the end to check the change in both directions on the same
    // table.
    const std::tuple<int, bool, double> casos[] = {{1099, true, 76}, {1100, false, 60}, {1099, true, 76}};
    for (const auto& [ancho, compacto, alto] : casos) {
        tabla.resize(ancho, 600);
        EXPECT_EQ(tabla.compacto(), compacto) << ancho;
        ListaLarga* l = tabla.lista();
        // A change of layout may build the rows again, so the first one is waited for at each
        // width.
        ASSERT_TRUE(esperarQue([&] { return l->fila(0) != nullptr; })) << ancho;
        auto* f = qobject_cast<FilaProducto*>(l->fila(0));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->compacto(), compacto);
        // Row heights follow the zoom, so the expected value is multiplied by it instead of
        // assuming a zoom of 1.
        EXPECT_DOUBLE_EQ(l->extension(), alto * Escala::instancia().valor());
        // The line under the name holds the unit and category in the compact form. Wide rows leave
        // it empty.
        EXPECT_EQ(f->lineaBajoNombre(), compacto ? "Por unidad · Abarrotes" : "");
    }
}

// Having none wins over being low: 0 with a minimum of 0 would meet both, and a negative stock
// counts as none too. Exactly the minimum, 5 of 5, is already low, while 6 of 5 is enough and has
// no tooltip.
TEST(Inventario, CeldaDeStock) {
    const std::tuple<qint64, qint64, CeldaStock::Estado, QString> casos[] = {
        {0, 0, CeldaStock::Estado::sinStock, "Sin stock · mínimo 0 un"},
        {-2, 0, CeldaStock::Estado::sinStock, "Sin stock · mínimo 0 un"},
        {5, 5, CeldaStock::Estado::stockBajo, "Stock bajo · mínimo 5 un"},
        {6, 5, CeldaStock::Estado::suficiente, ""}};
    for (const auto& [stock, minimo, estado, ayuda] : casos) {
        CeldaStock c;
        c.poner(producto("S", "S", 1, stock, "General", minimo));
        EXPECT_EQ(c.estado(), estado) << stock;
        EXPECT_EQ(c.toolTip(), ayuda) << stock;
    }
}

// A stock whose unit is thirty emoji (its abbreviation is the name) is cut whole letters at a time, never
// into halves drawn as replacement marks ("0 ��…").
TEST(Inventario, CeldaDeStockConUnidadDeEmojiNoDibujaMitades) {
    QString manzanas;
    // This character takes two UTF-16 units in a QString, so the name is 60 units long and a cut
    // at an odd position would split one in half.
    for (int i = 0; i < 30; ++i)
        manzanas += QString::fromUtf8("\U0001F34E");
    Producto p = producto("M", "Manzana", 1, 0);
    p.unidad = Unidad::otra(manzanas, false);
    CeldaStock c;
    // Too narrow for thirty emoji, which forces the cell to shorten the unit.
    c.resize(150, 40);
    c.poner(p);
    const QStringList dibujados = prueba_texto::textosDe(&c);
    ASSERT_FALSE(dibujados.isEmpty());
    EXPECT_TRUE(prueba_texto::enteros(dibujados)) << dibujados.join("|").toStdString();
    // contains() on a list of strings looks for a whole element, so the ellipsis must have been
    // drawn as a text of its own.
    EXPECT_TRUE(dibujados.contains(QStringLiteral("…"))) << dibujados.join("|").toStdString();
}

TEST(Inventario, CambiosSinGuardarSePreguntanAlCambiarDeProducto) {
    Tienda t;
    t.guardar(producto("A1", "Arroz", 1000, 5));
    t.guardar(producto("B1", "Bebida", 900, 5));
    PantallaInventario* p = t.abrir();
    tocar(fila(p, "Arroz"));
    ASSERT_TRUE(esperarQue([&] { return p->seleccionado().has_value(); }));
    // Copied, because the selection changes later and is compared with this id both times.
    const QString arroz = *p->seleccionado();
    // Marks the panel as changed without editing a field, as what is tested is the question and
    // not the editor.
    p->ponerCambios(true);
    // The row already shown asks nothing.
    tocar(fila(p, "Arroz"));
    // Gives a dialog that should not appear the chance to open; without this the next check would
    // pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Dialogo::abiertos(t.ventana.get()).isEmpty());
    // Another row asks; "Cancelar" keeps everything.
    tocar(fila(p, "Bebida"));
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Cambios sin guardar");
    EXPECT_EQ(d->predeterminado(), nullptr);  // the red action is never the default
    ASSERT_TRUE(t.responder("Cancelar"));
    ASSERT_TRUE(t.sinDialogos());
    // The answer is carried out after the dialog has closed, so pending events are handled before
    // checking that nothing moved.
    QCoreApplication::processEvents();
    EXPECT_EQ(p->seleccionado(), arroz);
    EXPECT_TRUE(p->cambios());
    // "Descartar cambios" lets the other product in.
    tocar(fila(p, "Bebida"));
    ASSERT_TRUE(t.responder("Descartar cambios"));
    // The selection changes some time after the answer. Once it has, the discarded changes must be
    // forgotten too.
    ASSERT_TRUE(esperarQue([&] { return p->seleccionado() != arroz; }));
    EXPECT_FALSE(p->cambios());
    // "Nuevo producto" asks too.
    p->ponerCambios(true);
    // Starting a new product goes through the same question and, once accepted, leaves no product
    // selected.
    tocar(p->findChild<QPushButton*>("botonNuevoProducto"));
    ASSERT_TRUE(t.responder("Descartar cambios"));
    ASSERT_TRUE(esperarQue([&] { return p->creando(); }));
    EXPECT_FALSE(p->seleccionado().has_value());
}

TEST(Inventario, GuardadoYEliminadoDejanElMensajeYLaSeleccion) {
    Tienda t;
    PantallaInventario* p = t.abrir();
    tocar(p->findChild<QPushButton*>("botonNuevoProducto"));
    ASSERT_TRUE(esperarQue([&] { return p->creando(); }));
    // The product is stored first and the screen told afterwards, the order the editor's signals
    // have to follow for the screen to find it.
    const Producto nuevo = t.guardar(producto("N1", "Nuevo", 700, 1));
    p->productoGuardado(nuevo);
    EXPECT_EQ(t.mensaje(), "Producto «Nuevo» creado.");
    EXPECT_EQ(p->seleccionado(), nuevo.id);
    EXPECT_FALSE(p->creando());
    ASSERT_TRUE(esperarQue([&] { return fila(p, "Nuevo") != nullptr; }));
    // The same product gives another message this time. The first call ended the creation, so this
    // one counts as an edit.
    p->productoGuardado(nuevo);
    EXPECT_EQ(t.mensaje(), "Cambios guardados.");
    // The deletion must already be stored when the screen hears of it: the count below is read
    // straight away and has to be 0.
    t.estado->pos().productos().eliminar(nuevo.id, t.usuario(true));
    p->productoEliminado(nuevo);
    EXPECT_EQ(t.mensaje(), "Producto «Nuevo» eliminado.");
    EXPECT_FALSE(p->seleccionado().has_value());
    EXPECT_EQ(p->conteo()->text(), "0 productos");
}

TEST(Inventario, AvisoDeEjemplosYSuBorrado) {
    Tienda t(true);
    // Taken before anything is deleted, because the number appears in both the notice and the
    // final message.
    const int ejemplos = RubroDeLaTienda::contarEjemplos(t.estado->pos());
    ASSERT_GT(ejemplos, 0);
    PantallaInventario* p = t.abrir();
    ASSERT_TRUE(p->avisoEjemplos()->isVisible());
    EXPECT_EQ(p->avisoEjemplos()->texto(), "Hay " + QString::number(ejemplos) +
                                               " productos de ejemplo para probar la tarvo. Bórralos cuando cargues "
                                               "los tuyos.");
    tocar(p->avisoEjemplos()->boton());
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Borrar productos de ejemplo");
    ASSERT_TRUE(t.responder("Borrar ejemplos"));
    ASSERT_TRUE(t.mensajes.esperarAlguno());
    EXPECT_EQ(t.mensaje(), "Se borraron " + QString::number(ejemplos) + " productos de ejemplo.");
    EXPECT_EQ(RubroDeLaTienda::contarEjemplos(t.estado->pos()), 0);
    // The notice goes away with a refresh of the screen, which may come after the message.
    EXPECT_TRUE(esperarQue([&] { return !p->avisoEjemplos()->isVisible(); }));
}

TEST(Inventario, DescargasGuardanElLibroODicenPorQueNo) {
    Tienda t;
    PantallaInventario* p = t.abrir();
    // "Mis productos" on a shop without products: the title row only.
    t.selector->respuesta = t.dir.filePath("mios");
    ASSERT_NO_FATAL_FAILURE(descargar(p, Descarga::misProductos));
    ASSERT_TRUE(t.mensajes.esperarAlguno());
    // The picker records the last request, so the suggested name can be checked apart from the
    // path that was answered.
    EXPECT_EQ(t.selector->ultima.nombreSugerido, exportar::nombreArchivoConFecha());
    // The answer had no extension and ".xlsx" was added. The next download shows that an existing
    // one is kept, even in capitals.
    EXPECT_EQ(t.mensaje(), "Excel con tus productos guardado en " + t.dir.filePath("mios.xlsx"));
    // The file is read back by the application's own importer, through a lambda called on the
    // spot.
    const auto lectura = importar::leerFilasExcel([&] {
        QFile f(t.dir.filePath("mios.xlsx"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_FALSE(lectura.error);
    EXPECT_EQ(lectura.filas.size(), 1u);

    t.selector->respuesta = t.dir.filePath("PLANTILLA.XLSX");
    ASSERT_NO_FATAL_FAILURE(descargar(p, Descarga::plantilla));
    // The previous message is still there, so waiting for just any message would return too soon.
    ASSERT_TRUE(esperarQue([&] { return t.mensaje().startsWith("Plantilla"); }));
    EXPECT_EQ(t.mensaje(), "Plantilla guardado en " + t.dir.filePath("PLANTILLA.XLSX"));
    EXPECT_EQ(t.selector->ultima.nombreSugerido, "plantilla_productos.xlsx");

    // A file that cannot be written.
    t.selector->respuesta = t.dir.filePath("no/existe/catalogo.xlsx");
    ASSERT_NO_FATAL_FAILURE(descargar(p, Descarga::catalogo));
    // The folders "no/existe" were never made, so the file cannot be created.
    ASSERT_TRUE(esperarQue([&] { return t.mensajeEsError(); }));
    EXPECT_EQ(t.mensaje(), "No se pudo guardar el archivo. Si está abierto en Excel, ciérralo y vuelve a intentarlo.");
    EXPECT_EQ(t.selector->ultima.nombreSugerido, AyudasDelRubro::archivoCatalogo(RubroDeLaTienda::rubro(t.estado->pos())));

    // A cancelled dialog shows nothing new.
    t.selector->respuesta.reset();
    // Kept for comparison, to show that the picker was asked once more and closed without an
    // answer.
    const int veces = t.selector->veces;
    ASSERT_NO_FATAL_FAILURE(descargar(p, Descarga::plantilla));
    ASSERT_TRUE(esperarQue([&] { return t.selector->veces == veces + 1; }));
    EXPECT_TRUE(t.sinDialogos());
}

namespace {
// A workbook that updates Arroz (1.000 → 1.200), adds Nuevo and, when conError, carries a row with a bad price.
QString libroImportacion(Tienda& t, bool conError) {
    // The stocks are whole units, stored as thousandths, so Arroz's 8 will be read as 8000.
    QList<Producto> filas{producto("A1", "Arroz", 1200, 8), producto("N1", "Nuevo", 500, 3)};
    if (conError)
        filas << producto("E1", "Malo", -5, 1);
    const QString ruta = t.dir.filePath(conError ? "con_error.xlsx" : "precios.xlsx");
    // Written by the application's own exporter, so the importer reads a genuine workbook with the
    // columns it expects.
    escribir(ruta, exportar::exportarProductos(filas));
    return ruta;
}
}  // namespace

// Goes from choosing the file through the preview and the confirmation to the stored data. Only
// the confirmed dialog may change the inventory, so the price is checked after a cancelled one
// first.
TEST(Inventario, ImportacionDesdeUnLibroReal) {
    Tienda t;
    t.guardar(producto("A1", "Arroz", 1000, 5));
    PantallaInventario* p = t.abrir();
    t.selector->respuesta = libroImportacion(t, false);
    tocar(p->botonCargar());
    ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() && p->vistaImportacion()->isVisible(); }));
    EXPECT_EQ(t.selector->ultima.textoConfirmar, "Abrir");
    VistaImportacion* v = p->vistaImportacion();
    EXPECT_EQ(v->archivo, "precios.xlsx");
    EXPECT_FALSE(p->leyendo());
    EXPECT_EQ(v->estado(), QStringList({"Archivo listo: 1 producto nuevo y 1 para actualizar. Nada cambia hasta que "
                                         "presiones «Aplicar importación»."}));

    // Cancelling the confirmation stores nothing.
    tocar(v->botonAplicar());
    ASSERT_TRUE(t.responder("Cancelar"));
    ASSERT_TRUE(t.sinDialogos());
    EXPECT_EQ(t.estado->pos().productos().porSku("A1")->precio, 1000);

    tocar(v->botonAplicar());
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titulo(), "Aplicar importación");
    QStringList textos;
    // The dialog's text may be spread over several labels, so all of them are collected and the
    // whole sentence is searched for among them.
    for (QLabel* l : d->findChildren<QLabel*>())
        textos << l->text();
    EXPECT_TRUE(textos.contains("Se crearán 1 producto y se actualizarán 1 producto.\n\nEl stock del archivo "
                                "reemplazará la existencia actual de esos productos (no se suma). Cada cambio quedará "
                                "registrado con el origen «Importación Excel: precios.xlsx»."))
        << textos.join(" / ").toStdString();
    // Taken before confirming, so that the check below shows other screens were told of the
    // change.
    const int revision = t.estado->revision();
    ASSERT_TRUE(t.responder("Aplicar importación"));
    // The pending import is cleared when it has been applied, which makes it the sign that the
    // work is over.
    ASSERT_TRUE(esperarQue([&] { return !p->importacion().has_value(); }));
    EXPECT_TRUE(t.mensajes.esperar("Importación aplicada: 1 nuevo, 1 actualizado."));
    EXPECT_EQ(t.estado->pos().productos().porSku("A1")->precio, 1200);
    // The file's 8 units replace the stored 5. Adding them would have given 13000 thousandths.
    EXPECT_EQ(t.estado->pos().productos().porSku("A1")->stockMilesimas, 8000);
    ASSERT_TRUE(t.estado->pos().productos().porSku("N1").has_value());
    EXPECT_GT(t.estado->revision(), revision);
    EXPECT_TRUE(esperarQue([&] { return p->conteo()->text() == "2 productos"; }));
    EXPECT_FALSE(p->vistaImportacion());
}

// The workbook has three rows and the one with price -5 is the error, which leaves the 2 good rows
// on the button.
TEST(Inventario, ImportarSoloLasFilasBuenas) {
    Tienda t;
    t.guardar(producto("A1", "Arroz", 1000, 5));
    PantallaInventario* p = t.abrir();
    t.selector->respuesta = libroImportacion(t, true);
    tocar(p->botonCargar());
    ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() != nullptr; }));
    VistaImportacion* v = p->vistaImportacion();
    ASSERT_EQ(v->resultado.conError(), 1);
    EXPECT_FALSE(v->botonAplicar()->isEnabled());
    ASSERT_NE(v->botonBuenas(), nullptr);
    EXPECT_EQ(v->botonBuenas()->text(), "Cargar solo las 2 filas buenas");
    tocar(v->botonBuenas());
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    QString todo;
    // The labels are joined into one text because the notice about the left-out row and the counts
    // are checked as one passage.
    for (QLabel* l : d->findChildren<QLabel*>())
        todo += l->text();
    EXPECT_TRUE(todo.contains("1 fila con error NO se carga: anótalas para agregarlas después.\n\nSe crearán 1 "
                              "producto y se actualizarán 1 producto."))
        << todo.toStdString();
    ASSERT_TRUE(t.responder("Aplicar importación"));
    ASSERT_TRUE(esperarQue([&] { return !p->importacion().has_value(); }));
    // The bad row must be absent while the new product from the same file is stored.
    EXPECT_FALSE(t.estado->pos().productos().porSku("E1").has_value());
    EXPECT_TRUE(t.estado->pos().productos().porSku("N1").has_value());
}

TEST(Inventario, ImportacionFallidaDejaLaVistaPreviaYElMotorAndando) {
    Tienda t;
    t.guardar(producto("A1", "Arroz", 1000, 5));
    PantallaInventario* p = t.abrir();
    t.selector->respuesta = libroImportacion(t, false);
    tocar(p->botonCargar());
    ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() != nullptr; }));
    tocar(p->vistaImportacion()->botonAplicar());
    Dialogo* d = t.dialogo();
    ASSERT_NE(d, nullptr);
    // Armed with the dialog already open, so the statements that read the file and built the
    // preview cannot use up the failure.
    sqlite::fallarPaso(3, 10);  // SQLITE_IOERR on a statement of the application
    ASSERT_TRUE(t.responder("Aplicar importación"));
    ASSERT_TRUE(esperarQue([&] { return t.mensajeEsError(); }));
    // Disarmed before the inventory is read below; otherwise a later statement could fail and
    // blame the import.
    sqlite::fallarPaso(0, 0);
    EXPECT_EQ(t.mensaje(), "No se pudo aplicar la importación. El inventario no cambió. Vuelve a cargar el archivo e "
                           "inténtalo otra vez.");
    // The pending import is kept after a failure, so the preview stays and the person can decide
    // what to do.
    EXPECT_TRUE(p->importacion().has_value());
    EXPECT_TRUE(p->vistaImportacion() && p->vistaImportacion()->isVisible());
    // Neither the changed price nor the new product may remain: the import is stored whole or not
    // at all.
    EXPECT_EQ(t.estado->pos().productos().porSku("A1")->precio, 1000);
    EXPECT_FALSE(t.estado->pos().productos().porSku("N1").has_value());
    // A failure must not leave the engine paused.
    EXPECT_FALSE(t.estado->motor().enPausa());
    // "Cancelar" drops the pending import.
    tocar(p->vistaImportacion()->botonCancelar());
    // Dropped at once with the click, while the preview itself may take a moment longer to go.
    EXPECT_FALSE(p->importacion().has_value());
    EXPECT_TRUE(esperarQue([&] { return !p->vistaImportacion(); }));
}

TEST(Inventario, CargarExcelConCambiosPreguntaPrimeroYUnArchivoIlegibleLoDice) {
    Tienda t;
    PantallaInventario* p = t.abrir();
    // Unsaved changes bring the question before the file picker, so cancelling must leave the
    // picker uncalled.
    p->ponerCambios(true);
    tocar(p->botonCargar());
    ASSERT_TRUE(t.responder("Cancelar"));
    ASSERT_TRUE(t.sinDialogos());
    QCoreApplication::processEvents();
    EXPECT_EQ(t.selector->veces, 0);  // no file dialog
    p->ponerCambios(false);
    // A path that cannot be read.
    t.selector->respuesta = t.dir.filePath("no_existe.xlsx");
    tocar(p->botonCargar());
    ASSERT_TRUE(esperarQue([&] { return t.mensajeEsError(); }));
    EXPECT_EQ(t.mensaje(), "No se pudo abrir el archivo. Si está abierto en Excel, ciérralo y vuelve a intentarlo.");
    // After a failed read the busy flag has to be cleared, or the screen would go on as if it were
    // still reading.
    EXPECT_FALSE(p->leyendo());
    EXPECT_FALSE(p->importacion().has_value());
    // A file that is not a workbook still reaches the preview, with its reading error.
    escribir(t.dir.filePath("C:\\Datos\\lista.xlsx"), "no es un libro");
    t.selector->respuesta = t.dir.filePath("C:\\Datos\\lista.xlsx");
    tocar(p->botonCargar());
    ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() != nullptr; }));
    // The shown name is what follows the last separator, with backslashes counted as separators
    // too.
    EXPECT_EQ(p->vistaImportacion()->archivo, "lista.xlsx");
    EXPECT_EQ(p->vistaImportacion()->estado(),
              QStringList({importar::kErrorLectura + " No se modificó el inventario."}));
    EXPECT_FALSE(p->vistaImportacion()->botonAplicar()->isEnabled());
}

TEST(Inventario, DialogosDeUnidadesYCategoriasRecarganLaListaAlCerrarse) {
    Tienda t;
    t.guardar(producto("A1", "Arroz", 1000, 5));
    PantallaInventario* p = t.abrir();
    int recargas = 0;
    for (const char* boton : {"botonUnidades", "botonCategorias"}) {
        SCOPED_TRACE(boton);
        const int antes = p->consultas();
        tocar(p->findChild<QPushButton*>(boton));
        Dialogo* d = t.dialogo();
        ASSERT_NE(d, nullptr);
        // Each button is checked against both dialog classes, so the two buttons cannot be swapped
        // unnoticed.
        EXPECT_EQ(qobject_cast<DialogoUnidades*>(d) != nullptr, QString(boton) == "botonUnidades");
        EXPECT_EQ(qobject_cast<DialogoCategorias*>(d) != nullptr, QString(boton) == "botonCategorias");
        d->cerrar(0);
        ASSERT_TRUE(esperarQue([&] { return p->consultas() > antes; }));
        // Field 1 of the key counts reloads: 1 after the first dialog, 2 after the second. This is
        // what makes the list be read again although no stored data changed.
        EXPECT_EQ(p->claveConsulta()->section('|', 1, 1), QString::number(++recargas));
    }
}

namespace {
// The inventory with one product whose editor is open in the side panel.
void abrirEditorDelArroz(Tienda& t, PantallaInventario*& p) {
    // The screen comes back through the reference parameter because ASSERT needs a function that
    // returns void.
    t.guardar(producto("A1", "Arroz", 1000, 5));
    p = t.abrir();
    ASSERT_FALSE(filas(p).isEmpty());
    tocar(filas(p).first());
    ASSERT_TRUE(esperarQue([&] { return qobject_cast<EditorProducto*>(p->panelLateral()) != nullptr; }));
}
}  // namespace

TEST(Inventario, PanelDelAdministradorEsElEditor) {
    Tienda t;
    PantallaInventario* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(abrirEditorDelArroz(t, p));
    // Kept to compare addresses, since both panels are of the same class and the class alone would
    // not show a new editor.
    QWidget* editorDelArroz = p->panelLateral();
    // A new product gets a fresh editor in place of the other one.
    tocar(p->findChild<QPushButton*>("botonNuevoProducto"));
    ASSERT_TRUE(esperarQue([&] { return p->creando() && p->panelLateral() != editorDelArroz; }));
    EXPECT_NE(qobject_cast<EditorProducto*>(p->panelLateral()), nullptr);
}

// On a large list scrolled to its middle, a click on a product opens the side panel and turns the rows compact
// (taller): the clicked product stays under the pointer, so a second click edits the same one, and the keyboard
// focus stays in the list, never on "Eliminar producto" (where Space would ask to delete).
TEST(Inventario, AbrirElPanelDejaElProductoTocadoBajoElPuntero) {
    Tienda t;
    t.muchos(2000);
    // Wide enough for normal rows at first. The panel takes 440, and the 1060 that remain at most
    // are under the 1100 limit, so the table turns compact.
    PantallaInventario* p = t.abrir(true, {1500, 900});
    ASSERT_TRUE(esperarQue([&] { return !filas(p).isEmpty(); }));
    ASSERT_FALSE(p->tabla()->compacto());
    ListaLarga* l = p->tabla()->lista();
    // The middle matters because the rows above grow as well. With 1000 rows above it, a product
    // starts at 60000 with rows of 60 and at 76000 with rows of 76, so keeping the old offset
    // would put another product under the pointer.
    l->saltarA(l->desplazamientoMaximo() / 2);
    ASSERT_TRUE(esperarQue([&] { return !filas(p).isEmpty(); }));
    // The row at two thirds of the view, clicked through the window.
    const int y = l->vista()->height() * 2 / 3;
    FilaProducto* tocada = nullptr;
    for (FilaProducto* f : filas(p))
        if (f->geometry().top() <= y && y < f->geometry().bottom())
            tocada = f;
    ASSERT_NE(tocada, nullptr);
    ASSERT_TRUE(tocada->producto().has_value());
    const QString nombre = tocada->producto()->nombre;
    // Name and position are noted before the click, as the row widget may not survive the change
    // to compact rows.
    const QPoint puntero = tocada->mapToGlobal(tocada->rect().center());
    prueba_widgets::clicVentana(tocada);
    ASSERT_TRUE(esperarQue([&] { return qobject_cast<EditorProducto*>(p->panelLateral()) != nullptr; }));
    ASSERT_TRUE(esperarQue([&] { return p->tabla()->compacto(); }));
    ASSERT_TRUE(esperarQue([&] { return !filas(p).isEmpty(); }));
    QString bajoElPuntero;
    // The rows are gone through again to find which product is now at the same point of the
    // screen.
    for (FilaProducto* f : filas(p))
        if (f->isVisible() && f->rect().contains(f->mapFromGlobal(puntero)) && f->producto())
            bajoElPuntero = f->producto()->nombre;
    EXPECT_EQ(bajoElPuntero, nombre);
    auto* editor = qobject_cast<EditorProducto*>(p->panelLateral());
    ASSERT_NE(editor->botonEliminar(), nullptr);
    // Handles any focus change still pending, so the checks see where the keyboard ends up.
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->botonEliminar()->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), p->tabla()->lista());
}

TEST(Inventario, ConZoomGrandeElPanelLateralQuedaSoloYLaHojaSeDesplaza) {
    Tienda t;
    PantallaInventario* p = nullptr;
    ASSERT_NO_FATAL_FAILURE(abrirEditorDelArroz(t, p));
    // Two levels up from the table is the panel that is hidden as a whole. A change in how the
    // table is nested has to be followed here.
    QWidget* panelTabla = p->tabla()->parentWidget()->parentWidget();
    EXPECT_TRUE(esperarQue([&] { return panelTabla->isVisible() && p->panelLateral()->width() == px(440); }));

    // A zoom at which the table beside the panel could not show a name: the panel takes the row alone, and the
    // window is too short for the page, which scrolls instead of squeezing the row.
    Escala::instancia().poner(2.0);
    // Wider than its usual 440 at the new zoom means that the panel has taken the space the table
    // left.
    EXPECT_TRUE(esperarQue([&] { return !panelTabla->isVisible() && p->panelLateral()->width() > px(440); }));
    EXPECT_GE(p->panelLateral()->height(), px(420));

    // Closed, the table comes back at full width.
    errores::lanzar(p->cerrarPanel());
    // A closed panel may be deleted or just hidden, and both are accepted.
    EXPECT_TRUE(esperarQue([&] { return !p->panelLateral() || p->panelLateral()->isHidden(); }));
    EXPECT_TRUE(esperarQue([&] { return panelTabla->isVisible(); }));
    // The zoom belongs to an instance shared by the whole program, so it must be put back for the
    // tests that follow. The checks after the zoom change are EXPECTs, which go on after a
    // failure; an ASSERT there could skip this line.
    Escala::instancia().poner(1.0);
}

}  // namespace test_inventario

// Renders the inventory section inside the frame (list, cashier's list, import preview, catalogue) at the two
// usual window sizes to build/<preset>/capturas_inventario, to be looked at.
#include "apoyo_capturas.h"
#include "apoyo_pantalla_inventario.h"
#include "apoyo_shell.h"
#include "catalogo.h"
#include "excel/exportar.h"
#include "pantallas/marco/marco.h"
#include "widgets/lista_larga.h"
#include "errores.h"
#include <QTest>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>

namespace test_capturas_inventario {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
void guardar(QWidget* w, const QString& nombre) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_inventario"), nombre);
}

// Gives the first active user with the wanted role. If there is none it throws, which fails the
// test at once instead of signing in with an empty user.
Usuario quien(EstadoApp& e, bool admin) {
    for (const Usuario& u : e.pos().usuarios().activos())
        if (u.esAdmin() == admin)
            return u;
    throw std::runtime_error("sin usuario");
}
}  // namespace

TEST(CapturasInventario, SeccionEnLosDosTamanos) {
    // Each size starts from its own folder and window, so the products and users of one pass do
    // not reach the other.
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        const QString sufijo = QString("_%1x%2").arg(tamano.width()).arg(tamano.height());
        Carpeta c;
        // Stands in for the file chooser, answering with a fixed path. The test keeps its own
        // pointer, because the path is known only later, once the workbook has been written.
        auto selector = std::make_shared<prueba_pantalla_inventario::SelectorFijo>();
        plataforma::registrarSelectorArchivos(selector);
        Ventana v(tamano);
        ASSERT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("almacen", std::nullopt, true, "Almacén Don Tito");
        const Usuario admin = quien(e, true);
        Producto largo = prueba_pantalla_inventario::producto("LARGO1", "Galletas de avena con chips de chocolate bolsa familiar",
                                                     2490, 2, "Galletas, dulces y snacks importados", 5);
        largo.id = "id-largo";
        e.pos().productos().guardar(largo, admin);
        Producto inactivo = prueba_pantalla_inventario::producto("VIEJO", "Vela de cumpleaños", 500, 0, "Cumpleaños");
        inactivo.id = "id-viejo";
        inactivo.activo = false;
        e.pos().productos().guardar(inactivo, admin);
        // Signing in comes before waiting for the frame, and the frame before asking for the
        // section: each step builds what the next one looks for.
        e.entrar(admin);
        auto* marco = v.esperar<Marco>();
        ASSERT_NE(marco, nullptr);
        e.irA(Seccion::inventario);
        PantallaInventario* p = v.esperar<PantallaInventario>();
        ASSERT_NE(p, nullptr);
        guardar(v.w.get(), "lista" + sufijo);
        // The side panel with the editor of the first product.
        {
            const Producto primero = e.pos().productos().buscar(1).value(0);
            // The task is started and not waited for, so the lines below poll until the panel
            // appears. The picture is taken once the screen has settled.
            errores::lanzar(p->seleccionar(primero.id));
            ASSERT_TRUE(esperarQue([&] { return p->panelLateral() != nullptr; }));
            prueba_widgets::asentar();
            guardar(v.w.get(), "editor" + sufijo);
            errores::lanzar(p->cerrarPanel());
            // A closed panel may be gone or merely hidden; either one will do before going on.
            ASSERT_TRUE(esperarQue([&] { return !p->panelLateral() || !p->panelLateral()->isVisible(); }));
        }

        // Import preview of a workbook with an error row.
        QList<Producto> filas;
        // Six good rows with prices from 990 to 1040, followed by one whose price of -5 makes it
        // the error row.
        for (int i = 0; i < 6; ++i)
            filas << prueba_pantalla_inventario::producto(QString("IMP%1").arg(i), QString("Importado %1").arg(i), 990 + i * 10, i);
        filas << prueba_pantalla_inventario::producto("ERR", "Fila con precio malo", -5, 1);
        const QString ruta = c.dir.filePath("lista_precios.xlsx");
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The workbook comes from the application's own exporter, so its columns are those the
        // export writes and the test needs no file kept beside it.
        f.write(exportar::exportarProductos(filas));
        // Closing the file puts the buffered bytes on disk; the import opens it by its path and
        // could otherwise read it incomplete.
        f.close();
        // Has to be set before the click, which is what makes the screen ask the selector for a
        // file.
        selector->respuesta = ruta;
        QTest::mouseClick(p->botonCargar(), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() != nullptr; }));
        // First with the filter the preview opens with, then with all the rows.
        guardar(v.w.get(), "importacion" + sufijo);
        p->vistaImportacion()->ponerFiltro(VistaImportacion::Filtro::todas);
        guardar(v.w.get(), "importacion_todas" + sufijo);
        QTest::mouseClick(p->vistaImportacion()->botonCancelar(), Qt::LeftButton);
        // The preview must be gone before the catalogue is opened from the same screen.
        ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() == nullptr; }));

        // Catalogue with two marked items.
        CatalogoTienda cat = CatalogoDeLaTienda::catalogo(e.pos());
        cat.crear("Bebidas", "Bebida cola 1,5 L", 1990, Unidad::unid(), admin);
        cat.crear("Bebidas", "Agua mineral sin gas 1,6 L", 890, Unidad::unid(), admin);
        cat.crear("Verduras", "Papas", 1100, Unidad::kilo(), admin);
        QTest::mouseClick(p->findChild<QPushButton*>("botonCatalogo"), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->vistaCatalogo() != nullptr; }));
        VistaCatalogo* vc = p->vistaCatalogo();
        // Marks what is outside Bebidas or begins with "Agua". Of the three items created above
        // those are the water and the potatoes; the cola stays unmarked, so the picture has both
        // states.
        for (const ItemCatalogo& i : cat.items())
            if (i.categoria != "Bebidas" || i.nombre.startsWith("Agua"))
                vc->alternar(i);
        guardar(v.w.get(), "catalogo" + sufijo);
        QTest::mouseClick(vc->botonVolver(), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->vistaCatalogo() == nullptr; }));

        // The cashier's consultation.
        e.salir();
        // Waits until the administrator's screen is gone, so that the searches after the next
        // sign-in do not find it in place of the cashier's.
        esperarQue([&] { return v.w->findChildren<PantallaInventario*>().isEmpty(); });
        e.entrar(quien(e, false));
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        e.irA(Seccion::inventario);

        // The cashier's screen is recognised by having no load button. It must be visible as well,
        // since a screen on its way out could still be among the window's children.
        ASSERT_TRUE(esperarQue([&] {
            for (auto* q : v.w->findChildren<PantallaInventario*>())
                if (q->isVisible() && q->botonCargar() == nullptr)
                    return true;
            return false;
        }));
        guardar(v.w.get(), "lista_cajero" + sufijo);
    }
}

}  // namespace test_capturas_inventario

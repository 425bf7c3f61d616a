// The screenshots again with what a real shop types at the limits: names of 80 letters with accents and emoji,
// units of 30 letters, prices of twelve digits, quantities in the thousands, a sale of 30 lines, a category of
// 40 letters. Saved to build/<preset>/capturas_largos and checked by the layout check at both window sizes
// and three zooms, like the screenshots with the sample data.
#include "apoyo_capturas.h"
#include "apoyo_pantalla_inventario.h"
#include "apoyo_shell.h"
#include "apoyo_tarvo.h"
#include "catalogo.h"
#include "dinero.h"
#include "errores.h"
#include "excel/exportar.h"
#include "pantallas/ventas/cierre.h"
#include "pantallas/inventario/editor_producto.h"
#include "pantallas/ventas/clientes.h"
#include "pantallas/marco/marco.h"
#include "pantallas/ventas/ventas.h"
#include "db/clientes.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/lista_larga.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

// The inventory's screenshots are not yet run by default: some of its screens still cut content at the limits
// (the catalogue's picked names). Run them with --gtest_also_run_disabled_tests while mending those screens.
namespace test_capturas_largos {

using namespace prueba_shell;
using prueba_widgets::esperarQue;

namespace {
const QList<QSize> kTamanos{QSize(1366, 768), QSize(1920, 1080)};

QString sufijo(QSize t) { return QStringLiteral("_%1x%2").arg(t.width()).arg(t.height()); }

void guardar(QWidget* w, const QString& nombre, bool conZooms = true) {
    prueba_capturas::guardar(w, QStringLiteral("capturas_largos"), nombre, conZooms);
}

// base repeated up to n UTF-16 units, never ending between the two halves of a character.
QString largo(const QString& base, int n) {
    QString r = base;
    while (r.size() < n)
        r += QLatin1Char(' ') + base;
    r.truncate(n);
    if (r.back().isHighSurrogate())
        r.chop(1);
    return r.trimmed();
}

const QString kUnidadLarga = QStringLiteral("Bolsa familiar de treinta unid");
const QString kCategoriaLarga = largo(QStringLiteral("Artículos de cumpleaños, fiestas y regalos"), 40);
constexpr qint64 kPrecioMaximo = 999'999'999'999;  // twelve digits
constexpr qint64 kPrecioLargo = 99'999'999'999;

// Eighty letters each, with accents and emoji.
QStringList nombresLargos() {
    return {largo(QStringLiteral("Galletón de avena integral con chispas de chocolate amargo 🍪 bolsa familiar"), 80),
            largo(QStringLiteral("Té verde orgánico con jengibre, limón y miel de ulmo 🍯 caja de cien bolsitas"), 80),
            largo(QStringLiteral("Queso mantecoso laminado de la casa, envasado al vacío 🧀 pieza de exportación"), 80),
            largo(QStringLiteral("Marraqueta crujiente de panadería artesanal del barrio Ñuñoa 🥖 por kilo"), 80)};
}

Usuario quien(EstadoApp& e, bool admin) {
    for (const Usuario& u : e.pos().usuarios().activos())
        if (u.esAdmin() == admin)
            return u;
    throw std::runtime_error("sin usuario");
}

// n products at the limits, with the long unit, a kilo product and the largest prices; returns them stored.
QList<Producto> cargarLargos(EstadoApp& e, int n) {
    const Usuario admin = quien(e, true);
    const Unidad bolsa = e.pos().productos().crearUnidad(kUnidadLarga, false, admin);
    const QStringList nombres = nombresLargos();
    QList<Producto> r;
    for (int i = 0; i < n; ++i) {
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = QStringLiteral("LARGO%1").arg(i, 2, 10, QLatin1Char('0'));
        p.nombre = largo(nombres[i % nombres.size()] + QStringLiteral(" %1").arg(i), 80);
        if (i >= nombres.size())
            p.nombre = largo(QStringLiteral("%1 · ").arg(i) + nombres[i % nombres.size()], 80);
        p.categoria = i % 2 ? kCategoriaLarga : QStringLiteral("Panadería y pastelería artesanal 🎂");
        p.unidad = i % 4 == 3 ? Unidad::kilo() : i % 4 == 1 ? bolsa : Unidad();
        p.precio = i % 3 == 0 ? kPrecioLargo : i % 3 == 1 ? kPrecioMaximo : 189'990;
        p.stockMilesimas = i % 4 == 3 ? 999'999'999 : 999'999'000;
        p.stockMinimoMilesimas = 1000;
        r << e.pos().productos().guardar(p, admin);
    }
    e.huboCambios();
    return r;
}
}  // namespace

// The register: cards of long names and prices, a 30-line cart of large quantities, the payment and the
// sale-registered view of that sale, and the pending sales.
TEST(CapturasLargos, Caja) {
    for (const QSize t : kTamanos) {
        prueba_tarvo::ConTarvo s(t);
        ASSERT_NE(s.t, nullptr);
        const QList<Producto> ps = cargarLargos(s.estado(), 30);
        s.asentar();
        guardar(s.v.w.get(), "caja" + sufijo(t));
        for (const Producto& p : ps)
            s.t->agregar(p);
        // Large quantities: thousands of units, a thousandth of a kilo, typed into the lines' fields.
        auto escribirCantidad = [&](const QString& id, qint64 milesimas) {
            QLineEdit* campo = s.t->cantidadDe(id);
            ASSERT_NE(campo, nullptr);
            // Whole units without the thousands dot a cashier does not type; fractions with their comma.
            campo->setText(milesimas % 1000 == 0 ? QString::number(milesimas / 1000) : dinero::formatearCantidad(milesimas));
            // What the field's losing the focus does, without moving the focus the picture shows.
            qobject_cast<CampoCantidad*>(campo)->aplicar();
            s.asentar();
        };
        for (int i = 0; i < ps.size(); ++i)
            escribirCantidad(ps[i].id, ps[i].unidad == Unidad::kilo() ? 1
                                       : ps[i].precio == kPrecioMaximo ? 999'000
                                                                       : 9'999'000);
        s.t->agregar(ps[3]);
        escribirCantidad(ps[3].id, 1);
        escribirCantidad(ps[2].id, 9'999'000);  // $189.990 × 9.999
        s.carrito().cliente = Cliente{carrito::nuevoId(), largo(QStringLiteral("Constructora Ñandú 🏗️ Limitada"), 80),
                                      std::nullopt, std::nullopt, true};
        s.estado().huboCambios();
        s.asentar();
        guardar(s.v.w.get(), "venta" + sufijo(t));
        // Parked: the detail of the pending sale.
        s.hijo<QPushButton>("botonDejarPendiente")->click();
        s.asentar();
        s.hijo<QPushButton>("botonPendientes")->click();
        ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
        guardar(s.v.w.get(), "pendientes" + sufijo(t));
        s.dialogo()->cerrar(0);
        ASSERT_TRUE(esperarQue([&] { return s.dialogo() == nullptr; }));
        // A sale of 30 lines of moderate amounts paid in cash: the amount received takes at most 11 digits, so
        // the same long names at everyday prices.
        QList<Producto> diarios;
        for (int i = 0; i < ps.size(); ++i) {
            Producto p = ps[i];
            p.precio = 1'899'990 + i * 1000;
            diarios << s.pos().productos().guardar(p, quien(s.estado(), true));
        }
        s.estado().huboCambios();
        s.asentar();
        for (const Producto& p : diarios)
            s.t->agregar(p);
        for (const Producto& p : diarios)
            escribirCantidad(p.id, p.unidad == Unidad::kilo() ? 1500 : 2000);
        s.estado().huboCambios();
        s.asentar();
        s.f(4);
        ASSERT_TRUE(esperarQue([&] { return s.dialogo() != nullptr; }));
        s.enter();
        ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::cobro; }));
        s.escribir(QString::number(s.carrito().total() + 990));
        guardar(s.v.w.get(), "cobro" + sufijo(t));
        s.enter();
        ASSERT_TRUE(esperarQue([&] { return s.t->modo() == Modo::lista; }));
        guardar(s.v.w.get(), "lista" + sufijo(t));
        // The mini receipt shrinks to the room left: the buttons stay in view without scrolling.
        QList<QWidget*> botones{s.t->focoNuevaVenta()};
        for (QPushButton* b : s.t->panelDerecho()->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().startsWith(QStringLiteral("Boleta en PDF")))
                botones << b;
        ASSERT_EQ(botones.size(), 2);
        for (QWidget* b : botones)
            EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << sufijo(t).toStdString();
    }
}

// The inventory: the list, the editor of a product of the long unit, the created message, the import preview
// with error rows and a long unit, and the catalogue of long names.
TEST(CapturasLargos, Inventario) {
    // A 30-letter unit made the product editor wider than its panel, its right edge cut: the check sees it.
    for (const QSize t : kTamanos) {
        Carpeta c;
        auto selector = std::make_shared<prueba_pantalla_inventario::SelectorFijo>();
        plataforma::registrarSelectorArchivos(selector);
        Ventana v(t);
        ASSERT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("almacen", std::nullopt, true, "Almacén Don Tito");
        const Usuario admin = quien(e, true);
        const QList<Producto> ps = cargarLargos(e, 8);
        e.entrar(admin);
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        e.irA(Seccion::inventario);
        PantallaInventario* p = v.esperar<PantallaInventario>();
        ASSERT_NE(p, nullptr);
        guardar(v.w.get(), "inventario" + sufijo(t));
        errores::lanzar(p->seleccionar(ps[1].id));
        ASSERT_TRUE(esperarQue([&] { return p->panelLateral() != nullptr; }));
        prueba_widgets::asentar();
        guardar(v.w.get(), "editor" + sufijo(t));
        auto* editor = qobject_cast<EditorProducto*>(p->panelLateral());
        if (!editor)
            editor = p->panelLateral()->findChild<EditorProducto*>();
        ASSERT_NE(editor, nullptr);
        // The drop-down lists open whole, their last entry ("Crear … nueva…") in view without scrolling.
        for (QComboBox* d : {editor->campoCategoria()->desplegable(), editor->campoUnidad()->desplegable()}) {
            d->showPopup();
            ASSERT_TRUE(esperarQue([d] { return d->view()->isVisible(); }));
            QAbstractItemView* vista = d->view();
            const QModelIndex ultimo = vista->model()->index(d->count() - 1, d->modelColumn());
            EXPECT_TRUE(vista->viewport()->rect().contains(vista->visualRect(ultimo)))
                << d->objectName().toStdString() << sufijo(t).toStdString();
            guardar(vista->window(), "lista_" + d->objectName() + sufijo(t));
            d->hidePopup();
        }
        // A refusal of the core, in its notice at the bottom of the form: the code of another product.
        editor->campoCodigo()->ponerTexto(ps[0].sku);
        editor->guardar();
        ASSERT_FALSE(editor->findChildren<Aviso*>("avisoError").isEmpty());
        guardar(v.w.get(), "editor_rechazo" + sufijo(t));
        p->productoGuardado(ps[1]);
        prueba_widgets::asentar();
        errores::lanzar(p->cerrarPanel());
        ASSERT_TRUE(esperarQue([&] { return !p->panelLateral() || !p->panelLateral()->isVisible(); }));
        // The message of a product just created, for a long name.
        QTest::mouseClick(p->findChild<QPushButton*>("botonNuevoProducto"), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->panelLateral() != nullptr; }));
        p->productoGuardado(ps[2]);
        prueba_widgets::asentar();
        guardar(v.w.get(), "creado" + sufijo(t), false);

        // Import preview: good rows, a long unit, error rows.
        QList<Producto> filas;
        for (int i = 0; i < 4; ++i) {
            Producto f = prueba_pantalla_inventario::producto(QStringLiteral("IMP%1").arg(i), nombresLargos()[i],
                                                             kPrecioMaximo, 999'999, kCategoriaLarga);
            f.unidad = Unidad::otra(largo(QStringLiteral("Caja surtida de treinta tarros"), 30), false);
            filas << f;
        }
        filas << prueba_pantalla_inventario::producto("ERR1", nombresLargos()[0], -5, 1);
        filas << prueba_pantalla_inventario::producto("ERR2", QString(), 990, 1);
        const QString ruta = c.dir.filePath("lista_precios.xlsx");
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(exportar::exportarProductos(filas));
        f.close();
        selector->respuesta = ruta;
        QTest::mouseClick(p->botonCargar(), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() != nullptr; }));
        guardar(v.w.get(), "importacion" + sufijo(t));
        p->vistaImportacion()->ponerFiltro(VistaImportacion::Filtro::todas);
        guardar(v.w.get(), "importacion_todas" + sufijo(t));
        QTest::mouseClick(p->vistaImportacion()->botonCancelar(), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->vistaImportacion() == nullptr; }));

        // The catalogue with long names, two of them marked.
        CatalogoTienda cat = CatalogoDeLaTienda::catalogo(e.pos());
        for (int i = 0; i < 4; ++i)
            cat.crear(kCategoriaLarga, largo(QStringLiteral("%1 ").arg(i) + nombresLargos()[i], 80), kPrecioMaximo,
                      Unidad::kilo(), admin);
        QTest::mouseClick(p->findChild<QPushButton*>("botonCatalogo"), Qt::LeftButton);
        ASSERT_TRUE(esperarQue([&] { return p->vistaCatalogo() != nullptr; }));
        VistaCatalogo* vc = p->vistaCatalogo();
        int marcados = 0;
        for (const ItemCatalogo& i : cat.items())
            if (i.categoria == kCategoriaLarga && marcados++ < 2)
                vc->alternar(i);
        guardar(v.w.get(), "catalogo" + sufijo(t));
    }
}

// Closing the shift after sales of twelve-digit totals; the customers and sales lists with a single row.
TEST(CapturasLargos, CierreClientesYVentas) {
    for (const QSize t : kTamanos) {
        Carpeta c;
        Ventana v(t);
        ASSERT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, true, "Ferretería Los Aromos");
        const Usuario admin = quien(e, true);
        const QList<Producto> ps = cargarLargos(e, 3);
        e.entrar(admin);
        ASSERT_NE(v.esperar<Marco>(), nullptr);
        e.pos().turnos().abrir(25000, admin);
        for (MedioPago m : {MedioPago::efectivo, MedioPago::tarjeta, MedioPago::transferencia}) {
            Carrito carro;
            carro.agregar(ps[1], 999'000);
            carro.cliente = Cliente{carrito::nuevoId(), largo(QStringLiteral("Comercializadora Ñuble 🛒 SpA"), 80),
                                    std::nullopt, std::nullopt, true};
            e.pos().ventas().confirmar(carro, m, m == MedioPago::efectivo ? std::optional<qint64>(carro.total())
                                                                          : std::nullopt,
                                       false, admin);
        }
        e.irA(Seccion::cierre);
        auto* pc = v.esperar<PantallaCierre>();
        ASSERT_NE(pc, nullptr);
        ASSERT_TRUE(esperarQue([&] { return pc->contadoCampo() != nullptr; }));
        guardar(v.w.get(), "cierre" + sufijo(t));

        Cliente cl = RepoClientes::nuevo();
        cl.nombre = largo(QStringLiteral("Constructora Los Andes 🏔️ Limitada, sucursal Puente Alto"), 80);
        e.pos().clientes().guardar(cl, admin);
        e.irA(Seccion::clientes);
        auto* pcl = v.esperar<PantallaClientes>();
        ASSERT_NE(pcl, nullptr);
        ASSERT_TRUE(esperarQue([&] { return pcl->mostrados().size() == 1; }));
        guardar(v.w.get(), "clientes" + sufijo(t));

        e.irA(Seccion::ventas);
        auto* pv = v.esperar<PantallaVentas>();
        ASSERT_NE(pv, nullptr);
        pv->campoFolio()->setText("1");
        prueba_widgets::asentar();
        guardar(v.w.get(), "ventas" + sufijo(t));
    }
}

}  // namespace test_capturas_largos

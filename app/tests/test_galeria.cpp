// Renders every shared widget in its states to PNG files under <build>/galeria/<scale>/, so a person can
// look at them. Each picture must come out non-empty and not a single flat colour, and pass the layout check.
#include "apoyo_capturas.h"
#include "apoyo_widgets.h"
#include "rutas.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace test_galeria {

namespace {
// Failures are gathered as texts instead of asserted on the spot, so one bad picture does not stop
// the rest from being rendered. `carpeta` must exist before the first `guardar`, because saving an
// image does not create folders.
struct Galeria {
    QString carpeta;
    QStringList fallas;

    // Sizes the widget, grabs it, writes the PNG and adds a text to `fallas` for each problem
    // found. It only borrows `w`, which stays shown, so a scene can change it and save it again
    // under another name.
    void guardar(QWidget* w, const QString& nombre) {
        // Must come before `show()`: the widget is then laid out and styled like a visible one,
        // but no window appears on the desktop.
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        // The size hint replaces the size the widget had, within its minimum and maximum. A scene
        // that needs an exact frame therefore calls `setFixedSize` before coming here.
        w->adjustSize();
        // A window is as tall as its wrapped texts need at its width (adjustSize asks the plain size hint).
        if (w->layout() && w->layout()->hasHeightForWidth())
            w->resize(w->width(), std::max(w->height(), w->layout()->totalHeightForWidth(w->width())));
        // A very narrow widget is widened to 50 plain pixels, not scaled ones, and its height is
        // kept: 32 by 20 becomes 50 by 20.
        if (w->width() < 50)
            w->resize(std::max(w->width(), 50), w->height());
        // Layout requests and other posted events are delivered here; without this turn the grab
        // could show children at their positions from before the resize.
        QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        const QString ruta = carpeta + "/" + nombre + ".png";
        // A missing or read-only folder makes `save` return false. Leaving here also keeps
        // `pixel(0, 0)` below from being called on a null image, where no coordinate is valid.
        if (img.isNull() || !img.save(ruta)) {
            fallas << nombre + ": no se guardó";
            return;
        }
        // The top-left pixel is the reference. Every second pixel of every second row is compared
        // with it, and both loops stop at the first difference. A flat image of 101 by 51 takes 51
        // x 26 reads.
        const QRgb primero = img.pixel(0, 0);
        bool plano = true;
        for (int y = 0; y < img.height() && plano; y += 2)
            for (int x = 0; x < img.width() && plano; x += 2)
                plano = img.pixel(x, y) == primero;
        // No return here: a flat picture still goes through the layout check, so one name can
        // appear several times in the list.
        if (plano)
            fallas << nombre + ": imagen de un solo color";
        // The check looks at the live widget, not at the saved image, so it has to run while `w`
        // still has the size it was grabbed with.
        for (const QString& f : prueba_capturas::revisarDisposicion(w))
            fallas << nombre + ": " + f;
    }
};

// Without a parent the caller owns the sheet; the scenes keep it in a `unique_ptr`. The styled
// background attribute makes a plain QWidget paint the background that a style sheet gives it.
QWidget* hoja(QWidget* padre = nullptr) {
    auto* w = new QWidget(padre);
    w->setProperty("fondo", "pagina");
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

// Each block is one scene: it builds a sheet, fills it and saves it, and the sheet deletes its
// children when the block ends. Scene names must differ, since a repeated one would overwrite the
// earlier PNG. The scale has to be set before the call, because sizes are worked out while the
// widgets are built.
void renderizar(Galeria& g) {
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        l->addWidget(new Aviso("Hay 3 productos con stock bajo.", TipoAviso::info));
        l->addWidget(new Aviso("El turno lleva abierto más de 12 horas.", TipoAviso::alerta,
                               new QPushButton("Cerrar turno")));
        l->addWidget(new Aviso("No se pudo sincronizar: sin conexión.", TipoAviso::error));
        l->addWidget(new Aviso("Respaldo guardado.", TipoAviso::ok));
        w->resize(pxf(640), 10);
        g.guardar(w.get(), "avisos");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        l->addWidget(new BotonPrincipal("Cobrar (F4)", [] {}));
        auto* i = new BotonPrincipal("Imprimir boleta", [] {});
        i->ponerIcono(iconos::documento);
        l->addWidget(i);
        auto* grande = new BotonPrincipal("Confirmar venta", [] {});
        grande->ponerGrande(true);
        grande->ponerAnchoCompleto(true);
        grande->ponerIcono(iconos::check);
        l->addWidget(grande);
        auto* cargando = new BotonPrincipal("Guardando", [] {});
        cargando->ponerCargando(true);
        l->addWidget(cargando);
        l->addWidget(new BotonPrincipal("Sin acción", nullptr));
        auto* largo = new BotonPrincipal("Un texto demasiado largo para el botón que lo muestra", [] {});
        // The fixed width keeps the layout from widening the button until the whole label fits.
        largo->setFixedWidth(px(200));
        largo->setProperty("recorta", true);  // shows the ellipsis on purpose
        l->addWidget(largo);
        w->resize(pxf(420), 10);
        g.guardar(w.get(), "botones");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        auto* contenido = new QWidget;
        auto* c = new QVBoxLayout(contenido);
        // Without this the layout's default margins would add to the space the panel leaves around
        // its content.
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(new Dato("Total vendido", "$1.234.567", true));
        c->addWidget(new Dato("Ventas", "42"));
        // The amounts are fixed texts, nothing is added up here; they are chosen to agree: $11.990
        // less $2 of rounding gives the $11.988 of the total.
        c->addWidget(new FilaValor("Subtotal", "$11.990"));
        c->addWidget(new FilaValor("Redondeo efectivo", "-$2", false, colores::secundario));
        c->addWidget(new FilaValor("Total", "$11.988", true));
        c->addWidget(new FilaValor("Efectivo", "$20.000", false, std::nullopt, QStringLiteral("1")));
        l->addWidget(new Panel(contenido, 24));
        w->resize(pxf(420), 10);
        g.guardar(w.get(), "panel_datos_filas");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QGridLayout(w.get());
        QList<Etiqueta*> e = {Etiqueta::neutra(), Etiqueta::alerta("Quedan 2 kg"), Etiqueta::error(),
                              Etiqueta::info(), Etiqueta::ok()};
        // One label per row, aligned left so that each keeps its own width instead of stretching
        // to that of the widest.
        for (int i = 0; i < e.size(); ++i)
            l->addWidget(e[i], i, 0, Qt::AlignLeft);
        g.guardar(w.get(), "etiquetas");
    }
    // The same heading with plenty of room and with little, because its height can depend on the
    // width it gets.
    for (int ancho : {1100, 360}) {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        l->addWidget(new Encabezado("Ventas", "Historial de ventas confirmadas",
                                    {new QPushButton("Exportar PDF"), new QPushButton("Exportar Excel")}));
        l->addStretch();
        w->resize(pxf(ancho), pxf(200));
        // This scene shows the sheet before `guardar` does, so that the layout is measured with
        // its styles applied; the attribute is therefore needed here too.
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        // `heightForWidth` gives -1 when the layout's height does not depend on its width, and
        // then the height falls back to `pxf(200)`. Fixing the size keeps `adjustSize` in
        // `guardar` from undoing the chosen width.
        w->setFixedSize(pxf(ancho), l->heightForWidth(pxf(ancho)) > 0 ? l->heightForWidth(pxf(ancho)) : pxf(200));
        g.guardar(w.get(), QString("encabezado_%1").arg(ancho));
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        l->addWidget(new EstadoVacio(iconos::caja, "Aún no hay productos",
                                     QStringLiteral("Agrega tu primer producto o importa una planilla."),
                                     new BotonPrincipal("Agregar producto", [] {})));
        w->resize(pxf(600), pxf(360));
        // Fixed, not just resized, so the 600 by 360 frame survives the `adjustSize` in `guardar`.
        w->setFixedSize(pxf(600), pxf(360));
        g.guardar(w.get(), "estado_vacio");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        auto* p1 = new CampoPesos("Precio de venta");
        p1->ponerTexto("1990");
        p1->ponerAyuda(QStringLiteral("Con IVA incluido"));
        auto* p2 = new CampoPesos("Monto recibido", true);
        p2->ponerTexto("20000");
        auto* p3 = new CampoPesos("Fondo de caja");
        // The errors in this scene are set by hand, to show how they look; nobody types or
        // validates anything. The texts match the values: this field is empty, and the wrong PIN
        // has 2 digits where 4 to 6 are asked for.
        p3->ponerError(QStringLiteral("Ingresa el fondo con que abre la caja."));
        auto* pin = new CampoPin("PIN");
        pin->ponerTexto("1234");
        auto* pinMal = new CampoPin("PIN nuevo");
        pinMal->ponerTexto("12");
        pinMal->ponerError(QStringLiteral("El PIN debe tener entre 4 y 6 dígitos."));
        // The list type is spelled out because the fields are of two classes, and a bare braced
        // list could not deduce a common pointer type.
        for (auto* c : std::initializer_list<QWidget*>{p1, p2, p3, pin, pinMal})
            l->addWidget(c);
        w->resize(pxf(420), 10);
        g.guardar(w.get(), "campos");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QVBoxLayout(w.get());
        l->addWidget(new MontoAnimado(1234567, false, 40, QFont::Bold, colores::texto));
        l->addWidget(new MontoAnimado(111111, false, 40, QFont::Bold, Colores::marca(), Qt::AlignRight));
        l->addWidget(new Destello(1000, new QLabel("Línea con destello (sin movimiento: sin destello)")));
        l->addWidget(new Aparece(new QLabel("Línea que aparece"), true));
        w->resize(pxf(420), 10);
        g.guardar(w.get(), "montos_y_animaciones");
    }
    {
        // Declared before `w`, so it is in place when the clocks are built and is destroyed after
        // them, as locals go in reverse order.
        prueba_widgets::RelojFijoGui reloj(1736082450999);
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QHBoxLayout(w.get());
        l->addWidget(new RelojChile(false));
        l->addWidget(new RelojChile(true));
        g.guardar(w.get(), "relojes");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QGridLayout(w.get());
        int fila = 0;
        for (double z : {0.8, 1.0, 1.25, 1.6}) {
            l->addWidget(new ControlZoom(false, z), fila, 0);
            auto* oscuro = new QWidget;
            oscuro->setObjectName("fondoOscuro");
            oscuro->setAttribute(Qt::WA_StyledBackground);
            // The `#fondoOscuro` selector keeps the dark background on this widget; a rule without
            // a selector would reach the zoom control inside it as well.
            oscuro->setStyleSheet("#fondoOscuro { background: #2E3A47; }");
            auto* lo = new QHBoxLayout(oscuro);
            lo->addWidget(new ControlZoom(true, z));
            // The row advances only here, after both cells are placed: 0.8 fills row 0 on both
            // sides and 1.6 fills row 3.
            l->addWidget(oscuro, fila++, 1);
        }
        g.guardar(w.get(), "control_zoom");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QGridLayout(w.get());
        const std::pair<const char*, const char*> productos[] = {
            {"Coca-Cola 1,5 L", "Bebidas"},     {"Candado 40 mm", "Cerrajería"},  {"Pan amasado", "Panadería"},
            {"Snack dental", "Alimento perro"}, {"Zapato de seguridad", "Ferretería"},
            {"Paracetamol 500 mg", "Medicamentos"}, {"Cemento 25 kg", "Construcción"}, {"Ampolleta LED", "Iluminación"},
            {"Esmalte de uñas", "Uñas"},        {"Cuaderno universitario", "Papelería"}, {"Pisco 35°", "Destilados"},
            {"Algo sin regla", "Otra cosa"},
        };
        int i = 0;
        for (auto [n, c] : productos) {
            // Six products to a line, each line using two grid rows, icon above caption. With
            // integer division, product 7 gets row 7 / 6 * 2 = 2 and column 1, and its caption
            // goes in row 3.
            l->addWidget(new IconoProducto(n, c, std::nullopt, 64), i / 6 * 2, i % 6, Qt::AlignCenter);
            auto* t = new QLabel(QString("%1\n%2").arg(n, c));
            t->setProperty("estilo", "secundario");
            // Fixed width plus word wrap: a long name grows downwards instead of widening its
            // column.
            t->setFixedWidth(px(110));
            t->setWordWrap(true);
            l->addWidget(t, i / 6 * 2 + 1, i % 6, Qt::AlignTop);
            ++i;
        }
        // Row 4 is the first one free after twelve products. A thirteenth (i = 12) would land in
        // row 4, column 0, on top of the size 32 icon, so this row must move if the table grows.
        for (double tam : {32.0, 44.0})
            l->addWidget(new IconoProducto("Martillo", "Herramientas", std::nullopt, tam), 4, tam == 32 ? 0 : 1);
        g.guardar(w.get(), "iconos_producto");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QGridLayout(w.get());
        int i = 0;
        for (const auto& t : IconoTienda::todos()) {
            auto* v = new VistaIcono(t.icono, 32, colores::texto);
            l->addWidget(v, 0, i, Qt::AlignCenter);
            // `i++` belongs in this second call, so the name stays in the same column as its icon.
            l->addWidget(new QLabel(t.nombre), 1, i++, Qt::AlignCenter);
        }
        g.guardar(w.get(), "iconos_tienda");
    }
    {
        std::unique_ptr<QWidget> w(new QWidget);
        // No `hoja()` here: the sheet carries its own colour, and zero margins let the pattern
        // reach its edges.
        w->setStyleSheet("background: #C24A12;");
        w->setAttribute(Qt::WA_StyledBackground);
        auto* l = new QVBoxLayout(w.get());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new PatronTienda(iconos::martilloDestornillador));
        w->setFixedSize(pxf(400), pxf(240));
        g.guardar(w.get(), "patron_tienda");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        auto* l = new QHBoxLayout(w.get());
        l->addWidget(new Logo3D(iconos::martilloDestornillador, 44, MovimientoLogo::alPasar, false));
        l->addWidget(new Logo3D(iconos::tazaCafe, 56, MovimientoLogo::flotando, false));
        l->addWidget(new Logo3D(iconos::tienda, 88, MovimientoLogo::flotando, true));
        g.guardar(w.get(), "logos");
    }
    {
        std::unique_ptr<QWidget> w(hoja());
        w->setFixedSize(pxf(900), pxf(520));
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        // `confirmar` returns with the dialog still open, which lets `guardar` grab it over the
        // sheet. The sheet is already shown and has a fixed size by then.
        auto t = comunes::confirmar(w.get(), "Descartar cambios", "Los cambios del producto no se guardaron.",
                                    "Cambios sin guardar", QStringLiteral("Seguir editando"), true);
        g.guardar(w.get(), "confirmar_peligroso");
        // `front()` needs an open dialog. Closing this one before the second is asked for also
        // means the later `front()` is meant to find the second.
        Dialogo::abiertos(w.get()).front()->cerrar(0);
        auto t2 = comunes::confirmar(w.get(), "Entendido", "La venta quedó registrada.", "Listo", std::nullopt);
        QCoreApplication::processEvents();
        comunes::mostrarMensaje(w.get(), "Producto guardado");
        g.guardar(w.get(), "aviso_y_mensaje");
        Dialogo::abiertos(w.get()).front()->cerrar(1);
        // Gives the events left by the closing a turn before the next message is requested.
        QCoreApplication::processEvents();
        comunes::mostrarMensaje(w.get(), "No se pudo guardar el respaldo en la carpeta elegida.", true);
        g.guardar(w.get(), "mensaje_error");
    }
    // An empty value means the progress is unknown. The picture's name depends on whether there is
    // a value, not on its size, so 0.0 would still count as known.
    for (std::optional<double> f : {std::optional<double>(), std::optional<double>(0.426)}) {
        std::unique_ptr<QWidget> w(hoja());
        w->setFixedSize(pxf(900), pxf(420));
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        Progreso p;
        p.poner(f);
        auto* d = new DialogoEspera(w.get(), "Importando productos", &p);
        d->open();
        g.guardar(w.get(), f ? "espera_42" : "espera_indeterminada");
        // The dialog holds a pointer to `p`, and `p` is destroyed before `w`. Leaving the dialog
        // for `w` to delete would let it outlive the progress it points to.
        delete d;
    }
}
}  // namespace

// Runs all the scenes once per scale, with a fresh `Galeria` each time so that failures are
// reported under their own scale. The final check is an EXPECT, so a bad scale does not stop the
// following ones.
TEST(Galeria, CadaWidgetEnCadaEscala) {
    prueba_widgets::prepararTema();
    for (auto [escala, nombre] : {std::pair{1.0, "escala_100"}, std::pair{1.25, "escala_125"},
                                  std::pair{0.8, "escala_80"}, std::pair{1.6, "escala_160"}}) {
        Galeria g;
        g.carpeta = pruebas::binarios() + QStringLiteral("/galeria/") + nombre;
        ASSERT_TRUE(QDir().mkpath(g.carpeta));
        // Set before any widget of this round exists, so none keeps sizes from the previous scale.
        Escala::instancia().poner(escala);
        renderizar(g);
        EXPECT_TRUE(g.fallas.isEmpty()) << nombre << ":\n" << g.fallas.join("\n").toStdString();
    }
    // The scale is one instance shared by the whole process; without this, tests that run later
    // would start at 1.6.
    Escala::instancia().poner(1.0);
}

}  // namespace test_galeria

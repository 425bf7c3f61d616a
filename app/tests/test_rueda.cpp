// The mouse wheel over the closed drop-downs, spin boxes and sliders of every screen and dialog that has them,
// delivered through the window as the system delivers it: with or without the focus, no value changes and the
// page around the control scrolls.
#include "apoyo_pantallas.h"
#include "carrito.h"
#include "pantallas/configuracion/configuracion.h"
#include "pantallas/configuracion/dialogo_persona.h"
#include "pantallas/inventario/dialogo_item_catalogo.h"
#include "pantallas/inventario/editor_producto.h"
#include "pantallas/inventario/inventario.h"
#include "pantallas/ventas/ventas.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

namespace test_rueda {

using namespace prueba_pantallas;

namespace {
bool cambiaConLaRueda(QWidget* w) {
    return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w));
}

QString valorDe(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w))
        return QString::number(c->currentIndex()) + QLatin1Char(' ') + c->currentText();
    if (auto* s = qobject_cast<QAbstractSlider*>(w))
        return QString::number(s->value());
    if (auto* b = qobject_cast<QAbstractSpinBox*>(w))
        return b->text();
    return {};
}

QAbstractScrollArea* areaAlrededor(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(p))
            return a;
    return nullptr;
}

// One wheel notch over each closed control shown in raiz, first without the focus and then with it (as a choice
// made with the mouse leaves it): its value stays, the focus does not move to it, and the page around it scrolls
// when it can.
void barrer(QWidget* raiz, const char* pantalla, int esperados) {
    QList<QWidget*> controles;
    for (QWidget* w : raiz->findChildren<QWidget*>())
        if (w->isVisible() && cambiaConLaRueda(w))
            controles << w;
    EXPECT_EQ(controles.size(), esperados) << pantalla;
    for (QWidget* c : controles)
        for (bool enfocado : {false, true}) {
            SCOPED_TRACE(std::string(pantalla) + " · " + c->objectName().toStdString() + " · " + valorDe(c).toStdString() +
                         (enfocado ? " · con foco" : " · sin foco"));
            QAbstractScrollArea* area = areaAlrededor(c);
            QScrollBar* barra = area ? area->verticalScrollBar() : nullptr;
            if (barra)
                barra->setValue(0);
            if (auto* sa = qobject_cast<QScrollArea*>(area))
                sa->ensureWidgetVisible(c);
            if (enfocado)
                c->setFocus(Qt::MouseFocusReason);
            else if (QWidget* f = QApplication::focusWidget(); f && (f == c || c->isAncestorOf(f)))
                f->clearFocus();
            QCoreApplication::processEvents();
            ASSERT_EQ(c->hasFocus(), enfocado);
            const QString antes = valorDe(c);
            const int desde = barra ? barra->value() : 0;
            prueba_widgets::ruedaVentana(c, 1);
            EXPECT_EQ(valorDe(c), antes);
            EXPECT_EQ(c->hasFocus(), enfocado);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            if (barra && desde < barra->maximum()) {
                EXPECT_GT(barra->value(), desde);
            }
        }
}

Producto guardarProducto(Tarvo& t, const QString& nombre, const QString& categoria) {
    Producto p;
    p.id = carrito::nuevoId();
    p.sku = t.pos().productos().codigoNuevo();
    p.nombre = nombre;
    p.categoria = categoria;
    p.precio = 1000;
    return t.pos().productos().guardar(p, t.usuario(true));
}
}  // namespace

TEST(Rueda, NingunControlCerradoCambiaPorLaRueda) {
    Tarvo t(false, {1000, 460});
    t.entrar(true);
    const Producto arroz = guardarProducto(t, "Arroz", "Abarrotes");
    guardarProducto(t, "Cloro", "Aseo");
    {
        // The product editor, on a screen short enough for its form to scroll.
        OpcionesEditor o;
        o.producto = arroz;
        o.categorias = {"Abarrotes", "Aseo"};
        o.alGuardar = [](const Producto&) {};
        o.alEliminar = [](const Producto&) {};
        o.alCerrar = [] {};
        auto* editor = t.poner(new EditorProducto(t.e(), std::move(o)));
        barrer(editor, "editor de producto", 2);
        EXPECT_FALSE(editor->cambios());
        delete editor;
    }
    {
        auto* d = new DialogoItemCatalogo(t.ventana.get(), t.e(), std::nullopt, QStringLiteral("Aseo"));
        d->open();
        QCoreApplication::processEvents();
        barrer(d, "ítem del catálogo", 2);
        d->cerrar(0);
        t.girar();
    }
    {
        auto* inventario = t.poner(new PantallaInventario(t.e()));
        t.girar();
        barrer(inventario, "inventario", 1);
        delete inventario;
    }
    {
        auto* ventas = t.poner(new PantallaVentas(t.e()));
        t.girar();
        barrer(ventas, "ventas", 1);
        EXPECT_EQ(ventas->medio()->currentIndex(), 0);
        delete ventas;
    }
    {
        auto* configuracion = t.poner(new PantallaConfiguracion(t.e()));
        t.girar();
        barrer(configuracion, "configuración", 1);
        auto* d = new DialogoPersona(t.ventana.get());
        d->open();
        QCoreApplication::processEvents();
        barrer(d, "agregar persona", 1);
        d->cerrar(0);
        t.girar();
        delete configuracion;
    }
}

}  // namespace test_rueda

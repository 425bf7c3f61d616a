// The layout check the screenshots run: each kind of fault on a small window that shows it, and the sound
// counterparts that must pass.
#include "apoyo_capturas.h"
#include "apoyo_widgets.h"
#include "widgets/comunes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace test_revision_disposicion {

namespace {
// Each Caso pairs a builder with a fragment of the fault text it should provoke. The test gives
// every case a fresh window with a horizontal layout already installed, lets armar fill it, shows
// it and joins whatever revisarDisposicion reports. An empty falla demands no faults at all, while
// a filled one only has to appear somewhere in the joined text, so other faults may accompany it.
// Builders that need final geometry or focus call mostrar themselves, and the loop then calls it a
// second time.
struct Caso {
    const char* nombre;
    std::function<void(QWidget*)> armar;  // fills the window
    QString falla;                        // part of the fault expected; empty: none
};

// padre must already have a layout, since the label is added to it without a null check; padre
// also owns the label, so callers never delete it.
QLabel* etiqueta(QWidget* padre, const QString& texto) {
    auto* l = new QLabel(texto, padre);
    padre->layout()->addWidget(l);
    return l;
}

void mostrar(QWidget* w) {
    w->show();
    prueba_widgets::asentar();
}
}  // namespace

TEST(RevisionDisposicion, VeCadaFallaYDejaPasarLoSano) {
    prueba_widgets::prepararTema();
    QList<Caso> casos = {
        {"texto que cabe", [](QWidget* w) { etiqueta(w, "Cerrar turno"); }, {}},
        // The variation selector after an emoji is shaped as a run of no width: it draws nothing to cut.
        {"emoji con selector de variante", [](QWidget* w) { etiqueta(w, QStringLiteral("Obra 🏗️ Limitada")); }, {}},
        {"texto más ancho que su etiqueta",
         [](QWidget* w) { etiqueta(w, "Sin turno abierto")->setFixedWidth(px(60)); }, "«Sin turno abierto»"},
        {"líneas que no caben en su alto",
         [](QWidget* w) {
             auto* l = etiqueta(w, "No existe una venta con el folio 999. Revisa el número e intenta otra vez.");
             l->setWordWrap(true);
             // Both sides are fixed so the layout cannot grow the label: the sentence wraps into
             // several lines at a width of 160, and a height of 20 cannot hold them.
             l->setFixedSize(px(160), px(20));
         },
         "el texto no cabe"},
        {"píldora acortada con puntos",
         [](QWidget* w) {
             auto* e = Etiqueta::ok(w);
             w->layout()->addWidget(e);
             // Fixing the width 20 below the size hint keeps the layout from giving the pill the
             // room its full caption asks for.
             e->setFixedWidth(e->sizeHint().width() - px(20));
         },
         "puntos suspensivos"},
        {"píldora que puede acortarse",
         [](QWidget* w) {
             auto* e = Etiqueta::ok(w);
             // This property is the sole difference from the previous case, and it alone turns the
             // same shortened pill from a fault into an accepted one.
             e->setProperty("recorta", true);
             w->layout()->addWidget(e);
             e->setFixedWidth(e->sizeHint().width() - px(20));
         },
         {}},
        {"hijos fuera de su contenedor",
         [](QWidget* w) {
             auto* caja = new QWidget(w);
             auto* l = new QVBoxLayout(caja);
             for (int i = 0; i < 4; ++i) {
                 auto* fila = new QLabel(QStringLiteral("Fila %1").arg(i), caja);
                 fila->setFixedHeight(px(30));
                 l->addWidget(fila);
             }
             // Four rows of 30 need at least 120, before spacing and margins, against the 40
             // allowed here.
             caja->setFixedHeight(px(40));
             w->layout()->addWidget(caja);
         },
         "queda cortado por su contenedor"},
        {"hermanos que se tapan",
         [](QWidget* w) {
             auto* a = etiqueta(w, "Efectivo");
             auto* b = etiqueta(w, "Tarjeta");
             // The layout has to place both labels first; moving b before the window is shown
             // would be undone when the layout runs.
             mostrar(w);
             b->setGeometry(a->geometry().translated(px(10), 0));
         },
         "se tapan"},
        {"desplazamiento hacia los lados",
         [](QWidget* w) {
             auto* area = new QScrollArea(w);
             auto* ancho = new QLabel(QStringLiteral("Precio"));
             ancho->setMinimumWidth(px(2000));
             // The label is created without a parent because setWidget hands it to the scroll
             // area, which then owns it.
             area->setWidget(ancho);
             // Even when resizable, the area respects the label's minimum width, so 2000 inside a
             // 600 window forces sideways scrolling.
             area->setWidgetResizable(true);
             w->layout()->addWidget(area);
         },
         "se desplaza hacia los lados"},
        {"barra propia sin nada que desplazar",
         [](QWidget* w) {
             auto* barra = new QScrollBar(Qt::Vertical, w);
             barra->setRange(0, 0);
             w->layout()->addWidget(barra);
         },
         "barra de desplazamiento sin nada que desplazar"},
        {"barra propia con algo que desplazar",
         [](QWidget* w) {
             auto* barra = new QScrollBar(Qt::Vertical, w);
             barra->setRange(0, 100);
             w->layout()->addWidget(barra);
         },
         {}},
    };
    // A button with the keyboard focus keeps its whole caption inside the focus ring, whatever its kind.
    for (const char* tipo : {"principal", "peligro", "contorno", "texto"})
        casos.append({tipo,
                      [tipo](QWidget* w) {
                          auto* b = new QPushButton(QStringLiteral("Sí, está bien"), w);
                          b->setProperty("tipo", tipo);
                          b->setFocusPolicy(Qt::TabFocus);
                          w->layout()->addWidget(b);
                          mostrar(w);
                          // Keyboard focus only lands in an active window, and activation may
                          // arrive late, hence the wait for hasFocus before the layout is checked.
                          w->activateWindow();
                          b->setFocus(Qt::TabFocusReason);
                          prueba_widgets::esperarQue([b] { return b->hasFocus(); });
                      },
                      {}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto w = std::make_unique<QWidget>();
        auto* l = new QHBoxLayout(w.get());
        // The stretch absorbs the spare width, so added widgets stay near their size hints instead
        // of being widened until a cut text would fit.
        l->addStretch();
        w->resize(px(600), px(300));
        c.armar(w.get());
        mostrar(w.get());
        const QStringList fallas = prueba_capturas::revisarDisposicion(w.get());
        if (c.falla.isEmpty())
            EXPECT_TRUE(fallas.isEmpty()) << fallas.join("\n").toStdString();
        else
            EXPECT_TRUE(fallas.join("\n").contains(c.falla)) << "halló: " << fallas.join("\n").toStdString();
    }
}

}  // namespace test_revision_disposicion

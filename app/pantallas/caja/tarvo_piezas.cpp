// The pieces every part of the register builds at its size step.
#include "pantallas/caja/tarvo_piezas.h"

#include "escala.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/estilo_texto.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// Multiplies by the step before pxf converts to window pixels, so parts write their measures as
// they are at step 1.0: d(12) at step 1.25 gives pxf(15).
double PasoTarvo::d(double n) const { return pxf(n * _k); }

QLabel* PasoTarvo::_texto(const QString& t, double tamano, int peso, QColor color, QWidget* padre) const {
    auto* l = new QLabel(t, padre);
    // Plain text, so a text holding < or & is shown as typed; QLabel would otherwise guess at rich
    // text.
    l->setTextFormat(Qt::PlainText);
    estiloTexto(l, tamano * _k, peso, color);
    return l;
}

QToolButton* PasoTarvo::_botonIcono(Icono icono, double tamano, QColor color, const QString& ayuda,
                                        QWidget* padre) const {
    auto* b = new QToolButton(padre);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setFocusPolicy(Qt::TabFocus);
    // Copied by value: the callback keeps the step this button was built at and needs no pointer
    // to the part.
    const double k = _k;
    alAjustar(b, [b, icono, tamano, color, k] {
        b->setIcon(iconos::qicon(icono, px(tamano * k), color));
        b->setIconSize(QSize(px(tamano * k), px(tamano * k)));
        // The touch area keeps its 44 units however small the icon is.
        b->setMinimumSize(px(44 * k), px(44 * k));
    });
    return b;
}

QPushButton* PasoTarvo::_botonContorno(const QString& t, std::optional<Icono> icono, QWidget* padre) const {
    auto* b = new QPushButton(t, padre);
    b->setProperty("tipo", "contorno");
    b->setFocusPolicy(Qt::TabFocus);
    const double k = _k;
    // With px leaving 14 as it is, the side padding goes from 14 to 12 on focus; the max stops a
    // tiny step from giving a negative padding.
    alAjustar(b, [b, icono, k] {
        if (icono) {
            b->setIcon(iconos::qicon(*icono, px(20 * k), colores::texto));
            b->setIconSize(QSize(px(20 * k), px(20 * k)));
        }
        // The focus ring is 2 px wider than the border: the padding gives those pixels up, so the caption keeps
        // the room the button was measured for.
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; min-height: %2px; padding: 0 %3px; }"
                                        " QPushButton:focus { padding: 0 %4px; }")
                             .arg(px(16 * k))
                             .arg(px(48 * k))
                             .arg(px(14 * k))
                             .arg(std::max(0, px(14 * k) - 2)));
    });
    return b;
}

QScrollArea* tarvo_piezas::llenarConDesplazable(QWidget* vista) {
    auto* exterior = new QVBoxLayout(vista);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto* a = area_desplazable::vertical(vista);
    a->setFocusPolicy(Qt::NoFocus);
    exterior->addWidget(a);
    return a;
}

void tarvo_piezas::vaciar(QWidget* parte) {
    // Deleting a layout leaves its widgets alive as children of the part, so they go separately
    // below. It has to go, since a widget refuses a second layout while it has one.
    delete parte->layout();
    // Direct children only: each one destroys its own descendants, and a recursive list would
    // delete those twice. Deletion is immediate, so don't call this from a handler of one of these
    // widgets.
    qDeleteAll(parte->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

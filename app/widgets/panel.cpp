/*
 * Frames one child widget in a white rounded card, with padding that goes through the scale;
 * border and mask share the radius of 12 so that they follow the same corners.
 */
#include "widgets/panel.h"

#include "escala.h"
#include "tema.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Panel::Panel(QWidget* hijo, QMarginsF relleno, QWidget* padre) : QFrame(padre), _hijo(hijo), _relleno(relleno) {
    auto* l = new QVBoxLayout(this);
    if (hijo)
        l->addWidget(hijo);
    alAjustar(this, [this, l] {
        l->setContentsMargins(px(_relleno.left()), px(_relleno.top()), px(_relleno.right()), px(_relleno.bottom()));
    });
}

Panel::Panel(QWidget* hijo, double relleno, QWidget* padre)
    : Panel(hijo, QMarginsF(relleno, relleno, relleno, relleno), padre) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::borde, 1));
    p.setBrush(Qt::white);
    // The pen is centred on its path, so half a pixel of inset keeps it inside: at width 100 the
    // path runs from 0.5 to 99.5 and the line fills 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxf(12), pxf(12));
}

void Panel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // Content is clipped to the rounded card.
    QPainterPath camino;
    camino.addRoundedRect(QRectF(rect()), pxf(12), pxf(12));
    // The mask is in widget coordinates, so a stale one would cut off a card that has grown.
    setMask(QRegion(camino.toFillPolygon().toPolygon()));
}

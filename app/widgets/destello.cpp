/*
 * Fades a background out behind a child widget: destellar runs _anim from 1.0 to 0.0, its values
 * land in _opacidad, and paintEvent fills with them. Qt paints a parent before its children, so
 * the colour stays behind the content.
 */
#include "widgets/destello.h"

#include "tema.h"
#include "widgets/movimiento.h"

#include <QPainter>
#include <QVBoxLayout>

Destello::Destello(qint64 clave, QWidget* hijo, QWidget* padre) : QWidget(padre), _clave(clave) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (hijo)
        l->addWidget(hijo);
    _anim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _opacidad = v.toDouble();
        update();
    });
    destellar();  // a first appearance flashes once
}

void Destello::ponerClave(qint64 clave) {
    // Repeating the current key does not restart a fade.
    if (clave == _clave)
        return;
    _clave = clave;
    destellar();
}

void Destello::destellar() { Movimiento::animar(_anim, 1.0, 0.0, Movimiento::duracion(this, 700)); }

void Destello::paintEvent(QPaintEvent*) {
    if (_opacidad <= 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), colores::conOpacidad(Colores::marcaSuave(), _opacidad));
}

/*
 * Paints one icon in a fixed square whose side is recomputed by the alAjustar callback. Mouse
 * events pass through to what lies beneath. Changing the icon or colour only schedules a repaint.
 */
#include "widgets/vista_icono.h"

#include "escala.h"
#include "tema.h"

#include <QPainter>

VistaIcono::VistaIcono(Icono icono, double tamano, QColor color, QWidget* padre)
    : QWidget(padre), _icono(icono), _tamano(tamano), _color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    alAjustar(this, [this] { setFixedSize(px(_tamano), px(_tamano)); });
}

void VistaIcono::ponerIcono(Icono icono) {
    _icono = icono;
    update();
}

void VistaIcono::ponerColor(QColor color) {
    _color = color;
    update();
}

QSize VistaIcono::sizeHint() const { return QSize(px(_tamano), px(_tamano)); }

void VistaIcono::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The fading applies to this paint only, so enabling the widget brings back the stored colour.
    iconos::dibujar(p, rect(), _icono, isEnabled() ? _color : colores::conOpacidad(_color, 0.35));
}

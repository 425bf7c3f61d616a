/*
 * Paints a two-state switch on top of a checkable QAbstractButton and slides its knob between the
 * ends. The base's toggled signal starts _anim, each animation step writes _posicion, and
 * paintEvent derives the knob's place and the colours from that one number. ponerSinAviso bypasses
 * the signal, so it has to bring _posicion into line itself.
 */
#include "widgets/interruptor.h"

#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

Interruptor::Interruptor(QWidget* padre) : QAbstractButton(padre) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    _anim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _posicion = v.toDouble();
        update();
    });
    // Starts from the present _posicion, not from the opposite end, so a toggle in mid-slide turns
    // back without a jump. With no duration, or while hidden, it goes straight to the end value.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        _anim.stop();
        const int ms = Movimiento::duracion(this, 150);
        if (ms <= 0 || !isVisible()) {
            _posicion = on ? 1 : 0;
            update();
            return;
        }
        _anim.setStartValue(_posicion);
        _anim.setEndValue(on ? 1.0 : 0.0);
        _anim.setDuration(ms);
        _anim.start();
    });
    connect(&Colores::avisos(), &AvisoColores::cambio, this, qOverload<>(&QWidget::update));
}

QSize Interruptor::sizeHint() const { return {px(52), px(32)}; }

void Interruptor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pista = QRectF(0, 0, px(52), px(32)).translated((width() - px(52)) / 2.0, (height() - px(32)) / 2.0);
    const double r = pista.height() / 2;
    const QColor encendido = isEnabled() ? Colores::marca() : colores::deshabilitadoFondo;
    const QColor fondo = colores::mezclar(colores::neutro, encendido, _posicion);
    p.setPen(_posicion < 0.5 ? QPen(colores::contorno, pxf(1.5)) : Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(pista.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    const double d = pista.height() - pxf(8);
    // At scale 1 the knob is 32 - 8 = 24 wide and travels 52 - 8 - 24 = 20, from 4 to 24 past the
    // track's left edge.
    const double x = pista.left() + pxf(4) + (pista.width() - pxf(8) - d) * _posicion;
    p.setPen(Qt::NoPen);
    p.setBrush(_posicion < 0.5 ? colores::contorno : QColor(Qt::white));
    p.drawEllipse(QRectF(x, pista.top() + pxf(4), d, d));
    if (foco::deTeclado(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colores::foco, pxf(2)));
        p.drawRoundedRect(pista.adjusted(-pxf(2), -pxf(2), pxf(2), pxf(2)), r + pxf(2), r + pxf(2));
    }
}

void Interruptor::ponerSinAviso(bool valor) {
    {
        // With toggled blocked, the handler that moves _posicion does not run. The lines below do
        // its work, and stop an animation whose next step would overwrite the value.
        const QSignalBlocker b(this);
        setChecked(valor);
    }
    _anim.stop();
    _posicion = valor ? 1 : 0;
    update();
}

/*
 * Paints a palette as a round swatch and lets its check mark grow when it becomes the current one.
 * ponerActual sets _actual and starts the animation, which moves _check from 0 to 1, and
 * paintEvent draws from these two values. A click changes neither; the owner has to call
 * ponerActual.
 */
#include "pantallas/configuracion/muestra_paleta.h"

#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Muestra::Muestra(const PaletaMarca& paleta, QWidget* padre)
    : QAbstractButton(padre), _id(paleta.id), _color(paleta.marca) {
    setObjectName(QStringLiteral("muestra_") + paleta.id);
    setToolTip(paleta.nombre);
    setAccessibleName(QStringLiteral("Color ") + paleta.nombre);
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    _anim.setEasingCurve(QEasingCurve::OutQuint);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _check = v.toDouble();
        update();
    });
    // At scale 1 the outer ring reaches 24 + 3.5 + 1.25 = 28.75 from the centre, so its 57.5
    // across just fit in 58.
    alAjustar(this, [this] { setFixedSize(px(58), px(58)); });
}

QSize Muestra::sizeHint() const { return {px(58), px(58)}; }

void Muestra::ponerActual(bool actual) {
    // Repeating the same state must not start the animation again.
    if (actual == _actual)
        return;
    _actual = actual;
    // Selected state for assistive technology.
    setAccessibleDescription(actual ? QStringLiteral("seleccionado") : QString());
    // Stopped first, or a running animation would overwrite the value set below.
    _anim.stop();
    if (!actual) {
        _check = 0;
    } else {
        const int ms = Movimiento::duracion(this, 200);
        if (ms == 0) {
            _check = 1;
        } else {
            _anim.setDuration(ms);
            _anim.setStartValue(0.0);
            _anim.setEndValue(1.0);
            _anim.start();
        }
    }
    // The ring changes at once, even when no animation step asks for a repaint.
    update();
}

void Muestra::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro = QRectF(rect()).center();
    const double radio = pxf(24);
    if (_actual) {
        p.setPen(QPen(_color, pxf(2.5)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centro, radio + pxf(3.5), radio + pxf(3.5));
    }
    // Drawn after the brand ring and closer to the disc, so both can be seen together.
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centro, radio + pxf(1.5), radio + pxf(1.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawEllipse(centro, radio, radio);
    if (_check > 0) {
        // The mark grows from the centre: at _check 0.5 its side is 13 of 26.
        const double lado = pxf(26) * _check;
        iconos::dibujar(p, QRectF(centro.x() - lado / 2, centro.y() - lado / 2, lado, lado), iconos::check, Qt::white);
    }
}

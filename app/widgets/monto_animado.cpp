/*
 * Paints a peso amount whose figures roll from the old value to the new one. The target and the
 * figure on screen are kept apart: ponerMonto changes the target and the accessible name at once,
 * then the animation moves the shown value and asks for a repaint at each step. Sizing looks at
 * both values, painting only at the shown one.
 */
#include "widgets/monto_animado.h"

#include "dinero.h"
#include "escala.h"
#include "widgets/cifras.h"
#include "widgets/movimiento.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

MontoAnimado::MontoAnimado(qint64 monto, bool desdeCero, double tamano, QFont::Weight peso, QColor color,
                           Qt::Alignment alineacion, QWidget* padre)
    : QWidget(padre), _monto(monto), _mostrado(static_cast<double>(monto)), _desdeCero(desdeCero), _tamano(tamano),
      _peso(peso), _color(color), _alineacion(alineacion) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(dinero::formatearPesos(monto));
    _anim.setEasingCurve(QEasingCurve::OutQuint);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _mostrado = v.toDouble();
        update();
    });
    alAjustar(this, [] {});
    // The valueChanged connection above must exist by now: with reduced motion animar emits the
    // final value at once, and unheard it would leave the amount at 0.
    if (desdeCero) {
        _mostrado = 0;
        Movimiento::animar(_anim, 0.0, static_cast<double>(monto), Movimiento::duracion(this, 600));
    }
}

void MontoAnimado::ponerMonto(qint64 monto) {
    if (monto == _monto)
        return;
    _monto = monto;
    setAccessibleName(dinero::formatearPesos(monto));
    // Starts from the figure now on screen, so a change in mid-roll continues from there.
    Movimiento::animar(_anim, _mostrado, static_cast<double>(monto),
                       Movimiento::duracion(this, _desdeCero ? 600 : 320));
    updateGeometry();
}

QString MontoAnimado::textoMostrado() const {
    return dinero::formatearPesos(static_cast<qint64>(std::llround(_mostrado)));
}

QSize MontoAnimado::sizeHint() const {
    const QFont f = fuente(_tamano, _peso);
    // Takes the wider of the two texts: rolling from 1000 down to 5, the hint still has room for
    // the starting figure.
    const double w = std::max(cifras::ancho(f, dinero::formatearPesos(_monto)), cifras::ancho(f, textoMostrado()));
    return QSize(qCeil(w) + 1, qCeil(QFontMetricsF(f).height()));
}

void MontoAnimado::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(_color);
    // An amount is never cut: one wider than the room it got is drawn in smaller figures.
    const QString texto = textoMostrado();
    QFont f = fuente(_tamano, _peso);
    // Goes down one pixel at a time and stops at 6, so the loop ends even at zero width.
    while (f.pixelSize() > 6 && cifras::ancho(f, texto) > width())
        f.setPixelSize(f.pixelSize() - 1);
    cifras::dibujar(p, rect(), _alineacion, texto, f);
}

/*
 * Turns wheel input into list movement. Large deltas glide for 150 ms toward a clamped target,
 * while small ones, or all of them with animar off, move the list at once. A running glide's end
 * is kept in _objetivo, so the next notch in the same direction extends it.
 */
#include "widgets/posicion_rueda.h"

#include "escala.h"
#include "widgets/lista_larga.h"

#include <algorithm>
#include <cmath>

PosicionRueda::PosicionRueda(ListaLarga& lista, ControlRueda& control)
    : QObject(&lista), _lista(lista), _control(control) {
    _anim.setDuration(150);
    _anim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _lista.moverA(v.toDouble()); });
    // Completed or interrupted: the target it headed to is no longer pending.
    connect(&_anim, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State nuevo) {
        if (nuevo == QAbstractAnimation::Stopped && _objetivo && *_objetivo == _anim.endValue().toDouble())
            _objetivo.reset();
    });
}

void PosicionRueda::detener() {
    _anim.stop();
    _objetivo.reset();
}

void PosicionRueda::pointerScroll(double delta) {
    if (delta == 0) {
        // Only lets a running glide settle where it is.
        _anim.stop();
        return;
    }
    const double offset = _lista.desplazamiento();
    if (_control.animar && std::abs(delta) >= 25) {
        double base = offset;
        if (_objetivo && (*_objetivo - offset) * delta > 0)
            base = *_objetivo;
        // With paso 180, a second notch of 100 at offset 60, heading for 180, aims at 360 rather
        // than 240.
        const double objetivo = std::clamp(base + delta / 100.0 * _control.paso, 0.0, _lista.desplazamientoMaximo());
        if (objetivo == offset)
            return;
        // Must precede storing the new target: the stop handler drops a target equal to the old
        // end value, which clamping can make the same number.
        _anim.stop();
        _objetivo = objetivo;
        _anim.setStartValue(offset);
        _anim.setEndValue(objetivo);
        _anim.start();
        return;
    }
    detener();
    _lista.moverA(offset + pxf(delta));
}

/*
 * Decides in one place whether animations run, and starts them. Callers pass their wanted time
 * through duracion, which gives 0 under reduced motion, and animar turns that 0 into a jump to the
 * end value.
 */
#include "widgets/movimiento.h"

#include <QPointF>
#include <QVariantAnimation>
#include <algorithm>

namespace {
std::optional<bool> g_reducidoForzado;
}

bool Movimiento::reducido(const QWidget*) {
    // A forced value wins both ways: false turns animations on even when the environment switch is
    // set.
    if (g_reducidoForzado)
        return *g_reducidoForzado;
    // Qt 6.4 does not expose the platform's reduced-motion setting; the environment switch stands for it.
    static const bool entorno = qEnvironmentVariable("TARVO_SIN_ANIMACIONES") == QLatin1String("1");
    return entorno;
}

int Movimiento::duracion(const QWidget* contexto, int ms) { return reducido(contexto) ? 0 : ms; }

void Movimiento::forzarReducido(std::optional<bool> valor) { g_reducidoForzado = valor; }

QEasingCurve Movimiento::curvaEntrada() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.16, 1.0), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
    return c;
}

void Movimiento::animar(QVariantAnimation& a, QVariant desde, QVariant hasta, int ms) {
    a.stop();
    a.setStartValue(desde);
    a.setEndValue(hasta);
    a.setDuration(std::max(ms, 0));
    if (ms <= 0) {
        // The animation stays stopped here, so this signal is how listeners get the end value;
        // they must already be connected.
        emit a.valueChanged(hasta);
        return;
    }
    a.start();
}

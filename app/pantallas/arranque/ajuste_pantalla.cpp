/*
 * Fits the interface to its window by turning the window size, the system text scale and the
 * user's zoom into one scale handed to Escala. Resizing, ponerZoom and ponerEscalaTexto all end in
 * recalcular, which works the scale out through escalaPara. The zoom keys take a longer path:
 * eventFilter only reports a step to the callback, and the new zoom takes effect when ponerZoom is
 * called.
 */
#include "pantallas/arranque/ajuste_pantalla.h"

#include "errores.h"
#include "escala.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

AjustePantalla::AjustePantalla(QWidget* hijo, double zoom, std::function<void(int)> alCambiarZoom, QWidget* padre)
    : QWidget(padre), _hijo(hijo), _zoom(zoom), _alCambiarZoom(std::move(alCambiarZoom)) {
    setObjectName(QStringLiteral("ajustePantalla"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (hijo)
        l->addWidget(hijo);
    // Zoom keys are seen before focus handling: an application filter gets every key first.
    qApp->installEventFilter(this);
}

AjustePantalla::~AjustePantalla() {
    // At shutdown the application object may already be gone, and then there is no filter to
    // remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

double AjustePantalla::escalaPara(QSizeF tamano, double a, double zoom) {
    a = std::min(a, 1.25);
    const double w = tamano.width(), h = tamano.height();
    if (w <= 0 || h <= 0 || a <= 0)
        return 1.0;
    // At 1366 x 768 with text scale 1 and zoom 1, base is 0.71 raised to 0.8 and ajuste is 1.13,
    // so the result is 0.8. Zoom 1.5 asks for 1.2, but limite holds it at 1.13, which keeps at
    // least 820 x 680 logical pixels.
    const double base = std::clamp(std::min(w / (1920 * a), h / (1000 * a)), 0.8, 1.0);
    const double ajuste = std::min(w / (960 * a), h / (680 * a));
    const double limite = std::min(w / (820 * a), h / (680 * a));
    return std::min(std::min(base, ajuste) * zoom, limite);
}

void AjustePantalla::ponerZoom(double zoom) {
    _zoom = zoom;
    recalcular();
}

void AjustePantalla::ponerEscalaTexto(double a) {
    _a = std::min(a, 1.25);
    Escala::instancia().ponerTexto(_a);
    recalcular();
}

void AjustePantalla::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    recalcular();
}

void AjustePantalla::recalcular() {
    // Widgets keep their state; a new scale only re-applies lengths and the style sheet.
    Escala::instancia().poner(escalaPara(QSizeF(size()), _a, _zoom));
}

QSizeF AjustePantalla::tamanoLogico() const {
    const double s = Escala::instancia().valor();
    return QSizeF(width() / s, height() / s);
}

double AjustePantalla::anchoLogico(const QWidget* w) { return w ? w->width() / Escala::instancia().valor() : 0; }

bool AjustePantalla::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->isAutoRepeat() || !(k->modifiers() & Qt::ControlModifier))
        return false;
    // Only keys meant for this window count (a key travels up its ancestors; the first sight decides).
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != window())
        return false;
    int paso;
    switch (k->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: paso = +1; break;
    case Qt::Key_Minus: paso = -1; break;
    case Qt::Key_0: paso = 0; break;
    default: return false;
    }
    if (_alCambiarZoom)
        errores::proteger([this, paso] { _alCambiarZoom(paso); });
    // The key stops here, so the focused widget doesn't receive it as well.
    return true;
}

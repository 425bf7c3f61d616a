#pragma once
#include <QObject>
#include <QVariantAnimation>
#include <optional>

// The wheel settings of a list: paso = window pixels per 100 units of wheel delta, animar = notches glide.
struct ControlRueda {
    double paso = 180;
    bool animar = true;
};

class ListaLarga;

// The list's scroll position as the wheel sees it: it keeps the one target a running glide heads to, so quick
// successive notches add up instead of restarting from the middle of an animation.
class PosicionRueda : public QObject {
    Q_OBJECT
public:
    PosicionRueda(ListaLarga& lista, ControlRueda& control);
    // A wheel or trackpad scroll of delta logical pixels (positive toward the end; a wheel notch is 100).
    void pointerScroll(double delta);
    std::optional<double> objetivo() const { return _objetivo; }
    bool animando() const { return _anim.state() == QAbstractAnimation::Running; }
    void detener();

private:
    ListaLarga& _lista;
    ControlRueda& _control;
    std::optional<double> _objetivo;
    QVariantAnimation _anim;
};

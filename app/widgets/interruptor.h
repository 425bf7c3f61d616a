#pragma once
// An on/off switch in the brand colour (FilaInterruptor carries one with a title and a subtitle). Qt Widgets
// has a check box only; settings and forms of the till read better with a switch.
// The row with a switch comes along, for the screens that take it from here.
#include "widgets/fila_interruptor.h"

#include <QAbstractButton>
#include <QVariantAnimation>

class Interruptor : public QAbstractButton {
    Q_OBJECT
public:
    explicit Interruptor(QWidget* padre = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Sets the state without signals or animation.
    void ponerSinAviso(bool valor);

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }

private:
    double _posicion = 0;  // 0 = off, 1 = on (animated)
    QVariantAnimation _anim;
};

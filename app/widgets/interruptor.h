#pragma once
// An on/off switch in the brand colour, and the row that carries one with a title and a subtitle. Qt Widgets
// has a check box only; settings and forms of the till read better with a switch.
#include <QAbstractButton>
#include <QString>
#include <QVariantAnimation>

class QLabel;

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

// Title and subtitle at the left, the switch at the right; a click anywhere on the row flips it.
class FilaInterruptor : public QWidget {
    Q_OBJECT
public:
    FilaInterruptor(const QString& titulo, const QString& subtitulo, QWidget* padre = nullptr);
    Interruptor* interruptor() const { return _interruptor; }
    bool valor() const;
    void ponerValor(bool valor);  // without telling anyone

signals:
    void cambiado(bool valor);  // the person flipped it

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Interruptor* _interruptor;
    QLabel* _titulo;
    QLabel* _subtitulo;
};

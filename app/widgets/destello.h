#pragma once
#include <QVariantAnimation>
#include <QWidget>

// Flashes a soft brand background behind its child whenever clave changes.
class Destello : public QWidget {
    Q_OBJECT
public:
    Destello(qint64 clave, QWidget* hijo, QWidget* padre = nullptr);
    void ponerClave(qint64 clave);
    double opacidad() const { return _opacidad; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void destellar();
    qint64 _clave;
    double _opacidad = 0;
    QVariantAnimation _anim;
};

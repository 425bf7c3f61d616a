#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

struct PaletaMarca;

// One palette's swatch: a circle of its brand colour, ringed and checked when it is the current one.
class Muestra : public QAbstractButton {
    Q_OBJECT
public:
    Muestra(const PaletaMarca& paleta, QWidget* padre = nullptr);
    QString paletaId() const { return _id; }
    void ponerActual(bool actual);
    bool actual() const { return _actual; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _id;
    QColor _color;
    bool _actual = false;
    double _check = 0;
    QVariantAnimation _anim;
};

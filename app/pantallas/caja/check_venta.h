/*
 * Declares a widget that paints itself and holds its animation's progress in a number that starts
 * at 0 and is readable through avance().
 */
#pragma once
#include "modelos.h"

#include <QWidget>

// The animated success mark of a registered sale.
class CheckVenta : public QWidget {
    Q_OBJECT
public:
    CheckVenta(double k, QWidget* padre = nullptr);
    double avance() const { return _avance; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double _tramo(double a, double b) const;
    double _k;
    double _avance = 0;
    bool _empezado = false;
};

/*
 * Holds a target amount and the value on screen as it rolls there; monto() gives the target at
 * once, while textoMostrado() follows the roll.
 */
#pragma once
#include <QColor>
#include <QFont>
#include <QVariantAnimation>
#include <QWidget>

// A peso amount that rolls to its new value.
class MontoAnimado : public QWidget {
    Q_OBJECT
public:
    MontoAnimado(qint64 monto, bool desdeCero, double tamano, QFont::Weight peso, QColor color,
                 Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter, QWidget* padre = nullptr);
    void ponerMonto(qint64 monto);
    qint64 monto() const { return _monto; }
    QString textoMostrado() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 _monto;
    // Fractional during a roll; rounded to whole pesos only when turned into text.
    double _mostrado;
    // Also picks the duration of later changes: 600 ms instead of 320.
    bool _desdeCero;
    double _tamano;
    QFont::Weight _peso;
    QColor _color;
    Qt::Alignment _alineacion;
    QVariantAnimation _anim;
};

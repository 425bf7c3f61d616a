#pragma once
#include "widgets/iconos.h"

#include <QColor>
#include <QWidget>

// A glyph of the icon set as a widget, tamano logical pixels square.
class VistaIcono : public QWidget {
    Q_OBJECT
public:
    VistaIcono(Icono icono, double tamano, QColor color, QWidget* padre = nullptr);
    void ponerIcono(Icono icono);
    void ponerColor(QColor color);
    Icono icono() const { return _icono; }
    QColor color() const { return _color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icono _icono;
    double _tamano;
    QColor _color;
};

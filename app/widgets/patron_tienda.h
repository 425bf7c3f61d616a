#pragma once
#include "widgets/iconos.h"

#include <QSize>
#include <QSizeF>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class QPainter;

// A faint pattern of a shop icon tiled over the space it is given.
class PatronTienda : public QWidget {
    Q_OBJECT
public:
    PatronTienda(Icono icono, double tamano = 88, QWidget* padre = nullptr);
    void ponerIcono(Icono icono);
    Icono icono() const { return _icono; }
    // Rows and columns of icons drawn for an area of this logical size.
    static QSize rejilla(QSizeF logico, double tamano = 88);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void dibujar(QPainter& p, Icono icono, double opacidad);
    Icono _icono;
    std::optional<Icono> _anterior;
    double _tamano;
    double _mezcla = 1.0;
    QVariantAnimation _anim;
};

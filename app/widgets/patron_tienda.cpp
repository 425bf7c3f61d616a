/*
 * Covers its area with a faint, staggered pattern of one repeated icon and cross-fades when the
 * icon changes. ponerIcono keeps the outgoing icon and runs _mezcla from 0 to 1; while the old
 * icon is held, paintEvent draws both grids with opposite opacities. Once the fade ends the old
 * icon is dropped and a single grid is painted. Mouse events pass through to what lies behind.
 */
#include "widgets/patron_tienda.h"

#include "escala.h"
#include "tema.h"
#include "widgets/movimiento.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

PatronTienda::PatronTienda(Icono icono, double tamano, QWidget* padre) : QWidget(padre), _icono(icono), _tamano(tamano) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _anim.setStartValue(0.0);
    _anim.setEndValue(1.0);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _mezcla = v.toDouble();
        if (_mezcla >= 1.0)
            _anterior.reset();
        update();
    });
    alAjustar(this, [] {});
}

void PatronTienda::ponerIcono(Icono icono) {
    if (icono == _icono)
        return;
    // A change during a fade starts from the icon that was coming in; the one still fading out is
    // dropped.
    _anterior = _icono;
    _icono = icono;
    const int ms = Movimiento::duracion(this, 320);
    _anim.stop();
    _anim.setDuration(std::max(ms, 1));
    if (ms <= 0) {
        _mezcla = 1.0;
        _anterior.reset();
        update();
        return;
    }
    _mezcla = 0;
    _anim.start();
}

QSize PatronTienda::rejilla(QSizeF logico, double tamano) {
    const int filas = static_cast<int>(std::ceil(logico.height() / tamano));
    const int columnas = static_cast<int>(std::ceil(logico.width() / tamano));
    // An area of 500 by 300 with cells of 120 needs 5 columns and 3 rows, and gives 7 by 4. The
    // spare columns cover the right end of odd rows, which are shifted left.
    return QSize(columnas + 2, filas + 1);
}

void PatronTienda::dibujar(QPainter& p, Icono icono, double opacidad) {
    const double s = Escala::instancia().valor();
    const QSize r = rejilla(QSizeF(width() / s, height() / s), _tamano);
    const double celda = pxf(_tamano);
    const double lado = pxf(_tamano * 0.34);
    p.setFont(iconos::fuente(lado));
    p.setPen(colores::conOpacidad(Qt::white, 0.07 * opacidad));
    for (int i = 0; i < r.height(); ++i)
        for (int j = 0; j < r.width(); ++j) {
            // Odd rows start half a cell to the left, which staggers the icons.
            const double izq = celda * j - (i % 2 ? celda / 2 : 0);
            const double arriba = celda * i;
            p.save();
            // The origin moves to the icon's centre first, so it turns in place; neighbours lean
            // opposite ways, about 10.3 degrees and -12.6.
            p.translate(izq + lado / 2, arriba + lado / 2);
            p.rotate(qRadiansToDegrees((i + j) % 2 ? 0.18 : -0.22));
            p.drawText(QRectF(-lado / 2, -lado / 2, lado, lado), Qt::AlignCenter, icono.texto());
            p.restore();
        }
}

void PatronTienda::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(rect());
    // Halfway through a fade each icon is drawn at 0.035, half of the full 0.07.
    if (_anterior)
        dibujar(p, *_anterior, 1.0 - _mezcla);
    dibujar(p, _icono, _anterior ? _mezcla : 1.0);
}

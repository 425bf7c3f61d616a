/*
 * Draws a tile with thickness, in perspective, with an icon on its face, a shadow below and a band
 * of light that sweeps across. The animations mostly hold progress and request repaints;
 * paintEvent computes the picture from their values at that moment. Tilt comes from the mouse or
 * from an outside InclinacionLogo, and moverInclinacion eases _tilt toward it. _quieto, set in
 * arrancar, is what the other methods consult to leave motion out.
 */
#include "widgets/logo_3d.h"

#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

Logo3D::Logo3D(Icono icono, double tamano, MovimientoLogo movimiento, bool entrada, InclinacionLogo* inclinacion,
               QWidget* padre)
    : QWidget(padre), _icono(icono), _tamano(tamano), _movimiento(movimiento), _entrada(entrada),
      _inclinacion(inclinacion) {
    setMouseTracking(movimiento != MovimientoLogo::quieto);
    // A still logo lets clicks and moves through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, movimiento == MovimientoLogo::quieto);
    auto configurar = [this](QVariantAnimation& a, int ms) {
        a.setStartValue(0.0);
        a.setEndValue(1.0);
        a.setDuration(ms);
        connect(&a, &QVariantAnimation::valueChanged, this, [this] { update(); });
    };
    configurar(_flota, 7000);
    _flota.setLoopCount(-1);
    configurar(_entra, 1100);
    configurar(_brillo, 900);
    configurar(_giro, 320);
    connect(&_flota, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // One light sweep per float cycle, when the phase wraps around.
        const double f = v.toDouble();
        // The phase only rises within a cycle, so a fall such as 0.99 to 0.01 means a new one has
        // begun.
        if (f < _faseAnterior && _brillo.state() != QAbstractAnimation::Running)
            iniciarBrillo();
        _faseAnterior = f;
    });
    connect(&_entra, &QVariantAnimation::finished, this, [this] {
        if (isVisible())
            iniciarBrillo();
    });
    connect(&_giro, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _cambio = v.toDouble();
        // Once the change is complete the former icon is dropped, and paintEvent goes back to
        // drawing one icon, upright and opaque.
        if (_cambio >= 1.0)
            _iconoAnterior.reset();
    });
    _animTilt.setEasingCurve(QEasingCurve::OutQuint);
    connect(&_animTilt, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _tilt = v.toPointF();
        update();
    });
    if (_inclinacion)
        connect(_inclinacion, &InclinacionLogo::cambio, this, [this] { moverInclinacion(); });
    connect(&Colores::avisos(), &AvisoColores::cambio, this, [this] { update(); });
    alAjustar(this, [this] { setFixedSize(sizeHint()); });
    arrancar();
}

// A size of 100 asks for 125 by 135 at scale 1. The tile starts 8 from the top, which leaves 27
// beneath it for the shadow.
QSize Logo3D::sizeHint() const { return QSize(qCeil(pxf(_tamano) * 1.25), qCeil(pxf(_tamano) * 1.35)); }

// One layer per 1.1 of the tile's depth, which is 0.22 of its size, kept between 6 and 20. Size 64
// gives 12.8, so 13 layers.
int Logo3D::capas(double tamano) { return qRound(std::clamp(0.22 * tamano / 1.1, 6.0, 20.0)); }

void Logo3D::arrancar() {
    // Set before anything else, because moverInclinacion reads it through inclinacionObjetivo and
    // then aims at no tilt.
    _quieto = Movimiento::reducido(this);
    if (_quieto) {
        _flota.stop();
        _entra.stop();
        // Puts the entrance at its end, so the tile appears complete instead of stuck part way.
        _entra.setCurrentTime(_entra.duration());
        _brillo.stop();
        _brillo.setCurrentTime(0);
        moverInclinacion();
        update();
        return;
    }
    if (_movimiento == MovimientoLogo::flotando && _flota.state() != QAbstractAnimation::Running)
        _flota.start();
    if (_entrada) {
        // Time 0 means the entrance has not played yet. A finished one stays at its end time, so a
        // later call does not repeat it.
        if (_entra.currentTime() == 0 && _entra.state() != QAbstractAnimation::Running)
            _entra.start();
    } else {
        _entra.setCurrentTime(_entra.duration());
    }
}

void Logo3D::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const bool antes = _quieto;
    // The reduced-motion answer may differ from the one taken at construction, so it is asked
    // again on showing; arrancar runs only when it changed.
    if (Movimiento::reducido(this) != antes)
        arrancar();
}

void Logo3D::iniciarBrillo() {
    if (_quieto)
        return;
    // start does nothing on a running animation, so the stop is what makes a sweep in progress
    // begin again.
    _brillo.stop();
    _brillo.start();
}

void Logo3D::ponerIcono(Icono icono) {
    if (icono == _icono)
        return;
    if (_quieto) {
        _icono = icono;  // no flip without motion
        update();
        return;
    }
    _iconoAnterior = _icono;
    _icono = icono;
    _giro.stop();
    // Reset by hand so that a paint before the animation's first step does not show the new icon
    // already in place.
    _cambio = 0;
    _giro.setDuration(std::max(1, Movimiento::duracion(this, 320)));
    _giro.start();
    iniciarBrillo();
}

QPointF Logo3D::inclinacionObjetivo() const {
    if (_quieto)
        return {};
    // An outside tilt wins over the mouse, which counts again as soon as valor is empty.
    if (_inclinacion && _inclinacion->valor())
        return *_inclinacion->valor();
    return _raton;
}

void Logo3D::moverInclinacion() {
    const QPointF objetivo = inclinacionObjetivo();
    const int ms = Movimiento::duracion(this, 320);
    _animTilt.stop();
    if (ms <= 0) {
        _tilt = objetivo;
        update();
        return;
    }
    // Starts from the tilt shown now, so a stream of mouse moves bends the movement instead of
    // restarting it.
    _animTilt.setStartValue(_tilt);
    _animTilt.setEndValue(objetivo);
    _animTilt.setDuration(ms);
    _animTilt.start();
}

void Logo3D::mouseMoveEvent(QMouseEvent* e) {
    if (_movimiento == MovimientoLogo::quieto || _quieto)
        return;
    const QPointF p = e->position();
    // Maps the position to -1..1 with 0 at the centre: x = 100 in a width of 125 gives 0.6. The
    // clamp matters during a drag, when positions can lie outside the widget.
    _raton = QPointF(std::clamp(2 * p.x() / width() - 1, -1.0, 1.0), std::clamp(2 * p.y() / height() - 1, -1.0, 1.0));
    moverInclinacion();
}

void Logo3D::enterEvent(QEnterEvent*) {
    if (_movimiento == MovimientoLogo::alPasar && !_quieto)
        iniciarBrillo();
}

void Logo3D::leaveEvent(QEvent*) {
    if (_movimiento == MovimientoLogo::quieto)
        return;
    _raton = {};
    moverInclinacion();
}

// Builds the projection of one layer of the tile. Each QMatrix4x4 call multiplies on the right, so
// a point meets the steps in reverse: depth, scale, yaw, pitch, rise and last the perspective.
// Changing their order changes the picture.
QTransform Logo3D::transformacion(double a, double f, bool moviendo, double E, QPointF t, double profundidad) {
    const double th = 2 * M_PI * f;
    const double yaw = (moviendo ? 0.38 * std::sin(th) : 0.0) + 0.55 * t.x();
    const double pitch = moviendo ? 0.14 * std::cos(th) + 0.16 : 0.1;
    const double bob = moviendo ? 0.035 * a * std::sin(2 * th) : 0.0;
    QMatrix4x4 m;
    // Makes w = 1 + 0.0016 z, so deeper layers come out smaller: at z = 22 the divisor is 1.035.
    m(3, 2) = 0.0016f;  // perspective
    m.translate(0, static_cast<float>(-bob), 0);
    m.rotate(static_cast<float>(qRadiansToDegrees(pitch - 0.45 * t.y())), 1, 0, 0);
    // At E = 0 the tile is turned a further 1.6 radians, about 92 degrees, and so starts
    // practically edge-on; at E = 1 the term vanishes.
    m.rotate(static_cast<float>(qRadiansToDegrees(yaw - 1.6 * (1 - E))), 0, 1, 0);
    const float s = static_cast<float>(0.72 + 0.28 * E);
    m.scale(s, s, s);
    m.translate(0, 0, static_cast<float>(profundidad));
    // Drop the z row and column: points of the layer's plane (z = 0) project with their w.
    return QTransform(m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3), m(3, 3));
}

namespace {
// The icon's glyph as an outline, centred on the origin as the icon drawn in a square of side `lado` about it would
// be. Text drawn under the tile's perspective is filled from an outline the font gives anew at each paint, and that
// outline is not always the same to the last fraction of a pixel (it follows what the font's caches hold at the
// time): one outline taken once keeps every paint of a logo alike, the frame's hidden rehearsal and the frame itself
// among them.
const QPainterPath& contornoIcono(Icono icono, double lado) {
    // Shared by the logos and keyed by glyph and pixel size. The returned reference points into
    // the hash, so a caller must finish with it before a further call can insert.
    static QHash<QPair<char16_t, int>, QPainterPath> hechos;
    const QFont f = iconos::fuente(lado);
    const QPair<char16_t, int> clave(icono.codigo, f.pixelSize());
    auto it = hechos.find(clave);
    if (it == hechos.end()) {
        const QFontMetricsF m(f);
        const QString texto = icono.texto();
        QPainterPath c;
        // The baseline is chosen so that the line box is centred on 0: with ascent 80 and descent
        // 20 it lies at 30, and the box runs from -50 to 50.
        c.addText(QPointF(-m.horizontalAdvance(texto) / 2, m.ascent() - m.height() / 2), f, texto);
        it = hechos.insert(clave, c);
    }
    return *it;
}
}  // namespace

void Logo3D::dibujarIcono(QPainter& p, double a, Icono icono, double opacidad, double giro) {
    if (opacidad <= 0 || !icono.valido())
        return;
    const QPainterPath& glifo = contornoIcono(icono, 0.56 * a);
    const QColor borde = colores::mezclar(Colores::marcaHover(), Qt::black, 0.32);
    p.save();
    // Multiplied into the painter's opacity, so the icon also fades in with the entrance.
    p.setOpacity(p.opacity() * opacidad);
    // The floor of 0.001 keeps the matrix invertible when the glyph is seen edge-on.
    p.scale(std::max(0.001, std::cos(giro)), 1.0);  // a turn about the vertical axis, seen from the front
    p.setPen(Qt::NoPen);
    // A soft shadow below the glyph.
    for (int i = 0; i < 3; ++i)
        p.fillPath(glifo.translated(0, 0.03 * a + (i - 1) * 0.013 * a), colores::conOpacidad(borde, 0.55 / 3));
    p.fillPath(glifo, Qt::white);
    p.restore();
}

// Paints from back to front: ground shadow, side layers, face, icon, light band and rim. The order
// is what hides the farther parts.
void Logo3D::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double a = pxf(_tamano);
    const double f = _flota.currentValue().toDouble();
    const bool moviendo = _movimiento == MovimientoLogo::flotando && !_quieto;
    const double E = std::clamp(Movimiento::curvaEntrada().valueForProgress(progresoEntrada()), 0.0, 1.0);
    const double th = 2 * M_PI * f;
    const QPointF t = _quieto ? QPointF() : _tilt;
    const QColor marca = Colores::marca(), hover = Colores::marcaHover();
    const QColor borde = colores::mezclar(hover, Qt::black, 0.32);
    const QColor luz = colores::mezclar(marca, Qt::white, 0.22);

    // The shadow, shrinking and fading as the tile rises.
    const double b = moviendo ? (std::sin(2 * th) + 1) / 2 : 0.5;
    {
        // The same sine drives the tile's rise, so b = 1 at its highest point: the shadow is then
        // 0.68 a wide at strength 0.22, against 0.78 a and 0.32 at the lowest.
        const double w = (0.78 - 0.1 * b) * a, h = 0.1 * a;
        const QPointF c(width() / 2.0, height() - h / 2 - 0.14 * a / 2);
        QRadialGradient g(c, w / 2 + 0.14 * a);
        QColor s = colores::conOpacidad(hover, (0.32 - 0.1 * b) * E);
        g.setColorAt(0, s);
        g.setColorAt(0.55, colores::conOpacidad(hover, (0.32 - 0.1 * b) * E * 0.5));
        g.setColorAt(1, colores::conOpacidad(hover, 0));
        p.save();
        p.translate(c);
        // Flattens the round gradient into an ellipse; the two translations keep its centre in
        // place. With a = 100 and b = 0.5 the factor is 24 / 101.
        p.scale(1.0, (h + 0.14 * a) / (w + 0.28 * a));
        p.translate(-c);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, w / 2 + 0.14 * a, w / 2 + 0.14 * a);
        p.restore();
    }

    const QPointF centro(width() / 2.0, 0.08 * a + a / 2);
    const double r = 0.27 * a, D = 0.22 * a;
    const int n = capas(_tamano) ;
    const QRectF cuadro(-a / 2, -a / 2, a, a);
    p.setOpacity(std::clamp(E, 0.0, 1.0));
    p.setPen(Qt::NoPen);
    // Deepest layer first, so that each nearer one covers it. With a = 100 at scale 1, the 20
    // layers lie 1.1 apart and merge into a solid edge.
    for (int k = n; k >= 1; --k) {
        QTransform m = transformacion(a, f, moviendo, E, t, D * k / n);
        // setTransform replaces the previous matrix, so the move to the centre has to be included
        // each time.
        p.setTransform(m * QTransform::fromTranslate(centro.x(), centro.y()));
        p.setBrush(colores::mezclar(hover, borde, double(k) / n));
        p.drawRoundedRect(cuadro, r, r);
    }
    p.setTransform(transformacion(a, f, moviendo, E, t) * QTransform::fromTranslate(centro.x(), centro.y()));
    QPainterPath cara;
    cara.addRoundedRect(cuadro, r, r);
    QLinearGradient g(cuadro.topLeft(), cuadro.bottomRight());
    g.setColorAt(0, luz);
    g.setColorAt(0.55, marca);
    g.setColorAt(1, hover);
    p.fillPath(cara, g);
    p.save();
    p.setClipPath(cara);
    const double entra = Movimiento::curvaEntrada().valueForProgress(_cambio);
    if (_iconoAnterior)
        dibujarIcono(p, a, *_iconoAnterior, 1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(_cambio), 0);
    // During a change the new icon swings from 90 degrees to face on while the old one fades
    // without turning. At entra = 0.5 it is half opaque and turned 45 degrees, about 0.71 of its
    // width.
    dibujarIcono(p, a, _icono, _iconoAnterior ? entra : 1.0, _iconoAnterior ? (1 - entra) * M_PI / 2 : 0);
    const double s = brillo();
    if (s > 0 && s < 1) {
        const double S = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(s);
        // Runs from -1.2 a to 1.2 a, crossing the centre at S = 0.5. At both ends the band lies
        // just beyond the rounded corners, so it enters and leaves without a jump.
        const double dx = (2.4 * S - 1.2) * a;
        QLinearGradient banda(cuadro.topLeft() + QPointF(dx, 0), cuadro.bottomRight() + QPointF(dx, 0));
        banda.setColorAt(0.35, colores::conOpacidad(Qt::white, 0));
        banda.setColorAt(0.5, colores::conOpacidad(Qt::white, 0.42));
        banda.setColorAt(0.65, colores::conOpacidad(Qt::white, 0));
        p.fillPath(cara, banda);
    }
    // Lifts the clip before the rim is drawn, since half of its stroke falls outside the face.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colores::conOpacidad(Qt::white, 0.28), std::max(1.0, a / 64)));
    p.drawPath(cara);
}

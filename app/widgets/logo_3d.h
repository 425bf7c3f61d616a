#pragma once
// The shop's logo: its shop icon on a thick rounded tile seen in perspective, floating over a soft shadow.
#include "widgets/iconos.h"
#include "widgets/inclinacion_logo.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

enum class MovimientoLogo { quieto, flotando, alPasar };

class Logo3D : public QWidget {
    Q_OBJECT
public:
    Logo3D(Icono icono, double tamano, MovimientoLogo movimiento, bool entrada,
           InclinacionLogo* inclinacion = nullptr, QWidget* padre = nullptr);

    void ponerIcono(Icono icono);
    Icono icono() const { return _icono; }
    QSize sizeHint() const override;

    // The tile's projective transform about its centre (origin at the tile's centre, a in device pixels),
    // layers moved back by profundidad: float phase f, moving, entry progress E (after its curve) and tilt.
    static QTransform transformacion(double a, double f, bool moviendo, double E, QPointF inclinacion,
                                     double profundidad = 0);
    // Number of depth layers for a tile of tamano logical pixels.
    static int capas(double tamano);

    // State seen by tests.
    bool quieto() const { return _quieto; }
    bool flotaActiva() const { return _flota.state() == QAbstractAnimation::Running; }
    double progresoEntrada() const { return _entra.currentValue().toDouble(); }
    double brillo() const { return _brillo.currentValue().toDouble(); }
    bool brilloActivo() const { return _brillo.state() == QAbstractAnimation::Running; }
    QPointF inclinacionObjetivo() const;
    QPointF inclinacionActual() const { return _tilt; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void arrancar();
    void iniciarBrillo();
    void moverInclinacion();
    void dibujarIcono(QPainter& p, double a, Icono icono, double opacidad, double giro);
    Icono _icono;
    std::optional<Icono> _iconoAnterior;
    double _tamano;
    MovimientoLogo _movimiento;
    bool _entrada;
    QPointer<InclinacionLogo> _inclinacion;
    QVariantAnimation _flota, _entra, _brillo, _animTilt, _giro;
    QPointF _raton;
    QPointF _tilt;
    bool _quieto = false;
    double _faseAnterior = 0;
    double _cambio = 1.0;  // icon flip progress
};

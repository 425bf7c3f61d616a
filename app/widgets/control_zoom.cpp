/*
 * Draws a rounded box with two magnifier buttons around a clickable percentage, and turns their
 * clicks into cambiarZoom with -1, 0 or +1. A click changes nothing here: _zoom moves only when
 * the owner answers through ponerZoom. That call runs refrescar, which derives the text, its
 * colour and the enabled states from _zoom and _oscuro. Sizes are set in the callback given to
 * alAjustar, which ends in refrescar as well.
 */
#include "widgets/control_zoom.h"

#include "escala.h"
#include "tema.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/iconos.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QtMath>

// The clickable percentage: figures of equal width, centred in a 52 px area.
class BotonPorcentaje : public QAbstractButton {
public:
    explicit BotonPorcentaje(QWidget* padre) : QAbstractButton(padre) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Assigning this plain field schedules no repaint, so whoever sets it must ask for one, as
    // ControlZoom::refrescar does.
    QColor color;
    QSize sizeHint() const override { return QSize(px(52), px(36)); }

protected:
    // Painted from back to front: hover or press tint, focus ring, then figures, so that the text
    // stays on top. A press tints twice as strongly as hovering (0.12 against 0.06). The figures
    // use the same colour when the button is disabled, so they stay readable at 100 %.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            QPainterPath c;
            c.addRoundedRect(QRectF(rect()), pxf(6), pxf(6));
            p.fillPath(c, colores::conOpacidad(color, isDown() ? 0.12 : 0.06));
        }
        if (foco::deTeclado(this)) {
            p.setPen(QPen(colores::foco, 2));
            // A pen of width 2 spreads 1 px to each side of its line; the inset of 1 keeps the
            // ring from being cut at the widget's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), pxf(6), pxf(6));
        }
        p.setPen(color);
        cifras::dibujar(p, rect(), Qt::AlignCenter, text(), fuente(14, QFont::Bold));
    }
};

// The three children must exist before alAjustar receives its callback, because the callback
// resizes them and refrescar writes to all of them.
ControlZoom::ControlZoom(bool oscuro, double zoom, QWidget* padre) : QWidget(padre), _oscuro(oscuro), _zoom(zoom) {
    // As tall as its buttons, also in a taller bar.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* fila = new QHBoxLayout(this);
    fila->setSpacing(0);
    // Builds an icon-only button. The tooltip doubles as the accessible name, since there is no
    // text to read out. With Qt::TabFocus a mouse click leaves the keyboard focus where it was.
    auto boton = [this](const QString& consejo) {
        auto* b = new QToolButton(this);
        b->setToolTip(consejo);
        b->setAccessibleName(consejo);
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoRaise(true);
        return b;
    };
    _achicar = boton(QStringLiteral("Achicar todo (Ctrl \u2212)"));
    _achicar->setObjectName(QStringLiteral("achicar"));
    _agrandar = boton(QStringLiteral("Agrandar todo (Ctrl +)"));
    _agrandar->setObjectName(QStringLiteral("agrandar"));
    _porcentaje = new BotonPorcentaje(this);
    _porcentaje->setObjectName(QStringLiteral("porcentaje"));
    _porcentaje->setToolTip(QStringLiteral("Tamaño normal (Ctrl 0)"));
    fila->addWidget(_achicar);
    fila->addWidget(_porcentaje);
    fila->addWidget(_agrandar);
    connect(_achicar, &QToolButton::clicked, this, [this] { emit cambiarZoom(-1); });
    connect(_agrandar, &QToolButton::clicked, this, [this] { emit cambiarZoom(+1); });
    connect(_porcentaje, &QAbstractButton::clicked, this, [this] { emit cambiarZoom(0); });
    const QColor c = _oscuro ? QColor(Qt::white) : colores::texto;
    iconos::ponerEnBoton(_achicar, iconos::lupaMenos, 22, c);
    iconos::ponerEnBoton(_agrandar, iconos::lupaMas, 22, c);
    alAjustar(this, [this, fila] {
        fila->setContentsMargins(px(4), px(2), px(4), px(2));
        for (QToolButton* b : {_achicar, _agrandar}) {
            // Compact: the theme's 44 px minimum for icon buttons would stick out of the box. The size goes in
            // the button's own style sheet: a fixed size alone is undone when a new theme polishes the button
            // again (a palette preview), and the bar's height would jump.
            b->setStyleSheet(QStringLiteral("QToolButton { min-width: %1px; max-width: %1px; min-height: %1px;"
                                            " max-height: %1px; }")
                                 .arg(px(36)));
            b->setFixedSize(px(36), px(36));
        }
        _porcentaje->setFixedSize(px(52), px(36));
        refrescar();
    });
}

QWidget* ControlZoom::porcentaje() const { return _porcentaje; }

QString ControlZoom::textoPorcentaje() const { return _porcentaje->text(); }

void ControlZoom::ponerZoom(double zoom) {
    _zoom = zoom;
    refrescar();
}

void ControlZoom::refrescar() {
    _porcentaje->color = _oscuro ? QColor(Qt::white) : colores::texto;
    // Rounding absorbs binary fractions: 1.1 * 100 gives 110.00000000000001 and is shown as "110
    // %".
    _porcentaje->setText(QString::number(qRound(_zoom * 100)) + QStringLiteral(" %"));
    _porcentaje->setAccessibleName(_porcentaje->text());
    // The margin of 1e-9 treats a zoom that lands a hair inside a limit as being at it. At 0.8
    // only the smaller button is disabled, at 1.6 only the larger one, and at 1.2 both work.
    _achicar->setEnabled(_zoom > minimo + 1e-9);
    _agrandar->setEnabled(_zoom < maximo - 1e-9);
    // At exactly 1.0 there is nothing to go back to. This comparison has no margin, unlike the two
    // above.
    _porcentaje->setEnabled(_zoom != 1.0);
    update();
}

void ControlZoom::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fondo = _oscuro ? colores::conOpacidad(Qt::white, 0.14) : QColor(0xFFF5F6F8u);
    const QColor borde = _oscuro ? colores::conOpacidad(Qt::white, 0.25) : colores::borde;
    p.setPen(QPen(borde, 1));
    p.setBrush(fondo);
    // Half a pixel of inset puts the 1 px outline on pixel centres; on whole coordinates
    // antialiasing would smear it over two rows.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxf(10), pxf(10));
}

/*
 * Paints and drives a filled button with its own text, an optional icon, a slight shrink while
 * pressed and a busy arc. The setters store state and then remeasure or repaint, and paintEvent
 * draws from those fields, leaving only the bevel to the style. One animation writes _escala
 * through its signal; the other turns the arc, and its value is read while painting. Clicks reach
 * the stored action through a single connection, which ignores them while loading.
 */
#include "widgets/boton_principal.h"

#include "errores.h"
#include "escala.h"
#include "tema.h"
#include "widgets/movimiento.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QtMath>
#include <algorithm>

// A value animation that jumps to its end when its duration is zero (Qt would still wait for a timer tick).
static void animar(QVariantAnimation& a, QVariant desde, QVariant hasta, int ms) {
    // A new press or release may arrive while the last animation still runs, so that one is
    // stopped before its range is changed.
    a.stop();
    a.setStartValue(desde);
    a.setEndValue(hasta);
    a.setDuration(std::max(ms, 0));
    if (ms <= 0) {
        a.setCurrentTime(0);
        // Sent by hand so that the listener receives the end value even if the animation reports
        // no change.
        emit a.valueChanged(hasta);
        return;
    }
    a.start();
}

void BotonPrincipal::ponerTexto(const QString& texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    // The text is never handed to QPushButton, whose own text stays empty, so assistive tools need
    // it as the accessible name.
    setAccessibleName(texto);
    updateGeometry();
    update();
}

BotonPrincipal::BotonPrincipal(const QString& texto, std::function<void()> alPresionar, QWidget* padre)
    : QPushButton(padre), _texto(texto) {
    setProperty("tipo", "principal");
    setFocusPolicy(Qt::TabFocus);  // the focus ring then means keyboard focus
    setAccessibleName(texto);
    setToolTip(QString());
    _animEscala.setEasingCurve(QEasingCurve::OutQuint);
    connect(&_animEscala, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _escala = v.toDouble();
        update();
    });
    _giro.setStartValue(0.0);
    _giro.setEndValue(360.0);
    _giro.setDuration(900);
    _giro.setLoopCount(-1);
    connect(&_giro, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QPushButton::clicked, this, [this] {
        if (_cargando || !_alPresionar)
            return;  // while loading, a press does nothing
        // The action may call ponerAlPresionar and replace the stored function while it runs; the
        // local copy stays alive until it returns.
        auto accion = _alPresionar;
        errores::proteger(accion);
    });
    ponerAlPresionar(std::move(alPresionar));
    alAjustar(this, [this] { aplicarMedidas(); });
}

void BotonPrincipal::aplicarMedidas() {
    setMinimumSize(px(64), px(_grande ? 64 : 48));
    setIconSize(QSize(px(_grande ? 26 : 20), px(_grande ? 26 : 20)));
    if (_icono)
        setIcon(iconos::qicon(*_icono, px(_grande ? 26 : 20), Qt::white));
    setSizePolicy(_anchoCompleto ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

void BotonPrincipal::ponerAlPresionar(std::function<void()> alPresionar) {
    _alPresionar = std::move(alPresionar);
    // The enabled state follows the action: each call here overrides an earlier setEnabled.
    setEnabled(static_cast<bool>(_alPresionar));
    // A disabled widget gets no mouse release, so a button disabled while held down would
    // otherwise stay shrunk.
    if (!_alPresionar)
        ponerPresionado(false);
}

void BotonPrincipal::ponerCargando(bool cargando) {
    _cargando = cargando;
    // With reduced motion the arc is still painted while loading, but it does not turn.
    if (cargando && !Movimiento::reducido(this))
        _giro.start();
    else
        _giro.stop();
    update();
}

void BotonPrincipal::ponerIcono(std::optional<Icono> icono) {
    _icono = icono;
    if (!icono)
        setIcon(QIcon());
    aplicarMedidas();
}

void BotonPrincipal::ponerGrande(bool grande) {
    _grande = grande;
    setProperty("grande", grande);
    // Style sheet rules that depend on the "grande" property are matched again only when the
    // widget is repolished.
    style()->unpolish(this);
    style()->polish(this);
    aplicarMedidas();
}

void BotonPrincipal::ponerAnchoCompleto(bool ancho) {
    _anchoCompleto = ancho;
    aplicarMedidas();
}

void BotonPrincipal::ponerAutofocus(bool autofocus) { _autofocus = autofocus; }

void BotonPrincipal::showEvent(QShowEvent* e) {
    QPushButton::showEvent(e);
    // Focus is taken at the first show only; hiding and showing the button again does not pull it
    // back from another widget.
    if (_autofocus && !_yaMostrado)
        setFocus(Qt::OtherFocusReason);
    _yaMostrado = true;
}

static QFont fuenteBoton(bool grande) { return grande ? fuente(20, QFont::Bold) : fuente(16, QFont::Bold); }

QSize BotonPrincipal::sizeHint() const {
    QFontMetricsF m(fuenteBoton(_grande));
    // If px leaves numbers as they are, a text 100 wide with the small icon asks for 100 + 40 + 30
    // = 170. paintEvent uses side margins of 16 rather than 20, so it has 170 - 32 - 30 = 108 for
    // the text and does not shorten it.
    int w = qCeil(m.horizontalAdvance(_texto)) + 2 * px(20);
    if (_icono)
        w += px(_grande ? 26 : 20) + px(10);
    return QSize(std::max(w, px(64)), px(_grande ? 64 : 48));
}

QSize BotonPrincipal::minimumSizeHint() const { return QSize(px(64), px(_grande ? 64 : 48)); }

void BotonPrincipal::ponerPresionado(bool p) {
    if (p == _presionado)
        return;
    _presionado = p;
    // Starts from the current scale, so a release halfway through the shrink grows back from there
    // without a jump.
    animar(_animEscala, _escala, p ? 0.97 : 1.0, Movimiento::duracion(this, 150));
    update();
}

void BotonPrincipal::mousePressEvent(QMouseEvent* e) {
    if (_alPresionar)
        ponerPresionado(true);  // a disabled button never shrinks
    QPushButton::mousePressEvent(e);
}

void BotonPrincipal::mouseReleaseEvent(QMouseEvent* e) {
    ponerPresionado(false);
    QPushButton::mouseReleaseEvent(e);
}

bool BotonPrincipal::event(QEvent* e) {
    // In these cases the release may never reach the button, so the shrink is undone here too.
    if (e->type() == QEvent::Leave || e->type() == QEvent::Hide || e->type() == QEvent::TouchCancel)
        ponerPresionado(false);
    return QPushButton::event(e);
}

void BotonPrincipal::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_escala != 1.0) {
        // Moving the origin to the centre before scaling keeps the button in place: at 0.97 a
        // width of 200 is drawn 194 wide, with 3 free on each side.
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(_escala, _escala);
        p.translate(-c);
    }
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Text and icon are removed from the option so that the style paints just the bevel; both are
    // drawn by hand below.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    const QColor tinta = isEnabled() ? QColor(Qt::white) : colores::secundario;
    if (_cargando) {
        const double d = pxf(22);
        QRectF r(QRectF(rect()).center() - QPointF(d / 2, d / 2), QSizeF(d, d));
        p.setPen(QPen(Qt::white, pxf(3), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // QPainter counts angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // makes the arc turn clockwise: 90 degrees becomes -1440. The span of 270 * 16 leaves a
        // quarter of the circle open.
        const int inicio = qRound(_giro.currentValue().toDouble() * 16);
        p.drawArc(r.adjusted(pxf(1.5), pxf(1.5), -pxf(1.5), -pxf(1.5)), -inicio, 270 * 16);
        return;
    }
    const QFont f = fuenteBoton(_grande);
    QFontMetricsF m(f);
    const int lado = px(_grande ? 26 : 20);
    const double hueco = _icono ? lado + px(10) : 0;
    const double disponible = width() - 2 * px(16) - hueco;
    // The lower bound of 0 covers a button narrower than its margins and icon.
    const QString t = m.elidedText(_texto, Qt::ElideRight, std::max(0.0, disponible));
    const double total = hueco + m.horizontalAdvance(t);
    // Icon and text are centred as one group: in a width of 200, with 30 for icon and gap and 100
    // for text, x starts at 35 and the text at 65.
    double x = (width() - total) / 2;
    if (_icono) {
        iconos::dibujar(p, QRectF(x, (height() - lado) / 2.0, lado, lado), *_icono, tinta);
        x += hueco;
    }
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRectF(x, 0, total - hueco + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, t);
}

/*
 * Lets a child widget appear by driving one progress value from 0 to 1, which sets the height
 * reported to the layout, the child's offset and its opacity. The first show either starts the
 * animation or jumps to the end. Each step goes through aplicar(), which places the child and asks
 * the layout for the new height.
 */
#include "widgets/aparece.h"

#include "widgets/movimiento.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

Aparece::Aparece(QWidget* hijo, bool animar, QWidget* padre) : QWidget(padre), _hijo(hijo), _animar(animar) {
    hijo->setParent(this);
    _opacidad = new QGraphicsOpacityEffect(this);
    _opacidad->setOpacity(0);
    _hijo->setGraphicsEffect(_opacidad);
    _anim.setDuration(320);
    _anim.setStartValue(0.0);
    _anim.setEndValue(1.0);
    _anim.setEasingCurve(Movimiento::curvaEntrada());
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progreso = v.toDouble();
        aplicar();
    });
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    // The child may grow later (a warning shown under it, a name that wraps): follow it.
    _hijo->installEventFilter(this);
}

bool Aparece::hasHeightForWidth() const { return true; }

int Aparece::heightForWidth(int ancho) const {
    // The child's full height is scaled by the progress: 200 px at 0.5 reports 100.
    const int h = _hijo->hasHeightForWidth() ? _hijo->heightForWidth(ancho) : -1;
    return qRound((h >= 0 ? h : _hijo->sizeHint().height()) * _progreso);
}

bool Aparece::eventFilter(QObject* o, QEvent* e) {
    if (o == _hijo && e->type() == QEvent::LayoutRequest) {
        aplicar();
        updateGeometry();
    }
    return QWidget::eventFilter(o, e);
}

QSize Aparece::sizeHint() const {
    const QSize s = _hijo->sizeHint();
    return QSize(s.width(), qRound(s.height() * _progreso));
}

QSize Aparece::minimumSizeHint() const { return QSize(_hijo->minimumSizeHint().width(), sizeHint().height()); }

void Aparece::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The choice is made once, so hiding and showing again does not replay the entrance.
    if (_decidido)
        return;
    _decidido = true;
    if (_animar && !Movimiento::reducido(this)) {
        _anim.start();
    } else {
        _progreso = 1.0;
        aplicar();
    }
}

void Aparece::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    aplicar();
}

void Aparece::aplicar() {
    const int alto = _hijo->hasHeightForWidth() ? _hijo->heightForWidth(width()) : _hijo->sizeHint().height();
    // The child gets its full height from the start and slides up: at 100 px high it begins 12 px
    // down and is 6 px down at half way.
    _hijo->setGeometry(0, qRound(0.12 * alto * (1.0 - _progreso)), width(), alto);
    if (_progreso >= 1.0) {
        if (_hijo->graphicsEffect())
            _hijo->setGraphicsEffect(nullptr);  // done: draw the child plainly
        // Removing the effect deletes it, so the pointer is cleared as well.
        _opacidad = nullptr;
    } else if (_opacidad) {
        _opacidad->setOpacity(_progreso);
    }
    updateGeometry();
}

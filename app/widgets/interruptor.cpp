#include "widgets/interruptor.h"

#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

Interruptor::Interruptor(QWidget* padre) : QAbstractButton(padre) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    _anim.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _posicion = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        _anim.stop();
        const int ms = Movimiento::duracion(this, 150);
        if (ms <= 0 || !isVisible()) {
            _posicion = on ? 1 : 0;
            update();
            return;
        }
        _anim.setStartValue(_posicion);
        _anim.setEndValue(on ? 1.0 : 0.0);
        _anim.setDuration(ms);
        _anim.start();
    });
    connect(&Colores::avisos(), &AvisoColores::cambio, this, qOverload<>(&QWidget::update));
}

QSize Interruptor::sizeHint() const { return {px(52), px(32)}; }

void Interruptor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pista = QRectF(0, 0, px(52), px(32)).translated((width() - px(52)) / 2.0, (height() - px(32)) / 2.0);
    const double r = pista.height() / 2;
    const QColor encendido = isEnabled() ? Colores::marca() : colores::deshabilitadoFondo;
    const QColor fondo = colores::mezclar(colores::neutro, encendido, _posicion);
    p.setPen(_posicion < 0.5 ? QPen(colores::contorno, pxf(1.5)) : Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(pista.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    const double d = pista.height() - pxf(8);
    const double x = pista.left() + pxf(4) + (pista.width() - pxf(8) - d) * _posicion;
    p.setPen(Qt::NoPen);
    p.setBrush(_posicion < 0.5 ? colores::contorno : QColor(Qt::white));
    p.drawEllipse(QRectF(x, pista.top() + pxf(4), d, d));
    if (foco::deTeclado(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colores::foco, pxf(2)));
        p.drawRoundedRect(pista.adjusted(-pxf(2), -pxf(2), pxf(2), pxf(2)), r + pxf(2), r + pxf(2));
    }
}

void Interruptor::ponerSinAviso(bool valor) {
    {
        const QSignalBlocker b(this);
        setChecked(valor);
    }
    _anim.stop();
    _posicion = valor ? 1 : 0;
    update();
}

FilaInterruptor::FilaInterruptor(const QString& titulo, const QString& subtitulo, QWidget* padre) : QWidget(padre) {
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    _titulo = new QLabel(titulo, this);
    _titulo->setWordWrap(true);
    estiloTexto(_titulo, 16, 500);
    _subtitulo = new QLabel(subtitulo, this);
    _subtitulo->setWordWrap(true);
    _subtitulo->setVisible(!subtitulo.isEmpty());
    estiloTexto(_subtitulo, 14, 400, colores::secundario);
    textos->addWidget(_titulo);
    textos->addWidget(_subtitulo);
    fila->addLayout(textos, 1);
    _interruptor = new Interruptor(this);
    _interruptor->setAccessibleName(titulo);
    fila->addWidget(_interruptor, 0, Qt::AlignVCenter);
    alAjustar(this, [fila] { fila->setSpacing(px(12)); });
    connect(_interruptor, &QAbstractButton::clicked, this, [this](bool v) { emit cambiado(v); });
}

bool FilaInterruptor::valor() const { return _interruptor->isChecked(); }

void FilaInterruptor::ponerValor(bool valor) { _interruptor->ponerSinAviso(valor); }

void FilaInterruptor::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _interruptor->isEnabled())
        _interruptor->click();
    QWidget::mouseReleaseEvent(e);
}

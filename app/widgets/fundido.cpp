#include "widgets/fundido.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

Fundido::Fundido(QWidget* area, QPixmap vieja, QPixmap nueva, Forma forma)
    : QWidget(area), _vieja(std::move(vieja)), _nueva(std::move(nueva)), _forma(std::move(forma)),
      _tamano(area->size()) {
    _forma.msEntrada = std::max(1, _forma.msEntrada);
    _forma.msSalida = std::max(1, _forma.msSalida);
    setObjectName(QStringLiteral("fundido"));
    if (!_nueva.isNull()) {
        // Everything under it is covered by what it paints, so Qt paints nothing beneath while it is up.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area->rect());
    _reloj.setStartValue(0);
    _reloj.setEndValue(duracion());
    _reloj.setDuration(duracion());
    connect(&_reloj, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _ms = _esperando ? 0 : v.toInt();
        if (_ms <= duracion()) {
            update();
            return;
        }
        // Uncovering the live view from the bottom up: the cover's own pixels stay as they are (static
        // contents), and only the band it leaves is painted, from the live view beneath.
        const int hechas = std::min(_franjas, (_ms - duracion() + kMsFranja - 1) / kMsFranja);
        const int alto = parentWidget()->height() - parentWidget()->height() * hechas / std::max(1, _franjas);
        if (alto != height()) {
            _tamano = QSize(width(), alto);
            resize(_tamano);
        }
    });
    connect(&_reloj, &QVariantAnimation::finished, this, [this] {
        // A clock going round for good tells `finished` when it is stopped: the fade then has not begun.
        if (_esperando)
            return;
        emit termino();
        hide();
        deleteLater();
    });
    raise();
    show();
    _reloj.start();
}

double Fundido::pesoSalida(const Forma& f, int ms) {
    const double t = std::clamp(double(ms) / std::max(1, f.msSalida), 0.0, 1.0);
    return std::clamp(1.0 - f.curvaSalida.valueForProgress(t), 0.0, 1.0);
}

double Fundido::pesoEntrada(const Forma& f, int ms) {
    const double t = std::clamp(double(ms) / std::max(1, f.msEntrada), 0.0, 1.0);
    return std::clamp(f.curvaEntrada.valueForProgress(t), 0.0, 1.0);
}

void Fundido::ponerMs(int ms) {
    _reloj.stop();
    _ms = std::clamp(ms, 0, duracion());
    if (_franjas > 0 && size() != parentWidget()->size()) {
        _tamano = parentWidget()->size();
        resize(_tamano);
    }
    update();
}

Fundido::Fundido(QWidget* area, QPixmap vieja, NuevaLuego, Forma forma)
    : Fundido(area, vieja, vieja.isNull() ? QPixmap(1, 1) : vieja, std::move(forma)) {
    // The old image stands in for the new one, which is never drawn while it waits: the cover stays opaque. The
    // clock keeps going round meanwhile, so frames keep coming (the work between them is the new view's), each
    // one the fade's first.
    _esperando = true;
    _reloj.setLoopCount(-1);
}

void Fundido::ponerNueva(QPixmap nueva) {
    if (_nueva.isNull() || nueva.isNull())
        return;
    _nueva = std::move(nueva);
    if (_esperando) {
        const bool andando = _reloj.state() == QAbstractAnimation::Running;
        _reloj.stop();
        _esperando = false;
        _reloj.setLoopCount(1);
        if (andando) {
            _ms = 0;
            _reloj.start();
        }
    }
    update();
}

void Fundido::destaparPorFranjas(QWidget* vista, int franjas) {
    if (_nueva.isNull() || franjas < 1 || !vista)
        return;
    _franjas = franjas;
    _vista = vista;
    // A field's look with the focus (its border, the caret) is painted again where it changed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* despues) {
        for (QWidget* w : {antes, despues}) {
            if (!_vista || !w || w == _vista || !_vista->isAncestorOf(w) || _nueva.isNull())
                continue;
            const int margen = 8;
            const QRect r = QRect(w->mapTo(_vista.data(), QPoint(0, 0)), w->size()).adjusted(-margen, -margen, margen, margen) &
                            _vista->rect();
            _vista->render(&_nueva, r.topLeft(), QRegion(r));
            update(r);
        }
    });
    setAttribute(Qt::WA_StaticContents);
    const int total = duracion() + _franjas * kMsFranja;
    _reloj.setEndValue(total);
    _reloj.setDuration(total);
}

void Fundido::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The area changed size under the fade: the images no longer fit, the live view is shown at once.
    if (size() != _tamano) {
        _reloj.stop();
        emit termino();
        hide();
        deleteLater();
    }
}

void Fundido::paintEvent(QPaintEvent* e) {
    if (!_avisoPendiente) {
        _avisoPendiente = true;
        const bool primero = !_pintado;
        _pintado = true;
        QTimer::singleShot(0, this, [this, primero] {
            _avisoPendiente = false;
            QPointer<Fundido> yo(this);
            if (primero)
                emit primerCuadro();
            if (yo)  // a handler of the first frame may have ended the fade
                emit cuadroPintado();
        });
    }
    QPainter p(this);
    p.setClipRegion(e->region());
    const QColor fondo = _forma.fondo.isValid() ? _forma.fondo : palette().color(QPalette::Window);
    const int ms = _esperando ? 0 : _ms;
    const double salida = _vieja.isNull() ? 0.0 : pesoSalida(_forma, ms);
    const double entrada = _esperando ? 0.0 : pesoEntrada(_forma, ms);
    if (_nueva.isNull()) {
        // The new view is live underneath, fully drawn. What the two images would give, the background, then the
        // old view at `salida`, then the new one at `entrada` on top, is reached from it in two layers: the
        // background at g, then the old image at b (worked out from the three weights).
        const double b = salida * (1.0 - entrada);
        const double resto = 1.0 - b;
        const double g = resto > 1e-9 ? (1.0 - entrada) * (1.0 - salida) / resto : 0.0;
        if (g > 0.0) {
            p.setOpacity(g);
            p.fillRect(rect(), fondo);
        }
        if (b > 0.0) {
            p.setOpacity(b);
            p.drawPixmap(0, 0, _vieja);
        }
        return;
    }
    p.fillRect(rect(), fondo);
    if (salida > 0.0) {
        p.setOpacity(salida);
        p.drawPixmap(0, 0, _vieja);
    }
    if (entrada > 0.0) {
        const double dpr = std::max(1.0, _nueva.devicePixelRatio());
        const QPointF lejos(_forma.desliz.x() * _nueva.width() / dpr, _forma.desliz.y() * _nueva.height() / dpr);
        p.setOpacity(entrada);
        p.drawPixmap(QPointF(std::round(lejos.x() * (1.0 - entrada)), std::round(lejos.y() * (1.0 - entrada))), _nueva);
    }
}

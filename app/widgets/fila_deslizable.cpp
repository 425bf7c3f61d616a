/*
 * Keeps a row of widgets in a scroll area whose bar is hidden but still holds the offset: the
 * arrows (through an animation), the wheel and a mouse drag all end by setting its value. The
 * bar's signals call revisar, which shows and enables the arrows. Sizes go through
 * ajustarContenido, run when the row is resized, shown or given new widgets and when the content's
 * layout changes. Mouse input arrives through eventFilter. The wheel and a drag stop the animation
 * first, since its next step would overwrite their offset.
 */
#include "widgets/fila_deslizable.h"

#include "escala.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/iconos.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace {
inline constexpr Icono chevronIzquierda{0xe5cb, "chevron_left"};
inline constexpr Icono chevronDerechaFila{0xe5cc, "chevron_right"};
}  // namespace

FilaDeslizable::FilaDeslizable(const QList<QWidget*>& hijos, bool ruedaHorizontal, QWidget* padre)
    : QWidget(padre), _ruedaHorizontal(ruedaHorizontal) {
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    auto flecha = [this](const QString& consejo, const QString& nombre) {
        auto* b = new QToolButton(this);
        b->setToolTip(consejo);
        b->setAccessibleName(consejo);
        b->setObjectName(nombre);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->hide();
        return b;
    };
    _atras = flecha(QStringLiteral("Ver anteriores"), QStringLiteral("verAnteriores"));
    _adelante = flecha(QStringLiteral("Ver más"), QStringLiteral("verMas"));
    _area = new QScrollArea(this);
    // The area leaves the content's size alone, so ajustarContenido has to set it.
    _area->setWidgetResizable(false);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setProperty("desplazaLados", true);  // slides sideways by its arrows and the wheel, without a bar
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_desplazable::transparente(_area);
    _contenido = new QWidget;
    _contenido->setObjectName(QStringLiteral("contenidoFila"));
    _contenido->setAutoFillBackground(false);
    _filaHijos = new QHBoxLayout(_contenido);
    _filaHijos->setContentsMargins(0, 0, 0, 0);
    _filaHijos->setSpacing(0);
    // Stays the last item, since ponerHijos inserts before it: when the widgets leave room, they
    // gather at the left.
    _filaHijos->addStretch(1);
    _area->setWidget(_contenido);
    _contenido->setAutoFillBackground(false);  // setWidget turns it on
    _contenido->installEventFilter(this);
    _area->viewport()->installEventFilter(this);
    fila->addWidget(_atras, 0, Qt::AlignVCenter);
    fila->addWidget(_area, 1);
    fila->addWidget(_adelante, 0, Qt::AlignVCenter);

    QScrollBar* barra = _area->horizontalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, [this] { revisar(); });
    connect(barra, &QScrollBar::rangeChanged, this, [this] { revisar(); });
    connect(_atras, &QToolButton::clicked, this, [this] { correr(-1); });
    connect(_adelante, &QToolButton::clicked, this, [this] { correr(+1); });
    _anim.setEasingCurve(QEasingCurve::OutCubic);
    _anim.setDuration(200);  // fixed: a press on an arrow must show where the row went
    connect(&_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _area->horizontalScrollBar()->setValue(qRound(v.toDouble())); });
    // A press lands on the child under the pointer, not on the row, so drags are watched through
    // the whole application.
    qApp->installEventFilter(this);
    iconos::ponerEnBoton(_atras, chevronIzquierda, 28, colores::texto);
    iconos::ponerEnBoton(_adelante, chevronDerechaFila, 28, colores::texto);
    alAjustar(this, [this] {
        for (QToolButton* b : {_atras, _adelante}) {
            b->setFixedSize(px(44), px(44));
            b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
        }
        ajustarContenido();
    });
    ponerHijos(hijos);
}

// Deleting a widget also takes it out of the layout, so the indexes start again at 0. A widget
// already in the row must not be passed in again: it would be deleted before the insertion.
void FilaDeslizable::ponerHijos(const QList<QWidget*>& hijos) {
    for (QWidget* w : std::as_const(_hijos))
        delete w;
    _hijos = hijos;
    for (int i = 0; i < _hijos.size(); ++i)
        _filaHijos->insertWidget(i, _hijos[i]);
    ajustarContenido();
}

int FilaDeslizable::desplazamiento() const { return _area->horizontalScrollBar()->value(); }
int FilaDeslizable::desplazamientoMaximo() const { return _area->horizontalScrollBar()->maximum(); }

QSize FilaDeslizable::sizeHint() const {
    const QSize c = _contenido->sizeHint();
    return {c.width(), std::max(c.height(), _desborda ? px(44) : 0)};
}

QSize FilaDeslizable::minimumSizeHint() const { return {0, sizeHint().height()}; }

// The content keeps its natural width (at least the viewport's) and the viewport's height.
void FilaDeslizable::ajustarContenido() {
    const QSize natural = _contenido->sizeHint();
    const QSize vista = _area->viewport()->size();
    // With 500 px of widgets in a 300 px viewport the content is 500 wide and the bar runs to 200;
    // with 200 px of widgets it is 300 wide and nothing scrolls.
    _contenido->resize(std::max(natural.width(), vista.width()), std::max(vista.height(), 1));
    _area->setMinimumHeight(natural.height());
    updateGeometry();
    revisar();
}

void FilaDeslizable::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _anchoDisponible = width();
    ajustarContenido();
}

void FilaDeslizable::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ajustarContenido();
}

void FilaDeslizable::revisar() {
    if (!isVisible() || _anchoDisponible <= 0)
        return;
    const QScrollBar* barra = _area->horizontalScrollBar();
    // Maximum plus viewport width gives the content's width, which is compared with the whole row,
    // not the viewport, so the arrows' own width cannot change the answer. Content of 500 in a row
    // of 400 gives 100 + 400 without arrows and 188 + 312 with two of 44: 500 both times.
    const double maximo = barra->maximum();
    const double offset = barra->value();
    // The 1 px margins absorb rounding.
    const bool desborda = maximo + _area->viewport()->width() > _anchoDisponible + 1;
    const bool atras = offset > barra->minimum() + 1;
    const bool adelante = offset < maximo - 1;
    // Showing the arrows narrows the viewport, which changes the bar's range and leads back here.
    // The new state is stored before the buttons are touched, so that nested call stops at this
    // test.
    if (desborda == _desborda && atras == _puedeAtras && adelante == _puedeAdelante)
        return;
    _desborda = desborda;
    _puedeAtras = atras;
    _puedeAdelante = adelante;
    _atras->setVisible(desborda);
    _adelante->setVisible(desborda);
    _atras->setEnabled(atras);
    _adelante->setEnabled(adelante);
    updateGeometry();
}

void FilaDeslizable::correr(int direccion) {
    QScrollBar* barra = _area->horizontalScrollBar();
    // Moves by 80% of the viewport, so part of the old view stays in sight: from 100 with a
    // viewport of 300 it goes to 340. The clamp ends the last step at the edge.
    const double objetivo = std::clamp(barra->value() + direccion * 0.8 * _area->viewport()->width(),
                                       double(barra->minimum()), double(barra->maximum()));
    _anim.stop();
    _anim.setStartValue(double(barra->value()));
    _anim.setEndValue(objetivo);
    _anim.start();
}

bool FilaDeslizable::rueda(QWheelEvent* e) {
    const QPointF d = e->pixelDelta().isNull() ? QPointF(e->angleDelta()) / 120.0 * 100.0
                                               : QPointF(e->pixelDelta()) / Escala::instancia().valor();
    QScrollBar* barra = _area->horizontalScrollBar();
    // A sideways wheel or a row that fits is left to the caller. A row that can scroll takes the
    // wheel even at its ends, so the page around it does not start to move.
    if (d.x() != 0 || d.y() == 0 || barra->maximum() <= 0)
        return false;
    _anim.stop();
    barra->setValue(barra->value() + qRound(pxf(-d.y())));
    e->accept();
    return true;
}

// A press-and-drag sideways anywhere on the row scrolls it; once it is a drag, the pressed widget gets a
// release outside itself, so a chip under the pointer is not clicked.
bool FilaDeslizable::arrastrar(QWidget* w, QEvent* e) {
    auto* m = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (m->button() != Qt::LeftButton || !(_area->viewport() == w || _area->viewport()->isAncestorOf(w)))
            return false;
        _presionado = w;
        _inicioX = m->globalPosition().x();
        _inicioOffset = desplazamiento();
        _arrastrando = false;
        return false;
    case QEvent::MouseMove: {
        if (!_presionado || !(m->buttons() & Qt::LeftButton))
            return false;
        const double dx = m->globalPosition().x() - _inicioX;
        if (!_arrastrando) {
            if (std::abs(dx) < QApplication::startDragDistance() || desplazamientoMaximo() <= 0)
                return false;
            _arrastrando = true;
            _anim.stop();
            QMouseEvent suelta(QEvent::MouseButtonRelease, QPointF(-100000, -100000), m->globalPosition(),
                               Qt::LeftButton, Qt::NoButton, m->modifiers());
            // sendEvent passes through the application's filter too; without this flag our own
            // release would reach arrastrar and end the drag just as it begins.
            _soltando = true;
            QCoreApplication::sendEvent(_presionado, &suelta);
            _soltando = false;
        }
        // Counted from the offset at the press, so rounding does not build up: pressed at offset
        // 120 and dragged 50 px to the left, the row stands at 170.
        _area->horizontalScrollBar()->setValue(_inicioOffset - qRound(dx));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_presionado)
            return false;
        const bool eraArrastre = _arrastrando;
        _presionado = nullptr;
        _arrastrando = false;
        return eraArrastre;
    }
    default: return false;
    }
}

bool FilaDeslizable::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // With no press held, moves and releases elsewhere in the application end here. The type
        // test comes before the cast because windows, which are not widgets, get mouse events as
        // well.
        if (!_soltando && o->isWidgetType() && (_presionado || e->type() == QEvent::MouseButtonPress))
            return arrastrar(static_cast<QWidget*>(o), e);
        return false;
    case QEvent::Wheel:
        if (o == _area->viewport()) {
            auto* r = static_cast<QWheelEvent*>(e);
            if (_ruedaHorizontal && rueda(r))
                return true;
            // Not ours: a vertical wheel goes to the page around the row.
            if (r->angleDelta().x() == 0 && r->pixelDelta().x() == 0) {
                // Returning true keeps the scroll area from handling the wheel itself; ignoring
                // the event is what lets it travel on to the parent.
                r->ignore();
                return true;
            }
        }
        return false;
    case QEvent::LayoutRequest:
        if (o == _contenido)
            ajustarContenido();
        return false;
    default: return false;
    }
}

/*
 * Shows a window onto equal-height rows and keeps widgets only for those in view. _offset holds
 * the exact scroll position and the scrollbar a rounded copy of it. Keys and the bar change
 * _offset directly, the wheel goes through _posicion, and colocarFilas then discards rows that
 * left the view, builds the missing ones and places them. When the row height changes, ajustar
 * first corrects the offset, then the range, then the rows.
 */
#include "widgets/lista_larga.h"

#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// A wheel event as a delta in logical pixels toward the end: a notch (120 units of angle) is 100, a trackpad
// reports pixels.
double deltaRueda(const QWheelEvent* e) {
    // Qt counts a turn toward the user as negative, hence the minus signs: an angle of -120 gives
    // +100.
    if (!e->pixelDelta().isNull())
        return -e->pixelDelta().y() / Escala::instancia().valor();
    return -e->angleDelta().y() / 120.0 * 100.0;
}
}  // namespace

ListaLarga::ListaLarga(int cantidad, double alto, std::function<QWidget*(int)> armarFila, QWidget* padre)
    : QWidget(padre), _cantidad(std::max(0, cantidad)), _alto(alto), _armarFila(std::move(armarFila)) {
    setObjectName(QStringLiteral("lista"));
    // Click focus only: Tab skips the list, a click anywhere in it lets the paging keys work.
    setFocusPolicy(Qt::ClickFocus);
    _vista = new QWidget(this);
    _vista->setObjectName(QStringLiteral("vistaLista"));
    _barra = new QScrollBar(Qt::Vertical, this);
    _barra->setObjectName(QStringLiteral("barraLista"));
    _barra->setFocusPolicy(Qt::NoFocus);
    _barra->setAttribute(Qt::WA_Hover);
    _barra->installEventFilter(this);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(_vista, 1);
    fila->addWidget(_barra);
    _posicion = new PosicionRueda(*this, _control);
    // _moviendoBarra marks changes made by the list itself. Without that check, setValue would
    // write the rounded value back into _offset and stop the wheel's movement.
    connect(_barra, &QScrollBar::valueChanged, this, [this](int v) {
        if (_moviendoBarra)
            return;
        _posicion->detener();
        _offset = v;
        colocarFilas();
    });
    connect(&Colores::avisos(), &AvisoColores::cambio, this, [this] { estiloBarra(); });
    qApp->installEventFilter(this);
    alAjustar(this, [this] { ajustar(); });
}

// A text scale below 1 does not shrink the rows; only a larger one makes them taller.
double ListaLarga::extension() const { return pxf(_alto * std::max(1.0, Escala::instancia().texto())); }

double ListaLarga::desplazamiento() const { return _offset; }

int ListaLarga::altoVista() const { return _vista->height(); }

double ListaLarga::desplazamientoMaximo() const {
    return std::max(0.0, _cantidad * extension() - altoVista());
}

void ListaLarga::saltarA(double offset) {
    _posicion->detener();
    moverA(offset);
}

void ListaLarga::moverA(double offset) {
    _offset = std::clamp(offset, 0.0, desplazamientoMaximo());
    _moviendoBarra = true;
    _barra->setValue(qRound(_offset));
    _moviendoBarra = false;
    colocarFilas();
}

void ListaLarga::ponerCantidad(int cantidad) {
    _cantidad = std::max(0, cantidad);
    actualizarRango();
    reconstruir();
}

// deleteLater keeps a row alive until control is back in the event loop, so a row's own handler
// may lead here.
void ListaLarga::reconstruir() {
    for (auto& [i, w] : _filas)
        if (w) {
            w->hide();
            w->deleteLater();
        }
    _filas.clear();
    colocarFilas();
}

QWidget* ListaLarga::fila(int i) const {
    auto it = _filas.find(i);
    return it == _filas.end() ? nullptr : it->second.data();
}

QList<int> ListaLarga::filasConstruidas() const {
    QList<int> r;
    for (const auto& [i, w] : _filas)
        if (w)
            r << i;
    return r;
}

// conservarLugar comes first because it needs the offset as it stood under the former row height;
// actualizarRango then clamps the result to the new range.
void ListaLarga::ajustar() {
    const double e = extension();
    conservarLugar(e);
    _control.paso = 3 * e;
    _control.animar = !Movimiento::reducido(this);
    estiloBarra();
    actualizarRango();
    colocarFilas();
}

void ListaLarga::conservarLugar(double e) {
    // Stores the new height and takes out the former one. The first call has none to compare with
    // and only records.
    const std::optional<double> previa = std::exchange(_ultimaExtension, e);
    if (!previa || *previa == e || *previa <= 0)
        return;
    // The row under the last pointer-down stays under it: a correction, not a scroll.
    const double y = _ultimoToqueY;
    _posicion->detener();
    // With rows going from 40 to 60, offset 400 and y = 100, the point under the pointer is 500 /
    // 40 = 12.5 rows down. That is now at 750, so the offset becomes 650.
    _offset = std::max(0.0, (_offset + y) / *previa * e - y);
}

void ListaLarga::actualizarRango() {
    const double maximo = desplazamientoMaximo();
    _offset = std::clamp(_offset, 0.0, maximo);
    // The guard covers setRange too, which can change the bar's value when the range shrinks.
    _moviendoBarra = true;
    // Rounded up, since the bar counts whole pixels and rounding down would leave the last
    // fraction out of its reach.
    _barra->setRange(0, static_cast<int>(std::ceil(maximo)));
    _barra->setPageStep(std::max(1, altoVista()));
    _barra->setSingleStep(std::max(1, qRound(extension())));
    _barra->setValue(qRound(_offset));
    _moviendoBarra = false;
    // A bar with nothing to scroll would be a grey strip beside a short list.
    _barra->setVisible(maximo > 0);
}

void ListaLarga::colocarFilas() {
    const double e = extension();
    const int alto = altoVista();
    // An empty range, for a list without rows or a view without height: the first loop then
    // removes what is built and the second does nothing.
    int primera = 0, ultima = -1;
    if (_cantidad > 0 && alto > 0 && e > 0) {
        primera = std::clamp(static_cast<int>(std::floor(_offset / e)), 0, _cantidad - 1);
        // The -1 takes the last visible pixel, so a row starting exactly at the bottom edge is not
        // built. With offset 90, height 200 and rows of 40, rows 2 to 7 are in view.
        ultima = std::clamp(static_cast<int>(std::floor((_offset + alto - 1) / e)), primera, _cantidad - 1);
    }
    for (auto it = _filas.begin(); it != _filas.end();) {
        // An entry whose widget was destroyed elsewhere is dropped as well, and built again below
        // if it is in view.
        if (!it->second || it->first < primera || it->first > ultima) {
            if (it->second) {
                it->second->hide();
                it->second->deleteLater();
            }
            it = _filas.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = primera; i <= ultima; ++i) {
        QPointer<QWidget>& w = _filas[i];
        const bool nueva = !w;
        if (nueva) {
            w = _armarFila(i);
            // A row that could not be made leaves no entry, so it is tried again at the next
            // placement.
            if (!w) {
                _filas.erase(i);
                continue;
            }
            // setParent leaves the widget hidden; it is shown below, once it has its geometry.
            w->setParent(_vista);
        }
        // Edges rounded from exact positions, so rows never overlap nor leave a gap.
        const int arriba = static_cast<int>(std::lround(i * e - _offset));
        // With rows of 40.5 and offset 0, row 0 covers 0 to 41 and row 1 covers 41 to 81: one
        // row's bottom is the next one's top.
        const int abajo = static_cast<int>(std::lround((i + 1) * e - _offset));
        w->setGeometry(0, arriba, _vista->width(), abajo - arriba);
        if (nueva)
            w->show();
    }
}

void ListaLarga::estiloBarra() {
    const QString marca = Colores::marca().name();
    // At scale 1 the bar is 14 + 2 × 2 = 18 wide, which leaves the handle 14 between its margins
    // and makes 7 its half-width as radius.
    _barra->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: #EEF0F3; border: none; width: %1px; margin: 0px; }"
                       "QScrollBar::handle:vertical { background: #A3AAB3; min-height: %2px; border-radius: %3px;"
                       " margin: %4px; }"
                       "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %5; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none;"
                       " background: none; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(px(14) + 2 * px(2))
            .arg(px(56))
            .arg(px(7))
            .arg(px(2))
            .arg(marca));
}

void ListaLarga::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    actualizarRango();
    colocarFilas();
}

void ListaLarga::keyPressEvent(QKeyEvent* e) {
    // The keypad flag is ignored so that Home, End and the page keys of the numeric pad work too.
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    const double e1 = extension();
    switch (e->key()) {
    case Qt::Key_Home: saltarA(0); break;
    case Qt::Key_End: saltarA(desplazamientoMaximo()); break;
    // One row less than a screenful, so the row at the edge stays in view.
    case Qt::Key_PageDown: saltarA(_offset + altoVista() - e1); break;
    case Qt::Key_PageUp: saltarA(_offset - altoVista() + e1); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

bool ListaLarga::eventFilter(QObject* o, QEvent* e) {
    // Installed on the application, this filter also sees presses sent to objects that are not
    // widgets, such as windows, for which the cast below would be wrong.
    if (e->type() == QEvent::MouseButtonPress && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        if (_vista == w || _vista->isAncestorOf(w)) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Goes through global coordinates because the event's own position is relative to
            // whichever child received the press.
            _ultimoToqueY = _vista->mapFromGlobal(m->globalPosition()).y();
            // A clicked field keeps the focus it just took; anything else hands it to the list.
            QWidget* foco = QApplication::focusWidget();
            if (foco != this && !(foco && _vista->isAncestorOf(foco)))
                setFocus(Qt::MouseFocusReason);
        }
        return false;  // the rows get the press unchanged
    }
    // A wheel turn over the bar takes the list's path, so it scrolls the same way as over the
    // rows.
    if (o == _barra && e->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(e));
        return true;
    }
    return false;
}

void ListaLarga::wheelEvent(QWheelEvent* e) {
    _posicion->pointerScroll(deltaRueda(e));
    e->accept();
}

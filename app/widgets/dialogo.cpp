#include "widgets/dialogo.h"

#include "escala.h"
#include "widgets/lector.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

Dialogo::Dialogo(QWidget* contexto, const QString& titulo, bool cerrableFuera, double ancho)
    : QWidget(contexto ? contexto->window() : nullptr), _cerrableFuera(cerrableFuera), _ancho(ancho) {
    setObjectName(QStringLiteral("dialogo"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    _focoAnterior = QApplication::focusWidget();
    _tarjeta = new QFrame(this);
    _tarjeta->setObjectName(QStringLiteral("tarjetaDialogo"));
    auto* col = new QVBoxLayout(_tarjeta);
    _titulo = new QLabel(titulo, _tarjeta);
    _titulo->setObjectName(QStringLiteral("tituloDialogo"));
    _titulo->setWordWrap(true);
    _titulo->setVisible(!titulo.isEmpty());
    col->addWidget(_titulo);
    _cuerpo = new QVBoxLayout;
    col->addLayout(_cuerpo);
    _acciones = new QHBoxLayout;
    _acciones->addStretch(1);
    col->addLayout(_acciones);
    alAjustar(this, [this, col] {
        _tarjeta->setStyleSheet(QStringLiteral("QFrame#tarjetaDialogo { background: white; border-radius: %1px; }")
                                    .arg(px(16)));
        _titulo->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(fuente(22).pixelSize()));
        col->setContentsMargins(px(24), px(24), px(24), px(20));
        col->setSpacing(px(16));
        _cuerpo->setSpacing(px(12));
        _acciones->setSpacing(px(8));
        recolocar();
    });
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    _tarjeta->installEventFilter(this);
    hide();
}

Dialogo::~Dialogo() { _promesa.cumplir(0); }

QString Dialogo::titulo() const { return _titulo->text(); }

void Dialogo::open() {
    _teclaApertura = VigiaEntrada::instancia().ultimaTecla();
    // The Enter that ends a scan never reaches a field of the card either (it would send the form).
    for (auto* campo : _tarjeta->findChildren<QLineEdit*>())
        campo->installEventFilter(this);
    recolocar();
    show();
    raise();
    // Keyboard focus goes into the card: the field named for it, else a field that took it as it was shown,
    // else the default button, else the first focusable child.
    QWidget* foco = _focoInicial && _tarjeta->isAncestorOf(_focoInicial) ? _focoInicial.data() : nullptr;
    if (QWidget* actual = window()->focusWidget(); !foco && actual && _tarjeta->isAncestorOf(actual))
        foco = actual;
    if (!foco)
        foco = _predeterminado.data();
    if (!foco) {
        // Never a destructive button: Space or Enter on it would delete without anyone choosing to.
        for (auto* w : _tarjeta->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(this) && w->isEnabled() &&
                !w->property("peligroso").toBool() && w->property("tipo").toString() != QStringLiteral("peligro")) {
                foco = w;
                break;
            }
    }
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    else
        _tarjeta->setFocus();
}

void Dialogo::cerrar(int resultado) {
    if (_cerrado)
        return;
    _cerrado = true;
    hide();
    if (_focoAnterior && _focoAnterior->isVisible())
        _focoAnterior->setFocus(Qt::OtherFocusReason);
    _promesa.cumplir(resultado);
    emit cerrado(resultado);
    deleteLater();
}

QList<Dialogo*> Dialogo::abiertos(QWidget* contexto) {
    QList<Dialogo*> r;
    if (!contexto)
        return r;
    for (auto* d : contexto->window()->findChildren<Dialogo*>(QString(), Qt::FindDirectChildrenOnly))
        if (!d->_cerrado && d->isVisible())
            r.append(d);
    return r;
}

void Dialogo::recolocar() {
    QWidget* v = parentWidget();
    if (!v || _recolocando)
        return;
    _recolocando = true;
    setGeometry(v->rect());
    const int margen = px(24);
    const int w = std::max(px(200), std::min(px(_ancho) + 2 * px(24), v->width() - 2 * margen));
    _tarjeta->setFixedWidth(w);
    const int natural = _tarjeta->hasHeightForWidth() ? _tarjeta->heightForWidth(w) : _tarjeta->sizeHint().height();
    _tarjeta->setFixedHeight(std::max(0, std::min(natural, v->height() - 2 * margen)));
    _tarjeta->move((width() - _tarjeta->width()) / 2, (height() - _tarjeta->height()) / 2);
    _recolocando = false;
}

bool Dialogo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(o)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A held Enter sends the form once, with its first press; the repeats are not pressed by anyone.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->isAutoRepeat())
            return true;
        // A field for figures (a PIN, an amount) keeps every Enter: it is what a person ends the figures with.
        if (!lector::tomaCifras(static_cast<QWidget*>(o)) && VigiaEntrada::instancia().enterDeLector(*k))
            return true;
    }
    // The window was resized, or the card's content changed (an error shown inside, a longer line).
    if ((o == parentWidget() && e->type() == QEvent::Resize) || (o == _tarjeta && e->type() == QEvent::LayoutRequest))
        recolocar();
    return QWidget::eventFilter(o, e);
}

void Dialogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void Dialogo::mousePressEvent(QMouseEvent* e) {
    if (!_tarjeta->geometry().contains(e->position().toPoint()) && _cerrableFuera)
        cerrar(0);
    e->accept();  // the scrim takes every click: nothing behind it reacts
}

void Dialogo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (_cerrableFuera)
            cerrar(0);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        // The Enter of a scanner burst is the scanner's, never an answer; a question is not answered by reflex.
        // Nor does a held Enter's repeat answer anything: only a fresh press does.
        if (VigiaEntrada::instancia().enterDeLector(*e) || e->isAutoRepeat())
            return;
        if (_pregunta && VigiaEntrada::esReflejo(_teclaApertura, e->timestamp()))
            return;
        // A focused button wins; otherwise the default one, when there is one.
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && isAncestorOf(b))
            b->click();
        else if (_predeterminado && _predeterminado->isEnabled())
            _predeterminado->click();
        e->accept();
        return;
    }
    e->accept();  // keys never reach the screen behind a dialog
}

bool Dialogo::focusNextPrevChild(bool siguiente) {
    // Tab cycles inside the card only.
    QList<QWidget*> enfocables;
    for (QWidget* w = _tarjeta->nextInFocusChain(); w && w != _tarjeta; w = w->nextInFocusChain())
        if (_tarjeta->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) &&
            w->isEnabled())
            enfocables.append(w);
    if (enfocables.isEmpty())
        return true;
    const int i = static_cast<int>(enfocables.indexOf(QApplication::focusWidget()));
    const int n = static_cast<int>(enfocables.size());
    const int j = i < 0 ? 0 : (i + (siguiente ? 1 : n - 1)) % n;
    enfocables[j]->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

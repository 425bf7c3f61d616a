#include "widgets/vigia_entrada.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <utility>

VigiaEntrada& VigiaEntrada::instancia() {
    static QPointer<VigiaEntrada> vigia;
    if (!vigia) {
        vigia = new VigiaEntrada(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(vigia);
    }
    return *vigia;
}

bool VigiaEntrada::enterDeLector(const QKeyEvent& evento) const {
    return (evento.key() == Qt::Key_Return || evento.key() == Qt::Key_Enter) && evento.timestamp() != 0 &&
           evento.timestamp() == _enterEscaneado;
}

bool VigiaEntrada::esReflejo(quint64 marca, quint64 momento) {
    return marca != 0 && momento != 0 && momento >= marca && momento - marca < reflejoMs;
}

namespace {
// Controls whose value the wheel would step: scroll bars scroll, so they keep it.
bool cambiaConRueda(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           (qobject_cast<const QAbstractSlider*>(o) && !qobject_cast<const QScrollBar*>(o));
}
}  // namespace

bool VigiaEntrada::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Qt's drop-down list closes itself on this check of Esc or Enter, before the key is pressed anywhere;
        // the press then goes to the window behind, where Esc would close the screen and Enter press its
        // default button.
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (QWidget* lista = QApplication::activePopupWidget())
            _teclaEnLista = TeclaEnLista{k->key(), k->modifiers(), k->timestamp(), lista};
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        const auto antes = std::exchange(_teclaEnLista, std::nullopt);
        if (antes && antes->tecla == k->key() && antes->modificadores == k->modifiers() &&
            antes->momento == k->timestamp() && (!antes->lista || !antes->lista->isVisible())) {
            // Still a key the person pressed (the reflex checks count it), but one that was for the list.
            if (o->isWindowType())
                verTecla(*e);
            e->accept();
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::Polish && cambiaConRueda(o)) {
        // Qt hands the focus to a wheel-focus widget under the pointer before any filter sees the wheel; such a
        // control takes the focus from clicks and Tab only.
        auto* w = static_cast<QWidget*>(o);
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (e->type() == QEvent::Wheel && cambiaConRueda(o)) {
        // A closed control never changes by the wheel, focused or not: ignored here, the wheel goes on to its
        // parents and so to the scroll area around it. An open list gets the wheel in its own window.
        e->ignore();
        return true;
    }
    return false;
}

void VigiaEntrada::verTecla(const QEvent& e) {
    if (e.type() != QEvent::KeyPress)
        return;
    const auto& k = static_cast<const QKeyEvent&>(e);
    if (k.timestamp() == 0)
        return;
    const quint64 anterior = _ultima;
    _ultima = k.timestamp();
    // Only an Enter right behind the burst's last key ends a scan; after a pause it is the person's, whatever
    // the detector makes of the characters.
    if (const auto codigo = _lector.procesar(k);
        codigo && anterior != 0 && _ultima >= anterior && _ultima - anterior <= finDeRafagaMs)
        _enterEscaneado = k.timestamp();
}

// Watching starts with the application, so the key that opens the first question is already seen.
namespace {
void vigilarDesdeElInicio() { VigiaEntrada::instancia(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(vigilarDesdeElInicio)

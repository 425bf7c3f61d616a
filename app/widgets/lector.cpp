#include "widgets/lector.h"

#include "dinero.h"
#include "modelos.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

using namespace std::chrono_literals;

void LectorCodigos::tecla(const QString& caracter, Momento momento) {
    if (caracter.isEmpty())
        return;  // Shift and the like neither start a burst nor move the clock
    if (!_ultimaTecla || momento - *_ultimaTecla > 50ms)
        _texto.clear();
    _ultimaTecla = momento;
    if (caracter.at(0).unicode() >= 0x20)
        _texto += caracter;
}

std::optional<QString> LectorCodigos::terminar(Momento momento) {
    const QString texto = _texto.trimmed();
    const auto ultima = _ultimaTecla;
    _texto.clear();
    _ultimaTecla.reset();
    if (!ultima)
        return std::nullopt;
    if (texto.size() <= 3)
        return std::nullopt;
    if (texto.size() >= 8)
        return texto;
    if (momento - *ultima <= 120ms)
        return texto;
    return std::nullopt;  // a person typed a short text and pressed Enter
}

std::optional<QString> LectorCodigos::procesar(const QKeyEvent& evento) {
    const Momento momento = std::chrono::duration_cast<Momento>(std::chrono::milliseconds(evento.timestamp()));
    if (evento.key() == Qt::Key_Return || evento.key() == Qt::Key_Enter)
        return terminar(momento);
    tecla(evento.text(), momento);
    return std::nullopt;
}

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

bool VigiaEntrada::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Wheel && o->isWidgetType()) {
        // A field whose value the wheel would change (a closed drop-down, a spin box, a slider) is scrolled
        // past unless it has the keyboard focus and the pointer is on it: ignored here, the wheel goes on to
        // the form around it.
        auto* w = static_cast<QWidget*>(o);
        const bool cambiaConRueda = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                                    (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w));
        auto* r = static_cast<QWheelEvent*>(e);
        if (cambiaConRueda && !(w->hasFocus() && w->rect().contains(r->position().toPoint()))) {
            r->ignore();
            return true;
        }
        return false;
    }
    return false;
}

void VigiaEntrada::verTecla(const QEvent& e) {
    if (e.type() != QEvent::KeyPress)
        return;
    const auto& k = static_cast<const QKeyEvent&>(e);
    if (k.timestamp() == 0)
        return;
    _ultima = k.timestamp();
    if (const auto codigo = _lector.procesar(k); codigo)
        _enterEscaneado = k.timestamp();
}

// Watching starts with the application, so the key that opens the first question is already seen.
namespace {
void vigilarDesdeElInicio() { VigiaEntrada::instancia(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(vigilarDesdeElInicio)

namespace lector {
qint64 maximaCantidad() {
    static const qint64 valor = [] {
        return dinero::parsearCantidad(QStringLiteral("99999"), Unidad::kilo()).value_or(99'999'000);
    }();
    return valor;
}
}  // namespace lector

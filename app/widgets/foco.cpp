#include "widgets/foco.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace {
const char* const kFocoTeclado = "focoTeclado";

// Remembers whether the last input was a key or a click and marks each widget as it takes the focus.
class VigiaFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            _teclado = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
            _teclado = false;
            break;
        case QEvent::FocusIn:
            if (o->isWidgetType()) {
                const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
                // The window coming back restores its focus as it was.
                if (r != Qt::ActiveWindowFocusReason)
                    o->setProperty(kFocoTeclado, _teclado && r != Qt::MouseFocusReason && r != Qt::PopupFocusReason);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool _teclado = false;
};
}  // namespace

namespace foco {
void vigilar() {
    static QPointer<VigiaFoco> vigia;
    if (!vigia && qApp) {
        vigia = new VigiaFoco(qApp);
        qApp->installEventFilter(vigia);
    }
}

bool deTeclado(const QWidget* w) {
    vigilar();
    return w && w->hasFocus() && w->property(kFocoTeclado).toBool();
}
}  // namespace foco

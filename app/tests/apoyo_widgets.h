#pragma once
// Shared pieces of the widget tests: the theme installed once, a window to put widgets in, key events with
// explicit time stamps, a fixed clock, waits, and the messages a window showed.
#include "escala.h"
#include "esperar.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <optional>
#include <qpa/qwindowsysteminterface.h>
#include <functional>
#include <QKeyEvent>
#include <QTimeZone>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace prueba_widgets {
inline void prepararTema() {
    static bool hecho = false;
    if (!hecho) {
        tema::instalar(*qApp);
        hecho = true;
    }
    Escala::instancia().poner(1.0);
    Escala::instancia().ponerTexto(1.0);
}

// A key-down with its own time stamp in ms (QTest's events all carry 0).
inline std::unique_ptr<QKeyEvent> tecla(int key, const QString& texto, ulong ms,
                                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
    auto e = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, mods, texto);
    e->setTimestamp(ms);
    return e;
}

// Input as the window system delivers it: handed to the top-level window, which routes it on (a key to its
// focus widget, a wheel or a click to the widget under the pointer). Focus by wheel, key auto-repeat, shortcuts
// and the application's filters then take their real path; sending the event to a widget would skip them.
inline void teclaVentana(QWidget* ventana, int key, const QString& texto, ulong ms, bool repetida = false,
                         Qt::KeyboardModifiers mods = Qt::NoModifier, QEvent::Type tipo = QEvent::KeyPress) {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        ventana->window()->windowHandle(), ms, tipo, key, mods, texto, repetida);
}

// A key held down: the fresh press at ms, then `repeticiones` repeats `cada` ms apart as the keyboard sends them
// (each a release and a press marked as repeats), then the release. Returns the time of the release.
inline ulong mantenerTecla(QWidget* ventana, int key, const QString& texto, ulong ms, int repeticiones,
                           ulong cada = 40) {
    teclaVentana(ventana, key, texto, ms);
    QCoreApplication::processEvents();
    for (int i = 0; i < repeticiones; ++i) {
        ms += cada;
        teclaVentana(ventana, key, texto, ms, true, Qt::NoModifier, QEvent::KeyRelease);
        teclaVentana(ventana, key, texto, ms, true);
        QCoreApplication::processEvents();
    }
    ms += cada;
    teclaVentana(ventana, key, texto, ms, false, Qt::NoModifier, QEvent::KeyRelease);
    QCoreApplication::processEvents();
    return ms;
}

// Wheel notches (positive = toward the end) with the pointer at `en` inside `sobre` (its middle by default).
inline void ruedaVentana(QWidget* sobre, int notches, std::optional<QPoint> en = std::nullopt) {
    QWidget* ventana = sobre->window();
    const QPoint punto = en.value_or(sobre->rect().center());
    QWindowSystemInterface::handleWheelEvent(ventana->windowHandle(), QPointF(sobre->mapTo(ventana, punto)),
                                             QPointF(sobre->mapToGlobal(punto)), QPoint(), QPoint(0, -120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// A left click at `en` inside `sobre` (its middle by default), through the window.
inline void clicVentana(QWidget* sobre, std::optional<QPoint> en = std::nullopt) {
    QWidget* ventana = sobre->window();
    QTest::mouseClick(ventana->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      sobre->mapTo(ventana, en.value_or(sobre->rect().center())));
    QCoreApplication::processEvents();
}

// One half of a left click (tipo: press or release) at `en` inside `sobre`, through the window, and nothing run
// after it: whatever the click queued is still pending when this returns.
inline void mitadDeClicVentana(QWidget* sobre, QEvent::Type tipo, ulong ms, std::optional<QPoint> en = std::nullopt) {
    QWidget* ventana = sobre->window();
    const QPoint punto = en.value_or(sobre->rect().center());
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        ventana->windowHandle(), ms, QPointF(sobre->mapTo(ventana, punto)), QPointF(sobre->mapToGlobal(punto)),
        tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, tipo);
}

// Animations and workers end on their own time, so tests wait for the end state (see esperar.h).
using pruebas::asentar;
using pruebas::esperarQue;
using pruebas::ventanaSinCambios;

// The messages the bar of a window showed since a mark. The bar hides a message after a few seconds, which a
// busy machine can let pass between an action and the check, so tests read what was shown, not what shows now.
class Mensajes {
public:
    explicit Mensajes(std::function<QWidget*()> ventana) : _ventana(std::move(ventana)) {}
    // From now on: what was shown before no longer counts.
    void marcar() {
        AreaMensajes* a = area();
        _desde = _leidos = a ? a->cuenta() : 0;
    }
    // The newest message shown since the mark, when one was.
    std::optional<AreaMensajes::Mostrado> ultimo() {
        AreaMensajes* a = area();
        if (!a || a->cuenta() <= _desde)
            return std::nullopt;
        return a->mostrado(a->cuenta() - 1);
    }
    QString texto() {
        const auto m = ultimo();
        return m ? m->texto : QString();
    }
    bool esError() {
        const auto m = ultimo();
        return m && m->error;
    }
    // Waits until a message with texto was shown since the mark and after the one the previous wait found, so
    // waiting twice for the same text needs it shown twice.
    bool esperar(const QString& texto) {
        return esperarQue([&] {
            AreaMensajes* a = area();
            for (qint64 n = _leidos; a && n < a->cuenta(); ++n)
                if (const auto m = a->mostrado(n); m && m->texto == texto) {
                    _leidos = n + 1;
                    return true;
                }
            return false;
        });
    }
    // Waits until some message was shown since the mark and after the one the previous wait found (the newest
    // is then ultimo()).
    bool esperarAlguno() {
        return esperarQue([&] {
            AreaMensajes* a = area();
            if (!a || a->cuenta() <= _leidos)
                return false;
            _leidos = a->cuenta();
            return true;
        });
    }

private:
    AreaMensajes* area() {
        QWidget* v = _ventana();
        AreaMensajes* a = v ? AreaMensajes::de(v) : nullptr;
        if (a != _area) {  // another window: count from its start
            _area = a;
            _desde = _leidos = 0;
        }
        return a;
    }
    std::function<QWidget*()> _ventana;
    QPointer<AreaMensajes> _area;
    qint64 _desde = 0;   // the mark
    qint64 _leidos = 0;  // past the message the last wait found
};

struct RelojFijoGui {
    explicit RelojFijoGui(qint64 ms) {
        HoraChile::reloj = [ms] { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    }
    ~RelojFijoGui() { HoraChile::relojDelSistema(); }
};
}  // namespace prueba_widgets

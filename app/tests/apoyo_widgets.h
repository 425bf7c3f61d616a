#pragma once
// Shared pieces of the widget tests: the theme installed once, a window to put widgets in, key events with
// explicit time stamps, and a fixed clock.
#include "escala.h"
#include "tema.h"
#include "tiempo.h"

#include <QApplication>
#include <QElapsedTimer>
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

// Runs the event loop until cond holds or limiteMs pass; says whether it holds (animations end on their own
// timers, so tests wait for the end state instead of sleeping a fixed time).
inline bool esperarQue(const std::function<bool()>& cond, int limiteMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < limiteMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}

struct RelojFijoGui {
    explicit RelojFijoGui(qint64 ms) {
        HoraChile::reloj = [ms] { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
    }
    ~RelojFijoGui() { HoraChile::relojDelSistema(); }
};
}  // namespace prueba_widgets

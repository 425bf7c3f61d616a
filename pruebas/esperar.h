#pragma once
// Waiting in tests. A test waits for a condition, never for a time: every wait returns as soon as its condition
// holds and gives up only after limiteEsperaMs, the one ceiling of all of them, generous enough for a busy
// two-core machine running the sanitizers. A test that checks that something does NOT happen runs the event
// loop for its own short window instead (ventanaSinCambios), named as such.
// esperar() runs the event loop until a task ends and returns its result or rethrows its failure.
// (QCoro::waitFor hangs on a task that already failed before its first suspension.)
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QThread>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace pruebas {
// The ceiling of every wait for a condition, in ms.
inline constexpr int limiteEsperaMs = 120000;

// Runs the event loop until cond holds (then at once) or the ceiling passes; says whether it held. cond is
// asked once per turn and never again after it holds, so it may note what it found.
inline bool esperarQue(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (cond())
            return true;
        if (t.elapsed() > limiteEsperaMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
}

// Lets what is already queued run (posted events, zero-time timers, deferred deletions), waiting for no time.
inline void asentar() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop for ms: the window in which a test gives something the chance to happen that must not.
inline void ventanaSinCambios(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

namespace detalle {
template <typename T>
QCoro::Task<void> envolver(QCoro::Task<T> t, std::optional<T>* r, std::exception_ptr* e, bool* listo) {
    try {
        r->emplace(co_await std::move(t));
    } catch (...) {
        *e = std::current_exception();
    }
    *listo = true;
}
inline QCoro::Task<void> envolverVoid(QCoro::Task<void> t, std::exception_ptr* e, bool* listo) {
    try {
        co_await std::move(t);
    } catch (...) {
        *e = std::current_exception();
    }
    *listo = true;
}
inline void girar(const bool& listo) {
    if (!esperarQue([&] { return listo; }))
        throw std::runtime_error("la tarea no terminó a tiempo");
}
}  // namespace detalle

template <typename T> T esperar(QCoro::Task<T> tarea) {
    std::optional<T> r;
    std::exception_ptr e;
    bool listo = false;
    auto w = detalle::envolver<T>(std::move(tarea), &r, &e, &listo);
    detalle::girar(listo);
    if (e)
        std::rethrow_exception(e);
    return std::move(*r);
}

inline void esperar(QCoro::Task<void> tarea) {
    std::exception_ptr e;
    bool listo = false;
    auto w = detalle::envolverVoid(std::move(tarea), &e, &listo);
    detalle::girar(listo);
    if (e)
        std::rethrow_exception(e);
}
}  // namespace pruebas

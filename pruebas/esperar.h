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
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace pruebas {
// The ceiling of every wait for a condition, in ms.
inline constexpr int limiteEsperaMs = 120000;

// Runs the event loop until cond holds (then at once) or the ceiling passes; says whether it held. cond is
// asked once per turn and never again after it holds, so it may note what it found.
inline bool esperarQue(const std::function<bool()>& cond, int limiteMs = limiteEsperaMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (cond())
            return true;
        if (t.elapsed() > limiteMs)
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
// What the wrapping task hands back, owned by the task and by the wait alike. A wait that gives up at the ceiling
// leaves the task running (the test has failed and goes on); when the task ends later it still writes here, into
// memory that lives, and never into the frame of the wait, which by then holds other calls.
template <typename T> struct Resultado {
    std::optional<T> valor;
    std::exception_ptr error;
    bool listo = false;
};
template <> struct Resultado<void> {
    std::exception_ptr error;
    bool listo = false;
};

template <typename T> QCoro::Task<void> envolver(QCoro::Task<T> t, std::shared_ptr<Resultado<T>> r) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(t);
        else
            r->valor.emplace(co_await std::move(t));
    } catch (...) {
        r->error = std::current_exception();
    }
    r->listo = true;
}

// esperar() with a ceiling of its own: only for testing the give-up itself.
template <typename T> T esperarHasta(QCoro::Task<T> tarea, int limiteMs) {
    auto r = std::make_shared<Resultado<T>>();
    auto w = envolver<T>(std::move(tarea), r);
    if (!esperarQue([&] { return r->listo; }, limiteMs))
        throw std::runtime_error("la tarea no terminó a tiempo");
    if (r->error)
        std::rethrow_exception(r->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*r->valor);
}
}  // namespace detalle

template <typename T> T esperar(QCoro::Task<T> tarea) {
    return detalle::esperarHasta<T>(std::move(tarea), limiteEsperaMs);
}
}  // namespace pruebas

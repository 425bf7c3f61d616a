#pragma once
// Runs the event loop until a task ends and returns its result or rethrows its failure.
// (QCoro::waitFor hangs on a task that already failed before its first suspension.)
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QThread>
#include <exception>
#include <optional>
#include <stdexcept>

namespace pruebas {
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
inline void girar(const bool& listo, int limiteMs) {
    QElapsedTimer reloj;
    reloj.start();
    while (!listo) {
        if (limiteMs > 0 && reloj.elapsed() > limiteMs)
            throw std::runtime_error("la tarea no terminó a tiempo");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!listo)
            QThread::usleep(200);
    }
}
}  // namespace detalle

template <typename T> T esperar(QCoro::Task<T> tarea, int limiteMs = 60000) {
    std::optional<T> r;
    std::exception_ptr e;
    bool listo = false;
    auto w = detalle::envolver<T>(std::move(tarea), &r, &e, &listo);
    detalle::girar(listo, limiteMs);
    if (e)
        std::rethrow_exception(e);
    return std::move(*r);
}

inline void esperar(QCoro::Task<void> tarea, int limiteMs = 60000) {
    std::exception_ptr e;
    bool listo = false;
    auto w = detalle::envolverVoid(std::move(tarea), &e, &listo);
    detalle::girar(listo, limiteMs);
    if (e)
        std::rethrow_exception(e);
}
}  // namespace pruebas

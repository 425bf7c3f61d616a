#pragma once
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A one-shot value an awaiting coroutine resumes on, on the next event-loop turn (never inside the code that
// fulfils it, which may be a widget being destroyed).
template <typename T> class Promesa {
    struct Estado {
        std::optional<T> valor;
        std::coroutine_handle<> espera;
    };
    std::shared_ptr<Estado> _e = std::make_shared<Estado>();

public:
    void cumplir(T v) {
        if (_e->valor)
            return;
        _e->valor = std::move(v);
        if (auto h = std::exchange(_e->espera, {}))
            QTimer::singleShot(0, [h] { h.resume(); });
    }
    bool cumplida() const { return _e->valor.has_value(); }
    bool await_ready() const noexcept { return _e->valor.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { _e->espera = h; }
    T await_resume() { return *_e->valor; }
};

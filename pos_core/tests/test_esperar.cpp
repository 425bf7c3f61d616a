// The tests' own wait for a task (pruebas/esperar.h) when it gives up at its ceiling.
#include "esperar.h"

#include <coroutine>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace test_esperar {

namespace {
// Holds a coroutine until the test resumes it (the awaiter may be copied on its way: it keeps a pointer).
struct Pausa {
    std::coroutine_handle<> h;
};
struct EnPausa {
    Pausa* p;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> c) const noexcept { p->h = c; }
    void await_resume() const noexcept {}
};

// Runs f below a stretch of stack filled with 0xFE, as a busy test leaves it: whatever a call that returned kept
// there now reads as that byte (a bool of 254, an optional that seems to hold a value).
__attribute__((noinline)) void bajoPilaUsada(const std::function<void()>& f) {
    volatile unsigned char usada[1 << 16];
    std::memset(const_cast<unsigned char*>(usada), 0xFE, sizeof usada);
    f();
    usada[0] = 0;  // the stretch stays this frame's until f has returned
}
}  // namespace

// A wait that gave up leaves its task running, and on a busy machine that task may still end while the test goes
// on: what it hands back must land in memory of its own, never in the frame of the wait, gone by then.
TEST(Esperar, UnaTareaQueTerminaTrasRendirseLaEsperaNoEscribeEnElla) {
    Pausa pausa;
    bool termino = false;
    auto tarde = [](Pausa* p, bool* fin) -> QCoro::Task<QString> {
        co_await EnPausa{p};
        *fin = true;
        co_return QStringLiteral("tarde");
    };
    // The task cannot end before the wait gave up: it ends only when resumed, after.
    EXPECT_THROW(pruebas::detalle::esperarHasta(tarde(&pausa, &termino), 1), std::runtime_error);
    ASSERT_TRUE(pausa.h);
    bajoPilaUsada([&] { pausa.h.resume(); });
    EXPECT_TRUE(termino);
    pruebas::asentar();
}

}  // namespace test_esperar

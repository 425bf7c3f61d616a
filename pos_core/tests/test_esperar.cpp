// The tests' own wait for a task (pruebas/esperar.h) when it gives up at its ceiling.
#include "esperar.h"

#include <QCoreApplication>
#include <QProcess>
#include <coroutine>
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
}  // namespace

// A wait that gave up leaves its task running, and on a busy machine that task may still end while the test goes
// on: what it hands back must land in memory of its own, not in the frame of the wait, long gone by then. A
// child process runs it with AddressSanitizer's check of stack use after return, which sees such a write at once.
TEST(Esperar, UnaTareaQueTerminaTrasRendirseLaEsperaNoEscribeEnElla) {
    if (qEnvironmentVariableIsSet("TARVO_HIJO_ESPERAR")) {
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
        pausa.h.resume();
        EXPECT_TRUE(termino);
        pruebas::asentar();
        return;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_HIJO_ESPERAR"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:detect_stack_use_after_return=1"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=Esperar.UnaTareaQueTerminaTrasRendirseLaEsperaNoEscribeEnElla")});
    ASSERT_TRUE(p.waitForFinished(pruebas::limiteEsperaMs));
    const QString salida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << salida.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << salida.toStdString();
}

}  // namespace test_esperar

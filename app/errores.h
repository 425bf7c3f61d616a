#pragma once
// The last line of defence: every failure becomes one Spanish sentence and an entry in the error log.
#include <QApplication>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace errores {
// The message area of the frame; messages shown from code without a screen at hand go there.
inline QPointer<QWidget> mensajero;

// How a message is shown in the message area (set by the common widgets; tests may replace it).
inline std::function<void(QWidget* area, const QString& texto, bool esError)> mostrarEnArea;

// One Spanish sentence for any failure; never throws.
QString explicarError(std::exception_ptr falla);
QString explicarError(const std::exception& falla);

// Text of a failure for the log.
QString textoDe(std::exception_ptr falla);

// The current stack, one frame a line.
QString trazaActual();

// Installs the hooks (message handler and terminate handler). Called once by the app's entry.
void prepararErrores();

// Shows the explanation in the message area when it exists.
void avisar(std::exception_ptr falla);

// Logs a failure that nothing else caught and tells the user when it came from their action.
void manejarNoCapturada(std::exception_ptr falla, bool deUnaAccion);

// Builds a part of a screen; when building throws, the failure is logged and a notice takes its place.
QWidget* construirParte(const std::function<QWidget*()>& construir, QWidget* padre = nullptr);

// The notice shown in place of a part that failed to build.
class ParteConError : public QWidget {
public:
    explicit ParteConError(QWidget* padre = nullptr);
};

// The application object: catches what an event handler throws, so no exception crosses the event loop.
class AplicacionTarvo : public QApplication {
public:
    AplicacionTarvo(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Starts a task without waiting for it; a failure is logged and explained (QCoro would drop it).
void lanzar(QCoro::Task<void> tarea, bool deUnaAccion = true);

// Runs a handler of the program's own (a slot, a timer) and catches at the edge.
void proteger(const std::function<void()>& f, bool deUnaAccion = true);
}  // namespace errores

#pragma once
// The last line of defence: every failure becomes one Spanish sentence and an entry in the error log.
#include <QApplication>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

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

namespace detalle {
// Whether f can be called with the first N values of the tuple.
template <typename F, typename Tupla, std::size_t... I>
constexpr bool tomaLosPrimeros(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tupla>...>;
}

// Calls f with as many of the signal's values as it takes, the first ones, as connect does.
template <std::size_t N, typename F, typename Tupla>
void llamarConLosPrimeros(F& f, Tupla& valores) {
    if constexpr (tomaLosPrimeros<F, Tupla>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(valores)...); }(std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's values");
        if constexpr (N > 0)
            llamarConLosPrimeros<N - 1>(f, valores);
    }
}
}  // namespace detalle

// connect for a handler of the program's own: what it throws is caught at its edge, as proteger does (logged, and
// explained to the user when the signal comes from their action), and never unwinds into Qt's signal code. The
// handler takes the first values of the signal, as many as it asks for.
template <typename Emisor, typename Senal, typename Fn>
QMetaObject::Connection conectar(const Emisor* emisor, Senal senal, const QObject* contexto, Fn fn,
                                 bool deUnaAccion = true) {
    return QObject::connect(emisor, senal, contexto,
                            [fn = std::move(fn), deUnaAccion](auto&&... valores) mutable {
                                auto tupla = std::forward_as_tuple(valores...);
                                proteger([&] { detalle::llamarConLosPrimeros<sizeof...(valores)>(fn, tupla); },
                                         deUnaAccion);
                            });
}
}  // namespace errores

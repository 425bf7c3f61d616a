/*
 * Turns exceptions into a Spanish sentence for the screen and a technical line for the log.
 * proteger, lanzar, construirParte and the application's notify each catch at their own edge and
 * hand the failure to manejarNoCapturada, which logs it and, when it came from a user's action,
 * passes it on to avisar. Nothing appears on screen until both mensajero and mostrarEnArea are
 * set. What escapes these edges and ends in std::terminate is logged by the handler that
 * prepararErrores installs.
 */
#include "errores.h"

#include "db/disco_lleno.h"
#include "db/sqlite.h"
#include "error_pos.h"
#include "plataforma/arranque_nativo.h"
#include "widgets/lector.h"

#include <QInputEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>
#include <cxxabi.h>
#include <execinfo.h>
#include <typeinfo>

namespace errores {

QString explicarError(const std::exception& falla) {
    if (auto p = dynamic_cast<const ErrorPos*>(&falla))
        return p->mensaje();
    if (auto s = dynamic_cast<const ErrorSqlite*>(&falla)) {
        // Asked before the code is looked at, so a full disk reported under another code still
        // gets the disk sentence instead of the default one.
        if (sqlite::discoLleno(*s))
            return QStringLiteral("No queda espacio en el disco del computador. Borra archivos que no uses.");
        // SQLite's primary result codes: 13 is full, 11 corrupt, 26 not a database, 5 busy, 6
        // locked.
        switch (s->codigoPrimario()) {
        case 13:
            return QStringLiteral("No queda espacio en el disco del computador. Borra archivos que no uses.");
        case 11:
        case 26:
            return QStringLiteral("El archivo con los datos de la tarvo está dañado. Cierra la tarvo y vuelve a abrirla.");
        case 5:
        case 6:
            return QStringLiteral("Otro programa está usando los datos de la tarvo. Vuelve a intentarlo.");
        default:
            return QStringLiteral(
                "El computador no dejó guardar los datos. Cierra la tarvo, vuelve a abrirla e inténtalo otra vez.");
        }
    }
    return QStringLiteral("Algo falló. Vuelve a intentarlo; si sigue, cierra la tarvo y vuelve a abrirla.");
}

// An exception_ptr can only be inspected by rethrowing it. A null one, or a thrown value that is
// not a std::exception, falls through to the general sentence.
QString explicarError(std::exception_ptr falla) {
    try {
        if (falla)
            std::rethrow_exception(falla);
    } catch (const std::exception& e) {
        return explicarError(e);
    } catch (...) {
    }
    return QStringLiteral("Algo falló. Vuelve a intentarlo; si sigue, cierra la tarvo y vuelve a abrirla.");
}

QString textoDe(std::exception_ptr falla) {
    try {
        if (falla)
            std::rethrow_exception(falla);
        return QStringLiteral("(sin error)");
    } catch (const ErrorBase& e) {
        int estado = 0;
        // The demangler returns a malloc'd buffer, or null when it fails; then the raw type name
        // is used, and free accepts the null.
        char* nombre = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado);
        QString t = QString::fromUtf8(nombre ? nombre : typeid(e).name()) + QStringLiteral(": ") + e.mensaje();
        std::free(nombre);
        if (auto s = dynamic_cast<const ErrorSqlite*>(&e))
            t += QStringLiteral(" (código %1)").arg(s->codigo());
        return t;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Falla desconocida");
    }
}

QString trazaActual() {
    void* marcos[32];
    int n = backtrace(marcos, 32);
    char** simbolos = backtrace_symbols(marcos, n);
    QStringList lineas;
    // Frame 0 is this function itself, so it is skipped: 32 captured frames give 31 lines. If the
    // symbols could not be allocated, the trace is empty.
    for (int i = 1; i < n && simbolos; ++i)
        lineas << QString::fromLocal8Bit(simbolos[i]);
    // One block holds the array and its strings, so a single free releases everything.
    std::free(simbolos);
    return lineas.join(QLatin1Char('\n'));
}

void avisar(std::exception_ptr falla) {
    // mensajero is a QPointer: it turns null when the area is destroyed, and the notice is then
    // dropped.
    if (!mensajero || !mostrarEnArea)
        return;
    // This runs while another failure is being handled, so an exception from showing the message
    // must not replace it or escape.
    try {
        mostrarEnArea(mensajero.data(), explicarError(falla), true);
    } catch (...) {
    }
}

void manejarNoCapturada(std::exception_ptr falla, bool deUnaAccion) {
    std::fprintf(stderr, "tarvo: %s\n", textoDe(falla).toLocal8Bit().constData());
    // The trace is taken here, after a catch has already unwound the stack: it shows who handled
    // the failure, not where it was thrown.
    arranque_nativo::anotarError(falla, trazaActual());
    if (deUnaAccion)
        avisar(falla);
}

// Covers only what f throws before returning; work that f leaves for later needs its own edge.
void proteger(const std::function<void()>& f, bool deUnaAccion) {
    try {
        f();
    } catch (...) {
        manejarNoCapturada(std::current_exception(), deUnaAccion);
    }
}

namespace {
// The task is taken by value so that it lives in this coroutine's frame while awaited; co_await
// rethrows its failure here.
QCoro::Task<void> vigilar(QCoro::Task<void> tarea, bool deUnaAccion) {
    try {
        co_await std::move(tarea);
    } catch (...) {
        manejarNoCapturada(std::current_exception(), deUnaAccion);
    }
}
}  // namespace

void lanzar(QCoro::Task<void> tarea, bool deUnaAccion) {
    // The wrapper's frame is kept alive by the awaited task's continuation; dropping the handle is safe
    // with QCoro's eager tasks.
    vigilar(std::move(tarea), deUnaAccion);
}

ParteConError::ParteConError(QWidget* padre) : QWidget(padre) {
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xFFFCE8E6));
    setPalette(p);
    setStyleSheet(QStringLiteral("background-color: #FCE8E6;"));
    auto* l = new QVBoxLayout(this);
    auto* t = new QLabel(QStringLiteral("Esta parte no se pudo mostrar. Cambia de sección o vuelve a abrir la tarvo."), this);
    t->setObjectName(QStringLiteral("textoParteConError"));
    t->setWordWrap(true);
    t->setAlignment(Qt::AlignCenter);
    // The parent's unqualified style sheet also reaches its children, so the label sets its own
    // transparent background.
    t->setStyleSheet(QStringLiteral("color: #B3261E; background: transparent;"));
    l->addWidget(t, 0, Qt::AlignCenter);
}

QWidget* construirParte(const std::function<QWidget*()>& construir, QWidget* padre) {
    try {
        QWidget* w = construir();
        // A widget the builder already placed under a parent keeps it; a null result is returned
        // as it is.
        if (w && padre && !w->parent())
            w->setParent(padre);
        return w;
    } catch (...) {
        // Logged without a message, because the widget returned below is already the notice.
        manejarNoCapturada(std::current_exception(), false);
        return new ParteConError(padre);
    }
}

bool AplicacionTarvo::notify(QObject* receptor, QEvent* evento) {
    try {
        // A key from the window system reaches the window first, which forwards the same event to its focus
        // widget: it is seen once, at the widget (seen twice, every typed digit would count double).
        if (evento->type() == QEvent::KeyPress && !receptor->isWindowType())
            VigiaEntrada::instancia().verTecla(*evento);
        return QApplication::notify(receptor, evento);
    } catch (...) {
        // Failures from the user's own gestures and keys are explained on screen; those of painting,
        // layout and timers are only logged.
        bool deUnaAccion = false;
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
        case QEvent::Shortcut:
            deUnaAccion = true;
            break;
        default:
            break;
        }
        manejarNoCapturada(std::current_exception(), deUnaAccion);
        // The event counts as not handled.
        return false;
    }
}

void prepararErrores() {
    static bool hecho = false;
    // Later calls leave the installed handler alone.
    if (hecho)
        return;
    hecho = true;
    std::set_terminate([] {
        auto e = std::current_exception();
        // std::terminate can also run with no exception in flight; then there is nothing to log.
        if (e)
            arranque_nativo::anotarError(e, trazaActual());
        // A terminate handler must not return.
        std::abort();
    });
}
}  // namespace errores

// A stand-in for the app library in the host's tests. It writes what reaches it to the file named by
// TARVO_PRUEBA_INFORME, one line per event, and obeys two files beside it: "<informe>.salir" closes the window.
// With TARVO_PRUEBA_MINIMIZAR=1 it minimises the window as soon as it is shown.
#include "plataforma/anfitrion.h"
#include "plataforma/complementos.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWidget>

// Keeps the entry points in the library's dynamic symbol table even when the build hides symbols
// by default; extern "C" keeps their names unmangled, so they can be looked up by plain text.
#define EXPORTA __attribute__((visibility("default")))

namespace {

// The file is opened and closed for each line, so a process that watches it can read an event as
// soon as it is noted.
void anotar(const QByteArray& linea) {
    const QString ruta = qEnvironmentVariable("TARVO_PRUEBA_INFORME");
    if (ruta.isEmpty())
        return;
    QFile f(ruta);
    if (f.open(QIODevice::Append))
        f.write(linea + '\n');
}

// Qt can hold both flags at once: a maximised window that was minimised reports "minimizada", and
// "maximizada" again when it comes back. That is why the minimised flag is tested first.
QByteArray nombreEstado(Qt::WindowStates e) {
    if (e & Qt::WindowMinimized)
        return "minimizada";
    if (e & Qt::WindowMaximized)
        return "maximizada";
    return "normal";
}

// Follows the view from its creation and finds the host's window through it: the filter starts on
// the view, and when the view gets a parent it is also put on the window above. As a child of the
// view, it ends with it.
class Observador : public QObject {
public:
    explicit Observador(QWidget* vista) : QObject(vista), _vista(vista) {
        vista->installEventFilter(this);
        auto* reloj = new QTimer(this);
        connect(reloj, &QTimer::timeout, this, [this] {
            if (QFile::exists(qEnvironmentVariable("TARVO_PRUEBA_INFORME") + QStringLiteral(".salir"))) {
                anotar("cerrando");
                // Closing may destroy the view and this object with it, so nothing that uses a
                // member may follow.
                _vista->window()->close();
            }
        });
        reloj->start(50);
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == _vista) {
            if (evento->type() == QEvent::Paint)
                _pintada = true;
            // A view without parent is its own window, hence the comparison. Once a window is
            // found it is kept, and the filter is not installed again.
            if (evento->type() == QEvent::ParentChange && _vista->window() != _vista && !_ventana) {
                _ventana = _vista->window();
                _ventana->installEventFilter(this);
            }
        } else if (objeto == _ventana) {
            if (evento->type() == QEvent::Show) {
                // The paint flag goes into the line, so the report itself tells whether the window
                // was shown before or after the first frame. The title is percent-encoded to keep
                // the line free of spaces and line breaks.
                anotar("mostrada " + nombreEstado(_ventana->windowState()) + (_pintada ? " tras-cuadro" : " sin-cuadro")
                       + " titulo=" + _ventana->windowTitle().toUtf8().toPercentEncoding());
                // Minimising waits for the event loop, as the window is still in the middle of
                // being shown here. With the window as context, the call is dropped if the window
                // goes first.
                if (qEnvironmentVariable("TARVO_PRUEBA_MINIMIZAR") == QStringLiteral("1"))
                    QTimer::singleShot(0, _ventana, [w = _ventana] { w->showMinimized(); });
            } else if (evento->type() == QEvent::WindowStateChange) {
                anotar("estado " + nombreEstado(_ventana->windowState()));
            }
        }
        // Events are watched, not consumed; true would keep them from the window.
        return false;
    }

private:
    QWidget* _vista;
    QWidget* _ventana = nullptr;
    bool _pintada = false;
};

// Notes its own name beside the kind of service it receives, so a plug-in handed to the wrong
// registrar shows up in the report, as does a null one ("no").
class RegistradorPrueba final : public plataforma::Registrador {
public:
    explicit RegistradorPrueba(QByteArray nombre) : _nombre(std::move(nombre)) {}
    void registrar(std::shared_ptr<plataforma::SelectorArchivos> s) override {
        anotar("complemento " + _nombre + " selector " + (s ? "si" : "no"));
    }
    void registrar(std::shared_ptr<plataforma::Impresion> i) override {
        anotar("complemento " + _nombre + " impresion " + (i ? "si" : "no"));
    }

private:
    QByteArray _nombre;
};

}  // namespace

extern "C" EXPORTA QApplication* tarvo_app_aplicacion(int* argc, char** argv) {
    // The caller owns the object. QApplication keeps a reference to the argument count, so the
    // caller's integer must outlive it.
    return new QApplication(*argc, argv);
}

extern "C" EXPORTA QWidget* tarvo_app_iniciar(const TarvoArranque* arranque) {
    anotar("inicio");
    // The version block's names, which the real app's folder locator builds the data folder from.
    anotar("nombres " + QCoreApplication::organizationName().toUtf8().toPercentEncoding() + ' '
           + QCoreApplication::applicationName().toUtf8().toPercentEncoding() + ' '
           + QCoreApplication::applicationVersion().toUtf8().toPercentEncoding());
    for (int i = 0; i < arranque->cantidadArgumentos; ++i)
        anotar("argumento " + QByteArray(arranque->argumentos[i]).toPercentEncoding());
    auto* vista = new QLabel(QStringLiteral("prueba"));
    new Observador(vista);
    return vista;
}

extern "C" EXPORTA plataforma::Registrador* tarvo_app_registrador(const char* nombre) {
    // The registrars are static because the host gets plain pointers that it does not own.
    static RegistradorPrueba selector("selector_archivos");
    static RegistradorPrueba impresion("impresion");
    const QByteArray n(nombre);
    if (n == "selector_archivos")
        return &selector;
    if (n == "impresion")
        return &impresion;
    return nullptr;
}

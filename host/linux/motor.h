#pragma once
// The engine as the host uses it: Qt runs the interface, and the app library, loaded from the project's data
// folder, gives the view. A controller without engine (library or entry missing) or without view is a failure.
#include "instancia.h"
#include "plataforma/anfitrion.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace anfitrion {

// The process's application object, made by the app library of the project (its own QApplication, which catches
// what an event handler throws). Null when the library or its symbol is missing. Loads the library, which then
// stays loaded until the process ends.
std::unique_ptr<QApplication> crearAplicacion(const EngineProject& proyecto, int& argc, char** argv);

class ControladorVista : public QObject {
    Q_OBJECT
public:
    // Loads the app library and runs its entry with the project's arguments; the view is `ancho` x `alto`.
    ControladorVista(int ancho, int alto, const EngineProject& proyecto);
    ~ControladorVista() override;

    bool tieneMotor() const { return _iniciar != nullptr; }
    QWidget* vista() const { return _vista; }

    // The registrar the app gives for a plug-in name; null when the app has none for it.
    plataforma::Registrador* registrador(const char* nombre) const;

    // `accion` runs once, after the next frame of the view has been drawn.
    void despuesDelSiguienteCuadro(std::function<void()> accion);
    // Draws a frame even when nothing else asks for one.
    void forzarDibujo();

private:
    void dibujar();

    FuncionIniciar _iniciar = nullptr;
    FuncionRegistrador _registrador = nullptr;
    std::vector<std::string> _argumentos;  // kept alive with the view, which may hold on to them
    std::vector<const char*> _punteros;
    QPointer<QWidget> _vista;
    std::vector<std::function<void()>> _trasCuadro;
    bool _dibujoPedido = false;
};

}  // namespace anfitrion

#pragma once
// What crosses between the host program and the app library. The host loads "data/app.so" at run time and looks
// these C symbols up; it never links the library. Both sides are built by the same compiler against the same Qt.
#include <cstdint>

class QApplication;
class QWidget;
namespace plataforma {
class Registrador;
}

extern "C" {

struct TarvoArranque {
    std::uint32_t tamano;           // sizeof(TarvoArranque) as the host knows it
    int cantidadArgumentos;
    const char* const* argumentos;  // the host's command-line arguments as UTF-8, without the program's path
};

// Creates the process's application object: the app's own QApplication, which catches what an event handler
// throws. Called once, before any window; `argc` and `argv` stay alive for the whole process. Null on failure.
QApplication* tarvo_app_aplicacion(int* argc, char** argv);

// The app's entry: creates its root view, hidden and without a parent, for the host to embed in its window.
// Null when the app cannot start. Never throws.
QWidget* tarvo_app_iniciar(const TarvoArranque* arranque);

// The registrar through which the host's plug-in of that name registers itself; null for an unknown name.
plataforma::Registrador* tarvo_app_registrador(const char* nombre);
}

namespace anfitrion {
using FuncionAplicacion = QApplication* (*)(int*, char**);
using FuncionIniciar = QWidget* (*)(const TarvoArranque*);
using FuncionRegistrador = plataforma::Registrador* (*)(const char*);
inline constexpr const char* kSimboloAplicacion = "tarvo_app_aplicacion";
inline constexpr const char* kSimboloIniciar = "tarvo_app_iniciar";
inline constexpr const char* kSimboloRegistrador = "tarvo_app_registrador";
}  // namespace anfitrion

#pragma once
// The UI engine as the Win32 host uses it. The engine is a library the host links at load time; so are the two
// native plug-ins, each with one registration entry that takes a registrar.
#include "instancia.h"

#include <functional>
#include <windows.h>

namespace motor {

struct Controlador;  // the engine's view controller, owned by whoever created it
struct Registrador;  // what a plug-in registers itself with

// Creates the view controller (and with it the engine and the app library's entry) of that size for a project.
Controlador* CrearControlador(int ancho, int alto, const anfitrion::EngineProject& proyecto);
void DestruirControlador(Controlador* controlador);
bool TieneMotor(Controlador* controlador);
HWND VentanaDeLaVista(Controlador* controlador);
// Offers a top-level window message; true when the engine consumed it, with its result in `resultado`.
bool OfrecerMensaje(Controlador* controlador, HWND ventana, UINT mensaje, WPARAM wparam, LPARAM lparam,
                    LRESULT* resultado);
void RecargarFuentesDelSistema(Controlador* controlador);
void TrasElSiguienteCuadro(Controlador* controlador, std::function<void()> accion);
void ForzarDibujo(Controlador* controlador);
Registrador* RegistradorPara(Controlador* controlador, const char* nombreComplemento);
UINT DpiDeMonitor(HMONITOR monitor);
// After a console was attached: the engine reopens its own output streams on it.
void ResincronizarSalidas();

}  // namespace motor

extern "C" {
void RegistrarSelectorArchivos(motor::Registrador* registrador);
void RegistrarImpresion(motor::Registrador* registrador);
}

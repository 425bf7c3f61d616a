/*
 * Embeds the engine's view in a top-level window and ties the controller's life to it. OnCreated
 * builds the controller at the client area's size, registers the plug-ins and only then attaches
 * the view; a false return makes Open fail. Messages go to the engine first and reach the base
 * window only if it does not consume them.
 */
#include "engine_window.h"

EngineWindow::EngineWindow(const anfitrion::EngineProject& project) : project_(project) {}

// The base destructor also calls OnTeardown, but by then the call no longer reaches this class's
// override, so the controller is released here, before the window is destroyed.
EngineWindow::~EngineWindow() { viewController_.reset(); }

bool EngineWindow::OnCreated() {
    if (!Win32Window::OnCreated())
        return false;
    const RECT frame = ClientArea();
    viewController_.reset();
    viewController_.reset(motor::CrearControlador(frame.right - frame.left, frame.bottom - frame.top, project_));
    if (!viewController_ || !motor::TieneMotor(viewController_.get())
        || !motor::VentanaDeLaVista(viewController_.get()))
        return false;
    RegisterNativePlugins(viewController_.get());
    SetContent(motor::VentanaDeLaVista(viewController_.get()));
    // The window becomes visible only when there is something to show.
    motor::TrasElSiguienteCuadro(viewController_.get(), [this] { ShowMaximized(); });
    // Asks for a frame even when nothing else would.
    motor::ForzarDibujo(viewController_.get());
    return true;
}

void EngineWindow::OnTeardown() { viewController_.reset(); }

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (viewController_) {
        LRESULT result = 0;
        if (motor::OfrecerMensaje(viewController_.get(), window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && viewController_)
        motor::RecargarFuentesDelSistema(viewController_.get());
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void RegisterNativePlugins(motor::Controlador* engine) {
    RegistrarSelectorArchivos(motor::RegistradorPara(engine, "selector_archivos"));
    RegistrarImpresion(motor::RegistradorPara(engine, "impresion"));
}

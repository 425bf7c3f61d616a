#pragma once
// The host's window with the engine's view: creates the view controller for the app library, registers the
// native plug-ins, embeds the view and shows itself maximised once the engine has drawn its first frame.
#include "instancia.h"
#include "motor_win32.h"
#include "win32_window.h"

#include <memory>

class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const anfitrion::EngineProject& project);
    ~EngineWindow() override;

protected:
    bool OnCreated() override;
    void OnTeardown() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    struct DestruirControlador {
        void operator()(motor::Controlador* c) const { motor::DestruirControlador(c); }
    };
    anfitrion::EngineProject project_;
    std::unique_ptr<motor::Controlador, DestruirControlador> viewController_;
};

// The file-selector plug-in, then the print plug-in, each with the registrar the engine gives for its name.
void RegisterNativePlugins(motor::Controlador* engine);

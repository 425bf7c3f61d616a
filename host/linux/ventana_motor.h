#pragma once
// The host's one top-level window on Linux. It opens hidden, has the engine create the app's view for its client
// area, registers the native plug-ins, embeds the view and shows itself maximised once the view has drawn its
// first frame. Sizes are Qt's logical pixels, which Qt already scales by the monitor's DPI.
#include "instancia.h"
#include "motor.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace anfitrion {

class EngineWindow : public QWidget {
    Q_OBJECT
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

    // Hidden window with that title, origin and size; false when the engine or its view could not be created.
    bool Open(const QString& titulo, QPoint origen, QSize tamano);
    void Teardown();
    void SetContent(QWidget* contenido);
    void SetQuitWhenDestroyed(bool salir) { _quitWhenDestroyed = salir; }
    bool ShowMaximized();
    QRect ClientArea() const { return rect(); }
    ControladorVista* viewController() const { return _viewController.get(); }

protected:
    virtual bool OnCreated();
    virtual void OnTeardown();
    void closeEvent(QCloseEvent* evento) override;

private:
    EngineProject _project;
    std::unique_ptr<ControladorVista> _viewController;
    QPointer<QWidget> _content;
    bool _quitWhenDestroyed = false;
};

// The file chooser, then the print service, each through the registrar the app gives for its name.
void RegisterNativePlugins(ControladorVista& controlador);

}  // namespace anfitrion

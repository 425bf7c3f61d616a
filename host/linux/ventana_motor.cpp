/*
 * Ties the life of the engine's controller to a Qt window. Opening sets the geometry first,
 * because the controller is created with the client area's size; then it registers the plug-ins,
 * embeds the view and leaves the showing to a callback after the first frame. Closing drops the
 * controller before the program is told to quit. The teardown also runs before each opening and in
 * the destructor, so it must bear being repeated.
 */
#include "ventana_motor.h"

#include "complementos_qt.h"
#include "plataforma/complementos.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace anfitrion {

EngineWindow::EngineWindow(EngineProject project) : _project(std::move(project)) {
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
}

// A virtual call from a destructor reaches this class's version, never a derived override.
EngineWindow::~EngineWindow() { OnTeardown(); }

bool EngineWindow::Open(const QString& titulo, QPoint origen, QSize tamano) {
    Teardown();
    setWindowTitle(titulo);
    setGeometry(QRect(origen, tamano));
    return OnCreated();
}

void EngineWindow::Teardown() {
    OnTeardown();
    hide();
}

void EngineWindow::SetContent(QWidget* contenido) {
    _content = contenido;
    if (!contenido)
        return;
    layout()->addWidget(contenido);
    contenido->setGeometry(ClientArea());
    contenido->setFocus();
}

bool EngineWindow::ShowMaximized() {
    showMaximized();
    return true;
}

bool EngineWindow::OnCreated() {
    const QRect cliente = ClientArea();
    _viewController.reset();
    _viewController = std::make_unique<ControladorVista>(cliente.width(), cliente.height(), _project);
    // The failed controller is kept, so viewController() can still be asked what is missing.
    if (!_viewController->tieneMotor() || !_viewController->vista())
        return false;
    RegisterNativePlugins(*_viewController);
    SetContent(_viewController->vista());
    // The callback may run when the window is already gone; the guarded pointer is null by then.
    QPointer<EngineWindow> yo(this);
    _viewController->despuesDelSiguienteCuadro([yo] {
        if (yo)
            yo->ShowMaximized();
    });
    // A hidden window gets no paint of its own, so without this the callback that shows it would
    // not run.
    _viewController->forzarDibujo();
    return true;
}

void EngineWindow::OnTeardown() {
    _viewController.reset();
    _content.clear();
}

void EngineWindow::closeEvent(QCloseEvent* evento) {
    evento->accept();
    Teardown();
    if (_quitWhenDestroyed)
        QCoreApplication::exit(0);
}

void RegisterNativePlugins(ControladorVista& controlador) {
    registrarComplementoArchivos(controlador.registrador(plataforma::kComplementoSelectorArchivos));
    registrarComplementoImpresion(controlador.registrador(plataforma::kComplementoImpresion));
}

}  // namespace anfitrion

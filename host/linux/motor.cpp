#include "motor.h"

#include "plataforma/anfitrion.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <dlfcn.h>

namespace anfitrion {
namespace {
// The library stays loaded until the process ends: Qt keeps pointers into it (meta-objects, plug-ins). Loading it
// again gives the same handle.
void* cargarBiblioteca(const EngineProject& proyecto) {
    return ::dlopen(proyecto.bibliotecaApp.c_str(), RTLD_NOW | RTLD_LOCAL);
}
}  // namespace

std::unique_ptr<QApplication> crearAplicacion(const EngineProject& proyecto, int& argc, char** argv) {
    void* biblioteca = cargarBiblioteca(proyecto);
    if (!biblioteca)
        return nullptr;
    auto crear = reinterpret_cast<FuncionAplicacion>(::dlsym(biblioteca, kSimboloAplicacion));
    return std::unique_ptr<QApplication>(crear ? crear(&argc, argv) : nullptr);
}

ControladorVista::ControladorVista(int ancho, int alto, const EngineProject& proyecto)
    : _argumentos(proyecto.argumentos) {
    void* biblioteca = cargarBiblioteca(proyecto);
    if (!biblioteca)
        return;
    auto iniciar = reinterpret_cast<FuncionIniciar>(::dlsym(biblioteca, proyecto.puntoEntrada.c_str()));
    _registrador = reinterpret_cast<FuncionRegistrador>(::dlsym(biblioteca, ::anfitrion::kSimboloRegistrador));
    if (!iniciar || !_registrador)
        return;
    _iniciar = iniciar;
    for (const auto& a : _argumentos)
        _punteros.push_back(a.c_str());
    TarvoArranque arranque{};
    arranque.tamano = sizeof(TarvoArranque);
    arranque.cantidadArgumentos = static_cast<int>(_punteros.size());
    arranque.argumentos = _punteros.data();
    _vista = _iniciar(&arranque);
    if (_vista)
        _vista->resize(ancho, alto);
}

ControladorVista::~ControladorVista() { delete _vista.data(); }

plataforma::Registrador* ControladorVista::registrador(const char* nombre) const {
    return _registrador ? _registrador(nombre) : nullptr;
}

void ControladorVista::despuesDelSiguienteCuadro(std::function<void()> accion) {
    _trasCuadro.push_back(std::move(accion));
}

void ControladorVista::forzarDibujo() {
    if (_dibujoPedido)
        return;
    _dibujoPedido = true;
    // Queued, so the view's pending layout and polish requests are handled before its first frame.
    QTimer::singleShot(0, this, [this] { dibujar(); });
}

void ControladorVista::dibujar() {
    _dibujoPedido = false;
    if (_vista) {
        // The first frame is drawn off screen while the window is still hidden, so that the window shows up
        // with something to show.
        QImage cuadro(_vista->size() * _vista->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        cuadro.setDevicePixelRatio(_vista->devicePixelRatio());
        _vista->render(&cuadro);
    }
    auto acciones = std::move(_trasCuadro);
    _trasCuadro.clear();
    for (auto& a : acciones)
        a();
}

}  // namespace anfitrion

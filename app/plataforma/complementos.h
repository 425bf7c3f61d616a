#pragma once
// The process-wide slots for the host's plug-ins. The host registers the file chooser and then the print
// service through `Registrador`s it gets by name from the app's entry (anfitrion.h); tests register their own.
#include "plataforma/impresion.h"
#include "plataforma/selector_archivos.h"
#include <memory>

namespace plataforma {

// What a plug-in's registration entry receives.
class Registrador {
public:
    virtual ~Registrador() = default;
    virtual void registrar(std::shared_ptr<SelectorArchivos> selector) = 0;
    virtual void registrar(std::shared_ptr<Impresion> impresion) = 0;
};

// The plug-in names the host asks registrars for.
inline constexpr const char* kComplementoSelectorArchivos = "selector_archivos";
inline constexpr const char* kComplementoImpresion = "impresion";

void registrarSelectorArchivos(std::shared_ptr<SelectorArchivos> selector);
void registrarImpresion(std::shared_ptr<Impresion> impresion);

// The registered plug-in; ErrorEstado when the host registered none (a dialog failure, explained by the caller).
std::shared_ptr<SelectorArchivos> selectorArchivos();
std::shared_ptr<Impresion> impresion();

// The registrar for a plug-in name, or null for a name the app does not know.
Registrador* registradorPara(const char* nombre);

}  // namespace plataforma

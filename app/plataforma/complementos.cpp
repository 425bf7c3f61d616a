/*
 * Holds one file chooser and one print service for the whole process and hands them to the rest of
 * the app. A host asks registradorPara for a registrar by name, and that registrar passes a
 * plug-in of its own kind on to the matching slot. selectorArchivos and impresion read the slots
 * later, so registration has to come before the first dialog.
 */
#include "plataforma/complementos.h"

#include "error_pos.h"

#include <QtGlobal>
#include <cstring>

namespace plataforma {
namespace {

// Built on first use, so a registration made while other globals are still starting finds a ready
// slot.
std::shared_ptr<SelectorArchivos>& ranuraSelector() {
    static std::shared_ptr<SelectorArchivos> s;
    return s;
}

std::shared_ptr<Impresion>& ranuraImpresion() {
    static std::shared_ptr<Impresion> s;
    return s;
}

// One registrar per plug-in name; a plug-in that registers something else than its own kind is ignored (and
// logged), so a mixed-up host cannot put a print service in the file chooser's slot.
class RegistradorNombrado final : public Registrador {
public:
    explicit RegistradorNombrado(bool esSelector) : _esSelector(esSelector) {}
    void registrar(std::shared_ptr<SelectorArchivos> selector) override {
        if (_esSelector)
            registrarSelectorArchivos(std::move(selector));
        else
            qWarning("El complemento de impresión intentó registrar un selector de archivos");
    }
    void registrar(std::shared_ptr<Impresion> impresion) override {
        if (!_esSelector)
            registrarImpresion(std::move(impresion));
        else
            qWarning("El complemento de archivos intentó registrar un servicio de impresión");
    }

private:
    bool _esSelector;
};

}  // namespace

void registrarSelectorArchivos(std::shared_ptr<SelectorArchivos> selector) { ranuraSelector() = std::move(selector); }

void registrarImpresion(std::shared_ptr<Impresion> impresion) { ranuraImpresion() = std::move(impresion); }

// The caller gets its own share, so a dialog in progress keeps its chooser alive even when a new
// registration replaces the slot.
std::shared_ptr<SelectorArchivos> selectorArchivos() {
    if (!ranuraSelector())
        throw ErrorEstado(QStringLiteral("No hay selector de archivos registrado"));
    return ranuraSelector();
}

std::shared_ptr<Impresion> impresion() {
    if (!ranuraImpresion())
        throw ErrorEstado(QStringLiteral("No hay servicio de impresión registrado"));
    return ranuraImpresion();
}

Registrador* registradorPara(const char* nombre) {
    // Both live until the process ends; the host borrows these pointers and must not delete them.
    static RegistradorNombrado selector(true);
    static RegistradorNombrado impresion(false);
    if (!nombre)
        return nullptr;
    if (std::strcmp(nombre, kComplementoSelectorArchivos) == 0)
        return &selector;
    if (std::strcmp(nombre, kComplementoImpresion) == 0)
        return &impresion;
    return nullptr;
}

}  // namespace plataforma

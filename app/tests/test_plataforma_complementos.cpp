// The app's side of the host plug-ins: the registrars by name, the slots, and the entry the host calls.
#include "error_pos.h"
#include "plataforma/anfitrion.h"
#include "plataforma/complementos.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace test_plataforma_complementos {

namespace {

// Registered for its identity: the tests compare the pointer and do not read its answers.
class SelectorFalso final : public plataforma::SelectorArchivos {
public:
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo) override { co_return QString("g"); }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo) override { co_return std::nullopt; }
};

class ImpresionFalsa final : public plataforma::Impresion {
public:
    QCoro::Task<void> imprimir(plataforma::FormatoPagina, QString, plataforma::ArmarPdf) override { co_return; }
};

}  // namespace

// An empty slot is reported by an exception, so callers get a reference they can use or an error,
// not a null service.
TEST(Complementos, SinRegistroElUsoFallaConErrorEstado) {
    plataforma::registrarSelectorArchivos(nullptr);
    plataforma::registrarImpresion(nullptr);
    EXPECT_THROW(plataforma::selectorArchivos(), ErrorEstado);
    EXPECT_THROW(plataforma::impresion(), ErrorEstado);
}

TEST(Complementos, CadaNombreTieneSuRegistradorYSoloAceptaSuClase) {
    // Unknown and null names both give null instead of failing.
    EXPECT_EQ(tarvo_app_registrador("otro"), nullptr);
    EXPECT_EQ(tarvo_app_registrador(nullptr), nullptr);
    plataforma::Registrador* archivos = tarvo_app_registrador(plataforma::kComplementoSelectorArchivos);
    plataforma::Registrador* impresion = tarvo_app_registrador(plataforma::kComplementoImpresion);
    ASSERT_NE(archivos, nullptr);
    ASSERT_NE(impresion, nullptr);
    // The slots are global to the process and may hold what an earlier test left; the throws below
    // prove something only if both start empty.
    plataforma::registrarSelectorArchivos(nullptr);
    plataforma::registrarImpresion(nullptr);

    auto selector = std::make_shared<SelectorFalso>();
    auto imp = std::make_shared<ImpresionFalsa>();
    // Crossed registrations are ignored: a print service never lands in the file chooser's slot.
    archivos->registrar(std::shared_ptr<plataforma::Impresion>(imp));
    // Each service is passed as a shared_ptr to its interface, not to the concrete class.
    impresion->registrar(std::shared_ptr<plataforma::SelectorArchivos>(selector));
    EXPECT_THROW(plataforma::selectorArchivos(), ErrorEstado);
    EXPECT_THROW(plataforma::impresion(), ErrorEstado);

    archivos->registrar(std::shared_ptr<plataforma::SelectorArchivos>(selector));
    impresion->registrar(std::shared_ptr<plataforma::Impresion>(imp));
    // The slot gives back the very object registered.
    EXPECT_EQ(plataforma::selectorArchivos(), selector);
    EXPECT_EQ(plataforma::impresion(), imp);
}

TEST(Entrada, DaUnaVistaOcultaSinPadreYRechazaUnArranqueIncompleto) {
    const char* args[] = {"uno"};
    // The first field is the caller's idea of the struct's size, which the entry checks before
    // using the rest.
    TarvoArranque a{sizeof(TarvoArranque), 1, args};
    // The caller owns the returned view, hence the unique_ptr.
    std::unique_ptr<QWidget> vista(tarvo_app_iniciar(&a));
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->parentWidget(), nullptr);
    EXPECT_FALSE(vista->isVisible());

    EXPECT_EQ(tarvo_app_iniciar(nullptr), nullptr);
    // One byte short, as from a host built with a smaller struct: rejected with null.
    TarvoArranque viejo{sizeof(TarvoArranque) - 1, 0, nullptr};
    EXPECT_EQ(tarvo_app_iniciar(&viejo), nullptr);
}

}  // namespace test_plataforma_complementos

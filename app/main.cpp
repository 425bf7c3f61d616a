// The app library's entry, called by the host once its window exists (plataforma/anfitrion.h).
// For now it shows a placeholder view; the start-up screen takes its place.
#include "errores.h"
#include "plataforma/anfitrion.h"
#include "plataforma/complementos.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>

#define TARVO_EXPORTA __attribute__((visibility("default")))

extern "C" TARVO_EXPORTA QApplication* tarvo_app_aplicacion(int* argc, char** argv) {
    if (!argc)
        return nullptr;
    try {
        return new errores::AplicacionTarvo(*argc, argv);
    } catch (...) {
        return nullptr;
    }
}

extern "C" TARVO_EXPORTA QWidget* tarvo_app_iniciar(const TarvoArranque* arranque) {
    // The app reads none of the host's arguments; the layout check only guards against a mismatched host.
    if (!arranque || arranque->tamano < sizeof(TarvoArranque))
        return nullptr;
    try {
        errores::prepararErrores();
        auto* raiz = new QWidget;
        raiz->setObjectName(QStringLiteral("raizTarvo"));
        auto* capa = new QVBoxLayout(raiz);
        auto* titulo = new QLabel(QStringLiteral("Tarvo POS"), raiz);
        titulo->setAlignment(Qt::AlignCenter);
        QFont f = titulo->font();
        f.setPointSizeF(f.pointSizeF() * 2.5);
        f.setBold(true);
        titulo->setFont(f);
        auto* detalle = new QLabel(QStringLiteral("Iniciando…"), raiz);
        detalle->setAlignment(Qt::AlignCenter);
        capa->addStretch();
        capa->addWidget(titulo);
        capa->addWidget(detalle);
        capa->addStretch();
        return raiz;
    } catch (const std::exception& e) {
        qWarning("No se pudo iniciar la aplicación: %s", e.what());
    } catch (...) {
        qWarning("No se pudo iniciar la aplicación");
    }
    return nullptr;
}

extern "C" TARVO_EXPORTA plataforma::Registrador* tarvo_app_registrador(const char* nombre) {
    return plataforma::registradorPara(nombre);
}

// The app library's entry, called by the host once its window exists (plataforma/anfitrion.h): the error hooks,
// then the start-up screen as the root view.
#include "errores.h"
#include "plataforma/anfitrion.h"
#include "plataforma/complementos.h"

#include "pantallas/arranque/inicio.h"
#include "tema.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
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
    if (!arranque || arranque->tamano < sizeof(TarvoArranque) || !qApp)
        return nullptr;
    try {
        errores::prepararErrores();
        // The minimal frame every screen lives in, also before the state exists: theme, Chilean Spanish and
        // Qt's own labels in Spanish.
        tema::instalar(*qApp);
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Chile));
        auto* traductor = new QTranslator(qApp);
        if (traductor->load(QLocale(QLocale::Spanish, QLocale::Chile), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(traductor);
        else
            delete traductor;
        auto* raiz = new Inicio;
        raiz->setObjectName(QStringLiteral("raizTarvo"));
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

// The host program on Linux: one copy per executable and user, the window, the engine with the app library
// from the folder "data" beside the executable, and the event loop until the window is closed.
#include "guardia.h"
#include "instancia.h"
#include "plataforma_linux.h"
#include "ventana_motor.h"
#include "version_bloque.h"

#include <QApplication>
#include <QFile>
#include <memory>

int main(int argc, char** argv) {
    using namespace anfitrion;

    // Converted before Qt takes its own options out of argv: the app gets the command line as it was given.
    const std::vector<std::string> argumentos = CommandLineArgumentsUtf8(argc, argv);

    GuardiaInstancia guardia;
    if (guardia.ActivateRunningInstance())
        return 0;

    const QString carpeta = carpetaPrograma();
    if (carpeta.isEmpty())
        return 1;
    EngineProject proyecto = ProyectoEn(QFile::encodeName(carpeta).toStdString());
    proyecto.argumentos = argumentos;

    // The version block's names: the app's folder locator names the per-user data folder after them.
    QCoreApplication::setOrganizationName(QStringLiteral(TARVO_EMPRESA));
    QCoreApplication::setApplicationName(QStringLiteral(TARVO_PRODUCTO));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION_TEXTO));
    // Without a window system to show the window on, Qt would abort with a message: end quietly with 1.
    if (!hayPantalla(argc, argv))
        return 1;
    // The app library makes the application object, so it must load before any window: without it, exit 1.
    const std::unique_ptr<QApplication> aplicacion = crearAplicacion(proyecto, argc, argv);
    if (!aplicacion)
        return 1;
    // Closing the main window ends the program, even while one of the app's dialogs is open.
    QApplication::setQuitOnLastWindowClosed(false);

    auto ventana = std::make_unique<EngineWindow>(std::move(proyecto));
    if (!ventana->Open(QString::fromUtf8(kTituloVentana), QPoint(kOrigenX, kOrigenY), QSize(kAncho, kAlto)))
        return 1;
    ventana->SetQuitWhenDestroyed(true);
    guardia.atender(ventana.get());
    const int codigo = QApplication::exec();
    ventana.reset();
    return codigo;
}

#pragma once
// Shared pieces of the application shell's tests: a temporary home with its data and Documents folders, and a
// window holding a started Inicio.
#include "apoyo_widgets.h"
#include "estado.h"
#include "pantallas/arranque/inicio.h"
#include "plataforma/arranque_nativo.h"
#include "widgets/comunes.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

namespace prueba_shell {
struct Carpeta {
    QTemporaryDir dir;
    QByteArray homeAnterior = qgetenv("HOME");
    QString idAnterior = arranque_nativo::archivoIdMaquina();
    Carpeta() {
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/.config").toUtf8());
        arranque_nativo::fijarCarpetaDatos(dir.filePath("datos"));
        QFile id(dir.filePath("machine-id"));
        id.open(QIODevice::WriteOnly);
        id.write("0123456789abcdef0123456789abcdef\n");
        id.close();
        arranque_nativo::archivoIdMaquina() = id.fileName();
        Movimiento::forzarReducido(true);
        prueba_widgets::prepararTema();
    }
    ~Carpeta() {
        arranque_nativo::fijarCarpetaDatos(QString());
        arranque_nativo::archivoIdMaquina() = idAnterior;
        qputenv("HOME", homeAnterior);
    }
    QString base() const { return dir.filePath("datos/tarvo.db"); }
    QString respaldos() const { return dir.filePath("Documents/Respaldos de la tarvo"); }
};

inline QCoro::Task<std::optional<Actualizacion>> sinActualizacion() { co_return std::nullopt; }

// A window of a given size holding a started Inicio.
struct Ventana {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    Inicio* inicio;
    explicit Ventana(QSize tamano = {1366, 768}, FabricaEstado fabrica = {}) {
        auto* l = new QVBoxLayout(w.get());
        l->setContentsMargins(0, 0, 0, 0);
        inicio = new Inicio(std::move(fabrica), {}, [] { return sinActualizacion(); });
        l->addWidget(inicio);
        w->resize(tamano);
        w->show();
    }
    EstadoApp& estado() { return *inicio->estado(); }
    bool esperarEstado() {
        return prueba_widgets::esperarQue([this] { return inicio->estado() != nullptr; });
    }
    template <typename T> T* esperar(const QString& nombre = QString()) {
        T* r = nullptr;
        prueba_widgets::esperarQue([&] {
            for (T* t : w->findChildren<T*>(nombre))
                if (t->isVisible()) {
                    r = t;
                    return true;
                }
            return false;
        });
        return r;
    }
};
}  // namespace prueba_shell

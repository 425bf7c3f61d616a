#pragma once
// The system's file dialogs as the app reaches them: only through what the host registered (complementos.h), so
// that tests can put their own in its place.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace plataforma {

// One entry of a dialog's type list: a label and the extensions it allows, without dots ("pdf").
struct TipoArchivo {
    QString etiqueta;
    QStringList extensiones;
};

struct PeticionArchivo {
    QList<TipoArchivo> tipos;
    QString nombreSugerido;  // save dialog only
    QString textoConfirmar;  // caption of the confirm button ("Guardar", "Abrir", ...)
};

class SelectorArchivos {
public:
    virtual ~SelectorArchivos() = default;
    // The chosen full path, or none when the person cancelled. The dialog itself adds the first type's extension
    // to a name typed without it, so that its overwrite question is about the file that will really be written.
    virtual QCoro::Task<std::optional<QString>> guardar(PeticionArchivo peticion) = 0;
    virtual QCoro::Task<std::optional<QString>> abrir(PeticionArchivo peticion) = 0;
};

}  // namespace plataforma

#pragma once
// Saving documents the user keeps, opening them with their program, and storing product photos.
#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include <stdexcept>

namespace archivos_nativo {
// The chosen file could not be written (open in another program, no permission, folder gone).
class ErrorArchivo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QCoro::Task<std::optional<QString>> guardarPdf(QByteArray bytes, QString nombreSugerido);
QCoro::Task<std::optional<QString>> guardarYAbrirPdf(QByteArray bytes, QString nombreSugerido);
QCoro::Task<std::optional<QString>> guardarExcel(QByteArray bytes, QString nombreSugerido);
// Copies a picked image into the photo folder of the data folder; returns the new path.
QCoro::Task<QString> guardarFoto(QString nombreElegido, QByteArray bytes, QString carpetaDatos);
bool fotoDisponible(const QString& ruta);

// Opens a saved file with its associated program (replaceable; by default the desktop's opener).
std::function<QCoro::Task<void>(QString)>& abrirArchivo();
QCoro::Task<void> abrirConSistema(QString ruta);

// The path with its extension: unchanged when it already ends in it (any case), else with it appended;
// when `sinPisar`, the first free "name (n).ext" for n = 2, 3...
QString conExtension(const QString& ruta, const QString& extension, bool sinPisar);
}  // namespace archivos_nativo

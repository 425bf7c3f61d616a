#pragma once
#include <QString>
#include <exception>

namespace arranque_nativo {
// The per-user data folder (created when missing). Tests point it elsewhere with carpetaDatosFija.
QString carpetaDatos();
// Replaces the data folder (tests, and the app entry when the host names it).
void fijarCarpetaDatos(const QString& carpeta);

// Appends one entry to "errores.txt" in the data folder; never fails and never throws.
void anotarError(const QString& falla, const QString& traza);
void anotarError(std::exception_ptr falla, const QString& traza);
}  // namespace arranque_nativo

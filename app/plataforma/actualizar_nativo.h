#pragma once
// Checking the update site and installing a signed update.
#include "actualizacion.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace actualizar_nativo {
// Base address of the update site (a build setting; tests point it at a local server). Empty: no checks.
QString& sitio();
// Only an https site is used; plain http only on this same computer (a loopback address).
bool sitioPermitido(const QString& sitio);
// The public key that must have signed the version file (the built-in one; tests use their own).
QByteArray& clavePublica();
// The unpacking program: bsdtar where present (same arguments as the system tar of Windows), else tar.
QString& programaTar();
// Ends the process after the installer has started (tests replace it).
std::function<void(int)>& terminarProceso();
// Starts the installer detached (tests replace it to record the call).
std::function<bool(const QString& programa, const QStringList& argumentos)>& iniciarDesacoplado();

// Largest body accepted: the version file and the package.
constexpr qint64 kMaxVersionJson = 64 * 1024;
constexpr qint64 kMaxPaquete = 512LL * 1024 * 1024;

// A newer, correctly signed version, or none; never fails.
QCoro::Task<std::optional<Actualizacion>> buscarActualizacion();

// Downloads, verifies, unpacks and starts the installer, runs `cerrar` and ends the process with code 0.
// Throws ErrorActualizacion with a sentence for the user.
QCoro::Task<void> instalarActualizacion(Actualizacion a, std::function<void()> cerrar,
                                        std::function<void(double)> progreso);
}  // namespace actualizar_nativo

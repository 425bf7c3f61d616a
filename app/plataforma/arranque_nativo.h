#pragma once
#include <QString>
#include <exception>

namespace arranque_nativo {
// The per-user data folder (created when missing). Tests point it elsewhere with fijarCarpetaDatos.
QString carpetaDatos();
// Replaces the data folder (tests, and the app entry when the host names it).
void fijarCarpetaDatos(const QString& carpeta);

// Appends one entry to "errores.txt" in the data folder; never fails and never throws.
void anotarError(const QString& falla, const QString& traza);
void anotarError(std::exception_ptr falla, const QString& traza);
}  // namespace arranque_nativo

#include <QCoroTask>

namespace arranque_nativo {
// The identifier of this computer: the machine id of the system, or the host name + "|windows" when it
// cannot be read. Reading it is bounded in time.
QCoro::Task<QString> idMaquina();
// The code for this computer shown in the forgotten-PIN number: 8 decimal digits derived from the identifier
// alone, so that a recovery code stays bound to this computer.
QString codigoMaquina(const QString& identificador);
// Where the machine identifier is read from (tests point it elsewhere).
QString& archivoIdMaquina();
}  // namespace arranque_nativo

#include <memory>

class EstadoApp;
class RespaldosDisco;

namespace arranque_nativo {
// Opens the application state: the data folder, the database (opened, set up and migrated), the
// demonstration people when there are none, the code of this computer and the backup store. A failure after
// the database opened closes it again and is rethrown unchanged.
QCoro::Task<std::unique_ptr<EstadoApp>> crearEstado();
// The backup store of this computer (the same one for the whole process while its folders stay the same):
// "tarvo.db" of the data folder, copies in "Respaldos de la tarvo" of the Documents folder. None when there is
// no Documents folder, so the till still starts.
QCoro::Task<std::shared_ptr<RespaldosDisco>> respaldosDeEsteEquipo();
std::shared_ptr<RespaldosDisco> respaldosAhora();
}  // namespace arranque_nativo

#pragma once
// Copies of the database file made by the engine itself, on a worker thread with its own connection.
#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>

// A file-system failure, with the operating system's error code when known.
class ErrorArchivo : public std::exception {
public:
    ErrorArchivo(QString mensaje, int codigoSistema = 0, bool alEscribir = false)
        : _mensaje(std::move(mensaje)), _codigo(codigoSistema), _alEscribir(alEscribir),
          _utf8(_mensaje.toStdString()) {}
    const QString& mensaje() const { return _mensaje; }
    int codigoSistema() const { return _codigo; }
    // The failure was in writing (this computer's disk), not in reading what was chosen.
    bool alEscribir() const { return _alEscribir; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _mensaje;
    int _codigo;
    bool _alEscribir;
    std::string _utf8;
};

namespace respaldo_nativo {
// The operating system's code for a full disk, as the messages are worded for it.
constexpr int kDiscoLleno = 112;

// VACUUM INTO a temporary file beside the destination, drop the cloud session, check it and put it in place.
void copiarBase(const QString& origen, const QString& destino);
// Runs copiarBase on a new worker thread that shares nothing but the two paths.
QCoro::Task<void> copiarAparte(QString origen, QString destino);
// One Spanish sentence for a backup failure.
QString explicar(std::exception_ptr falla);
// "PRAGMA quick_check(1)" must say ok.
void exigirSana(const QString& ruta);

// The sentence for a chosen file that is not a sound database of the till.
QString textoCopiaDanada();

// Copies a file byte for byte and forces it to the disk. A failure to read the origin and a failure to write
// the destination are told apart (ErrorArchivo::alEscribir); a full disk has the code kDiscoLleno. An origin
// that is not a plain file (after following links: a named pipe, a device) is refused with
// ErrorRespaldo(textoCopiaDanada()) before anything waits on it or is written.
void copiarArchivo(const QString& origen, const QString& destino);
// copiarArchivo for a database file chosen by the person: its SQLite header must describe a file of exactly its
// size (page size x page count), else ErrorRespaldo(textoCopiaDanada()) before a byte is written. An empty file
// passes: it is an empty database, refused later as no copy of the till.
void copiarBaseElegida(const QString& origen, const QString& destino);
// Puts a file in place of another in one step: at every instant the destination is either the old file or
// the new one. A full disk has the code kDiscoLleno.
void reemplazar(const QString& de, const QString& a);
// Forces a file or a folder's entries (after renames) to the disk; failures are ignored.
void sincronizar(const QString& ruta);

// Before the live file is opened at start-up: a restore that was cut short (the computer went off) is finished
// when the person had confirmed it and its files were ready, and undone otherwise (RespaldosDisco::recuperar).
void terminarRecuperacion(const QString& rutaBase);

// Test hooks: fail the rename step with a full disk; write copies of chosen files to this path instead (a
// device that is always full, say); called at every step of a restore and of a copy with the step's name.
inline bool simularDiscoLleno = false;
inline QString escrituraDePrueba;
inline std::function<void(const char* paso)> pasoDePrueba;
inline void paso(const char* nombre) {
    if (pasoDePrueba)
        pasoDePrueba(nombre);
}
}  // namespace respaldo_nativo

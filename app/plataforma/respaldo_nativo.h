#pragma once
// Copies of the database file made by the engine itself, on a worker thread with its own connection.
#include <QCoroTask>
#include <QString>
#include <exception>

// A file-system failure, with the operating system's error code when known.
class ErrorArchivo : public std::exception {
public:
    ErrorArchivo(QString mensaje, int codigoSistema = 0)
        : _mensaje(std::move(mensaje)), _codigo(codigoSistema), _utf8(_mensaje.toStdString()) {}
    const QString& mensaje() const { return _mensaje; }
    int codigoSistema() const { return _codigo; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _mensaje;
    int _codigo;
    std::string _utf8;
};

namespace respaldo_nativo {
// The operating system's code for a full disk, as the messages are worded for it.
constexpr int kDiscoLleno = 112;

// VACUUM INTO a temporary file beside the destination, drop the cloud session, check it and put it in place.
void copiarBase(const QString& origen, const QString& destino);
// Runs copiarBase on a new worker thread that shares nothing but the two paths.
QCoro::Task<void> _copiarAparte(QString origen, QString destino);
// One Spanish sentence for a backup failure.
QString _explicar(std::exception_ptr falla);
// "PRAGMA quick_check(1)" must say ok.
void _exigirSana(const QString& ruta);

// Test hook: fail the rename step with a full disk.
inline bool simularDiscoLleno = false;
}  // namespace respaldo_nativo

#pragma once
// Database files of the till read or copied apart from the open till: a backup being written, a copy chosen to
// restore, the live file read before a restore replaces it. Each call works on a plain connection of its own
// (usable on a worker thread) that runs nothing of the till's opening on the file.
#include "db/sqlite.h"

#include <QString>
#include <map>
#include <optional>

class BaseLocal;

namespace archivo_base {
// A plain connection to a file, created when missing.
ConexionPtr abrir(const QString& ruta);
// The schema version the file says it has.
qint64 version(const ConexionPtr& con);
// "PRAGMA quick_check(1)" says ok.
bool sano(const ConexionPtr& con);

// What a person recognises a copy by: its confirmed sales and the time of its last sale (none without sales).
struct ResumenVentas {
    qint64 confirmadas = 0;
    std::optional<qint64> ultimaMs;
};
ResumenVentas resumenVentas(BaseLocal& base);

// This computer's settings that survive a restore, by key: every one of ajustes::delEquipo, none for a key the
// file lacks or that could not be read. And its highest folio (the stored last folio or the highest sale's):
// zero without a file, none when the file cannot be read. Read with a connection that changes nothing (the
// live file may be the damaged one that could not open); its WAL is merged into it when it can be.
struct DelEquipo {
    std::map<QString, std::optional<QString>> ajustes;
    std::optional<qint64> ultimoFolio;
};
DelEquipo leerDelEquipo(const QString& ruta);

// A compact copy of a file, written whole at destino (which must not exist); waits up to ten seconds for a
// writer of the origin.
void compactarEn(const QString& origen, const QString& destino);
// Removes the cloud session from a copy, its bytes overwritten rather than left in free pages.
void quitarSesion(const ConexionPtr& con);
}  // namespace archivo_base

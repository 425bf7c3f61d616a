#pragma once
#include <QString>
#include <sqlite3.h>

namespace abrir_nativo {
// ":memory:" opens a private in-memory database; any other text opens (creating it when missing) the file.
sqlite3* abrirSqlite(const QString& ruta);
}  // namespace abrir_nativo

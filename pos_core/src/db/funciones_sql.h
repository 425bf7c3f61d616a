#pragma once
// SQL functions of our own, registered on every connection that BaseLocal opens.
#include <sqlite3.h>

namespace funciones_sql {
// normalizar(text): dinero::normalizarTexto, so SQL compares names exactly like every search column.
// Deterministic; NULL gives NULL.
void registrar(sqlite3* db);
}  // namespace funciones_sql

#pragma once
// Whether a file's schema is the till's own.
#include "db/sqlite.h"

namespace esquema {
// Whether the schema of an open file is exactly the one this program builds for that version (1..5): the
// same tables, columns, constraints and indexes, and nothing else (no trigger or view of anybody else's).
bool esPropio(const ConexionPtr& con, int version);
}  // namespace esquema

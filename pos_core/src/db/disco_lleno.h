#pragma once
// A full disk, in every form SQLite reports it.
#include "db/sqlite.h"

namespace sqlite {
// The code to report for a failure: an I/O error whose system error is a full disk or an exhausted quota
// (ENOSPC, EDQUOT) becomes SQLITE_FULL, so that it reads as what it is.
int codigoReal(sqlite3* db, int codigo);

// A full database, or a write-ahead journal whose shared-memory file cannot grow (no room on the disk).
inline bool discoLleno(const ErrorSqlite& e) {
    return e.codigoPrimario() == SQLITE_FULL || e.codigo() == SQLITE_IOERR_SHMSIZE;
}
}  // namespace sqlite

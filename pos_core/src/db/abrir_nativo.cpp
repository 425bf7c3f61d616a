#include "db/abrir_nativo.h"

#include "db/disco_lleno.h"
#include "db/sqlite.h"

namespace abrir_nativo {
sqlite3* abrirSqlite(const QString& ruta) {
    sqlite3* db = nullptr;
    const QByteArray r = ruta.toUtf8();
    int rc = sqlite3_open_v2(r.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        int ext = db ? sqlite3_extended_errcode(db) : rc;
        QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int codigo = sqlite::codigoReal(db, ext);
        sqlite3_close_v2(db);
        throw ErrorSqlite(codigo, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    // Every file opened may come from elsewhere (a copy on a pendrive): its schema must not be able to run
    // functions of the program or be rewritten through ordinary statements.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}
}  // namespace abrir_nativo

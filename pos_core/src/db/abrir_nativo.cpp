#include "db/abrir_nativo.h"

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
        sqlite3_close_v2(db);
        throw ErrorSqlite(ext, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}
}  // namespace abrir_nativo

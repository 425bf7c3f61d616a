/*
 * Lets SQL statements call dinero::normalizarTexto, passing the text from SQLite's UTF-8 to a
 * QString and back.
 */
#include "db/funciones_sql.h"

#include "db/sqlite.h"
#include "dinero.h"

#include <QString>

namespace {
void normalizar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its length, since fetching may convert the value and change its
    // byte count.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray r =
        dinero::normalizarTexto(QString::fromUtf8(p, sqlite3_value_bytes(argv[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with r on return.
    sqlite3_result_text(ctx, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}
}  // namespace

namespace funciones_sql {
void registrar(sqlite3* db) {
    sqlite::comprobar(db, sqlite3_create_function_v2(db, "normalizar", 1,
                                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                     nullptr, normalizar, nullptr, nullptr, nullptr));
}
}  // namespace funciones_sql

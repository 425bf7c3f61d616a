#pragma once
// Pieces shared by the data generator and the benchmarks.
#include <QString>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace banco {

// Raw sqlite3 calls of the generator and of the floors: any error stops the run.
inline void revisar(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Sizes of the generated till at scale 1: the realistic large shop.
struct Tamano {
    int productos;
    int ventas;
    int clientes;
    explicit Tamano(double escala)
        : productos(std::max(1000, int(100000 * escala))), ventas(std::max(1000, int(200000 * escala))),
          clientes(std::max(100, int(5000 * escala))) {}
};

// Product i's code and barcode, so the benchmarks can look products up without reading the generator's state.
inline QString skuDe(int i) { return QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0')); }
inline QString barrasDe(int i) { return QStringLiteral("78%1").arg(100000000LL + i * 7LL, 11, 10, QLatin1Char('0')); }

}  // namespace banco

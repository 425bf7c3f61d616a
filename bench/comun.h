#pragma once
// Pieces shared by the data generator and the benchmarks.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Whether product i is active (one in fifty is not): a scan finds only active products.
inline bool activoDe(int i) { return i % 50 != 49; }

// Product i's code and barcode, so the benchmarks can look products up without reading the generator's state.
inline QString skuDe(int i) { return QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0')); }
inline QString barrasDe(int i) { return QStringLiteral("78%1").arg(100000000LL + i * 7LL, 11, 10, QLatin1Char('0')); }

// The command line of a benchmark: `--datos <generated.sqlite>` is taken out and the file copied into a fresh
// temporary folder, so the rows may write to the copy and the generated file is never changed; every other
// argument is left for Google Benchmark.
struct Datos {
    QString copia;
    std::unique_ptr<QTemporaryDir> carpeta;
    std::vector<char*> resto;
};

// 0 when `d` is ready; otherwise the exit code, after saying why on stderr.
inline int prepararDatos(int argc, char** argv, const char* programa, Datos& d) {
    QString original;
    d.resto = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--datos" && i + 1 < argc)
            original = QString::fromLocal8Bit(argv[++i]);
        else
            d.resto.push_back(argv[i]);
    }
    if (original.isEmpty() || !QFile::exists(original)) {
        std::fprintf(stderr, "uso: %s --datos <archivo.sqlite generado> [opciones de Google Benchmark]\n", programa);
        return 2;
    }
    d.carpeta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/%1-XXXXXX").arg(QString::fromUtf8(programa)));
    d.copia = d.carpeta->filePath(QStringLiteral("tarvo.sqlite"));
    if (!d.carpeta->isValid() || !QFile::copy(original, d.copia)) {
        std::fprintf(stderr, "no se pudo copiar %s\n", qPrintable(original));
        return 1;
    }
    return 0;
}

}  // namespace banco

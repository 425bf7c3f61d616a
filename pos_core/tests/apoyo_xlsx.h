#pragma once
// Workbook fixtures made by Debian's python3-openpyxl (or by hand, zipped by Python), and an independent
// read-back of the workbooks we write.
#include "esperar.h"
#include "imprimir.h"
#include "rutas.h"
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>


namespace pruebas {

inline QString guionLibros() { return pruebas::fuentes() + QStringLiteral("/pos_core/tests/libros_prueba.py"); }

inline QByteArray correrPython(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{guionLibros()} + args);
    if (!p.waitForFinished(pruebas::limiteEsperaMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("python falló: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

// The bytes of fixture `tipo` (see libros_prueba.py).
inline QByteArray libroDePrueba(const QString& tipo) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("libro.xlsx"));
    correrPython({QStringLiteral("hacer"), tipo, ruta});
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("sin fixture");
    return f.readAll();
}

// {"hojas": [{"nombre", "anchos": {"A": w}, "celdas": {"A1": {"s"|"i"|"f"|"b"|"d": v}}, "estilo": {...}}]}
inline nlohmann::json leerConOpenpyxl(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("libro.xlsx"));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("no se pudo escribir");
    f.close();
    return nlohmann::json::parse(correrPython({QStringLiteral("leer"), ruta}).toStdString());
}

}  // namespace pruebas

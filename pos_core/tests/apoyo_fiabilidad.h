#pragma once
// Helpers of the reliability tests: a full dump of a database (every table, every row, in a fixed order) and
// SQLite's own checks, so "nothing changed" and "nothing is damaged" are asserted on the file itself.
#include "db/sqlite.h"
#include "rutas.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace fiabilidad {

// Every table with its rows in rowid order, each value with its storage type.
inline QString volcado(const ConexionPtr& db) {
    QStringList tablas;
    {
        Sentencia s(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
        while (s.paso())
            tablas << s.texto(0);
    }
    QString r;
    {
        Sentencia s(db, "SELECT sql FROM sqlite_schema ORDER BY name");
        while (s.paso())
            r += s.texto(0) + QLatin1Char('\n');
    }
    for (const QString& t : tablas) {
        r += QStringLiteral("== ") + t + QLatin1Char('\n');
        // Table names come from the database's own schema; quoted as identifiers.
        QString nombre = t;
        nombre.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        Sentencia s(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(nombre));
        while (s.paso()) {
            for (int c = 0; c < s.columnas(); ++c)
                r += QString::number(s.tipo(c)) + QLatin1Char(':') + (s.esNulo(c) ? QStringLiteral("∅") : s.texto(c)) +
                     QLatin1Char('|');
            r += QLatin1Char('\n');
        }
    }
    return r;
}

// PRAGMA integrity_check's answer ("ok" when sound).
inline QString integridad(const ConexionPtr& db) {
    Sentencia s(db, "PRAGMA integrity_check");
    QStringList r;
    while (s.paso())
        r << s.texto(0);
    return r.join(QLatin1Char('\n'));
}

// Number of rows PRAGMA foreign_key_check reports.
inline int clavesRotas(const ConexionPtr& db) {
    Sentencia s(db, "PRAGMA foreign_key_check");
    int n = 0;
    while (s.paso())
        ++n;
    return n;
}

// Prints a figure of the reliability tests and keeps it in <build>/fiabilidad/<nombre>.txt, where the test
// script collects the figures after the run.
inline void anotarCifra(const QString& nombre, const QString& texto) {
    std::printf("[fiabilidad] %s\n", texto.toUtf8().constData());
    QDir().mkpath(pruebas::binarios() + QStringLiteral("/fiabilidad"));
    QFile f(pruebas::binarios() + QStringLiteral("/fiabilidad/") + nombre + QStringLiteral(".txt"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(texto.toUtf8() + '\n');
}

}  // namespace fiabilidad

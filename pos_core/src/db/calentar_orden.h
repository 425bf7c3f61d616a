#pragma once
// The idle warm-up of the inventory's lowest-price order: its first use otherwise reads every page of the order's
// index from the operating system while the person waits for the list.
#include "db/sqlite.h"

#include <QString>
#include <QtGlobal>

// Where a warm-up goes on: the price reached and how many entries of that price were read, so the next stretch
// starts right after them; then the same through the index that counts the products on sale (by category), which
// the list in that order reads for its length.
struct PasoCalentar {
    qint64 precio = -1;
    qint64 iguales = 0;
    bool enVenta = false;
    QString categoria;
    bool fin = false;
};

// Reads the next `filas` entries of the lowest-price order index, then of the products on sale, into the
// connection's page cache and advances `paso`; `fin` once both are read through, or when the file lacks them.
// Reads only: no list's order changes.
void calentarOrdenPrecio(const ConexionPtr& db, PasoCalentar& paso, int filas);

#pragma once
// The idle warm-up of the inventory's lowest-price order: its first use otherwise reads every page of the order's
// index from the operating system while the person waits for the list.
#include "db/sqlite.h"

#include <QtGlobal>

// Where a warm-up goes on: the price reached and how many entries of that price were read, so the next stretch
// starts right after them.
struct PasoCalentar {
    qint64 precio = -1;
    qint64 iguales = 0;
    bool fin = false;
};

// Reads the next `filas` entries of the lowest-price order index into the connection's page cache and advances
// `paso`; `fin` once the index is read through, or when the file has no such index. Reads only: no list's order
// changes.
void calentarOrdenPrecio(const ConexionPtr& db, PasoCalentar& paso, int filas);

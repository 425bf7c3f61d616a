#pragma once
// The idle warm-up of the inventory's first reads: their first use otherwise reads every page of an index from the
// operating system while the person waits for the list.
#include "db/sqlite.h"

#include <QString>
#include <QtGlobal>

// Where a warm-up goes on: the index being read (etapa) and the key reached in it, with how many entries of that
// key were read, so the next stretch starts right after them. The indexes, in turn: the one that counts the
// products on sale (by category), which a list reads for its length; the name order, the inventory's own when it
// first opens; the lowest-price order.
struct PasoCalentar {
    int etapa = 0;
    qint64 iguales = 0;
    QString categoria;
    QString nombre;
    qint64 precio = -1;
    bool fin = false;
};

// Reads the next `filas` entries of the index being read into the connection's page cache and advances `paso`;
// an index the file lacks (made by an older build) is passed over; `fin` once all are read through.
// Reads only: no list's order changes.
void calentarOrdenes(const ConexionPtr& db, PasoCalentar& paso, int filas);

#pragma once
// Copies a large commit's pages into the database file on a worker thread. SQLite's own automatic checkpoint
// runs inside the commit that grows the WAL past a thousand pages, on the committing thread: after a large import
// that commit also wrote every page a second time and waited for the disk twice before the screen could answer.
// A commit that alone wrote a thousand pages or more now ends once its pages are durable in the WAL, and a
// connection of the worker's own copies them. Smaller commits (a sale) keep SQLite's way: one of them copies the
// WAL inline, so the WAL is emptied and written again from its start; copied while sales keep appending, it
// could never start over and would only grow.
#include <QString>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

class PuntoDeControl {
public:
    static constexpr int kPaginas = 1000;  // SQLite's automatic threshold, kept

    // Takes over the automatic checkpoint of `db`, the connection of the file at `ruta`.
    PuntoDeControl(sqlite3* db, QString ruta);
    ~PuntoDeControl();  // waits for a checkpoint in progress; the connection may be closed afterwards
    PuntoDeControl(const PuntoDeControl&) = delete;
    PuntoDeControl& operator=(const PuntoDeControl&) = delete;

    // Returns once no checkpoint runs (before a caller's own checkpoint, which would otherwise find it busy).
    void esperar();
    int completados() const;  // checkpoints the worker finished, for tests

private:
    static int alCrecerWal(void* yo, sqlite3* db, const char* base, int paginas);
    void trabajar();

    sqlite3* _db;
    QByteArray _ruta;
    mutable std::mutex _m;
    std::condition_variable _libre;
    std::thread _hilo;
    bool _enCurso = false;
    // After the worker could not open or checkpoint the file, the commit checkpoints itself, as SQLite would.
    bool _enLinea = false;
    int _completados = 0;
    int _paginasAntes = 0;  // the WAL's length after the previous commit (interface thread only)
};

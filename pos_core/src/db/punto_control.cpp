#include "db/punto_control.h"

#include <QDebug>

PuntoDeControl::PuntoDeControl(sqlite3* db, QString ruta) : _db(db), _ruta(ruta.toUtf8()) {
    sqlite3_wal_hook(_db, &PuntoDeControl::alCrecerWal, this);
}

PuntoDeControl::~PuntoDeControl() {
    esperar();
    sqlite3_wal_hook(_db, nullptr, nullptr);
}

void PuntoDeControl::esperar() {
    std::unique_lock bloqueo(_m);
    _libre.wait(bloqueo, [this] { return !_enCurso; });
    if (_hilo.joinable())
        _hilo.join();
}

int PuntoDeControl::completados() const {
    std::lock_guard bloqueo(_m);
    return _completados;
}

int PuntoDeControl::alCrecerWal(void* yo, sqlite3* db, const char* base, int paginas) {
    auto* p = static_cast<PuntoDeControl*>(yo);
    // A shorter WAL than after the previous commit was started over: all its pages are this commit's.
    const int deEsta = paginas >= p->_paginasAntes ? paginas - p->_paginasAntes : paginas;
    p->_paginasAntes = paginas;
    if (paginas < kPaginas)
        return SQLITE_OK;
    std::unique_lock bloqueo(p->_m);
    if (!p->_enLinea && deEsta >= kPaginas) {
        if (p->_enCurso)
            return SQLITE_OK;  // the next commit past the threshold starts another
        if (p->_hilo.joinable())
            p->_hilo.join();  // finished: it cleared _enCurso as its last step under the lock
        try {
            p->_hilo = std::thread([p] { p->trabajar(); });
            p->_enCurso = true;
            return SQLITE_OK;
        } catch (const std::system_error&) {
            // no thread to be had: copied here, as below
        }
    }
    // As SQLite does; while the worker copies, this finds the checkpoint lock taken and returns at once.
    bloqueo.unlock();
    sqlite3_wal_checkpoint_v2(db, base, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void PuntoDeControl::trabajar() {
    sqlite3* otra = nullptr;
    int rc = sqlite3_open_v2(_ruta.constData(), &otra, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(otra, 5000);
        // The copied pages reach the disk before the WAL can be reused.
        rc = sqlite3_exec(otra, "PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_wal_checkpoint_v2(otra, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // Busy: another checkpoint (a restore's own) holds the file's checkpoint lock; the next commit tries again.
    const bool bien = rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY;
    if (!bien)
        qWarning().noquote() << "El punto de control aparte falló:" << (otra ? sqlite3_errmsg(otra) : sqlite3_errstr(rc))
                             << "- se hará al confirmar.";
    sqlite3_close_v2(otra);
    std::lock_guard bloqueo(_m);
    _enCurso = false;
    if (bien)
        ++_completados;
    else
        _enLinea = true;
    _libre.notify_all();
}

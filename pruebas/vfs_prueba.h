#pragma once
// A storage layer for tests, over SQLite's default one (the files are real). While installed it is the default
// for every connection opened, and it can:
// - make the n-th write or sync (counted over every file, from the moment it is armed) fail with a chosen code,
//   as a full disk or a failing disk would, in the middle of COMMIT or of a journal write included;
// - refuse to grow the shared-memory file of a write-ahead journal (SQLITE_IOERR_SHMSIZE: no room on the disk);
// - cut the power: every write not yet synced is taken back (the disk's cache is lost), and from then on every
//   read, write and sync fails until the test restores it, as on a computer that went off.
// One instance at a time (the installed one is kept in a static).
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace vfs_prueba {

class Vfs {
public:
    Vfs() {
        _base = sqlite3_vfs_find(nullptr);
        _vfs = *_base;
        _vfs.szOsFile = static_cast<int>(sizeof(Archivo)) + _base->szOsFile;
        _vfs.zName = "prueba";
        _vfs.pAppData = this;
        _vfs.xOpen = &Vfs::abrir;
        _vfs.xDelete = &Vfs::borrar;
        actual() = this;
        sqlite3_vfs_register(&_vfs, 1);
    }
    ~Vfs() {
        sqlite3_vfs_register(_base, 1);
        sqlite3_vfs_unregister(&_vfs);
        actual() = nullptr;
    }
    Vfs(const Vfs&) = delete;
    Vfs& operator=(const Vfs&) = delete;

    // The n-th write or sync from now (1 = the next) fails with `codigo`, the system's error (errno) set to
    // `sistema` as the operating system would leave it; 0 turns it off. With `apagon`, that write or sync is
    // instead where the power goes.
    void fallarEn(int n, int codigo, bool apagon = false, int sistema = EIO) {
        std::lock_guard<std::mutex> l(_m);
        _contados = 0;
        _fallarEn = n;
        _codigo = codigo;
        _apagon = apagon;
        _sistema = sistema;
        _fallo = false;
    }
    bool fallo() const { return _fallo; }
    // The shared-memory file cannot grow (a full disk at start-up).
    void shmLleno(bool si) { _shmLleno = si; }
    // The power goes now.
    void cortarLuz() {
        std::lock_guard<std::mutex> l(_m);
        _cortar();
    }
    bool sinLuz() const { return _sinLuz; }
    // The power is back: the files hold what was synced before the cut.
    void restablecer() {
        std::lock_guard<std::mutex> l(_m);
        _sinLuz = false;
        _fallarEn = 0;
        _fallo = false;
        _pendientes.clear();
    }

private:
    // An undo record: the bytes a write (or a truncation) replaced, and the size the file had before it.
    struct Deshacer {
        sqlite3_int64 desde;
        std::string antes;
        sqlite3_int64 tamano;
    };
    struct Archivo {
        sqlite3_file base;
        sqlite3_file* real;
        std::string* ruta;
    };

    static Vfs*& actual() {
        static Vfs* v = nullptr;
        return v;
    }
    static Vfs& yo(sqlite3_vfs* v) { return *static_cast<Vfs*>(v->pAppData); }
    static Archivo& de(sqlite3_file* f) { return *reinterpret_cast<Archivo*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return de(f).real; }

    // Called under the lock: takes back every unsynced write, newest first, on the files themselves.
    void _cortar() {
        for (auto& [ruta, registros] : _pendientes) {
            const int fd = ::open(ruta.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            for (auto it = registros.rbegin(); it != registros.rend(); ++it) {
                if (!it->antes.empty())
                    (void)::pwrite(fd, it->antes.data(), it->antes.size(), static_cast<off_t>(it->desde));
                (void)::ftruncate(fd, static_cast<off_t>(it->tamano));
            }
            ::close(fd);
        }
        _pendientes.clear();
        _sinLuz = true;
    }

    // Counts a write or sync; returns the code it must fail with, or SQLITE_OK.
    int _contar(int codigoApagon) {
        std::lock_guard<std::mutex> l(_m);
        if (_sinLuz)
            return codigoApagon;
        if (_fallarEn <= 0)
            return SQLITE_OK;
        if (++_contados != _fallarEn)
            return SQLITE_OK;
        _fallarEn = 0;
        _fallo = true;
        if (_apagon) {
            _cortar();
            errno = EIO;
            return codigoApagon;
        }
        errno = _sistema;
        return _codigo;
    }

    void _anotar(sqlite3_file* f, sqlite3_int64 desde, sqlite3_int64 hasta) {
        const std::string& ruta = *de(f).ruta;
        if (ruta.empty())
            return;
        sqlite3_int64 tamano = 0;
        if (real(f)->pMethods->xFileSize(real(f), &tamano) != SQLITE_OK)
            return;
        Deshacer d{desde, {}, tamano};
        if (desde < tamano) {
            d.antes.resize(static_cast<size_t>(std::min(hasta, tamano) - desde));
            real(f)->pMethods->xRead(real(f), d.antes.data(), static_cast<int>(d.antes.size()), desde);
        }
        std::lock_guard<std::mutex> l(_m);
        _pendientes[ruta].push_back(std::move(d));
    }

    static int abrir(sqlite3_vfs* v, const char* nombre, sqlite3_file* f, int banderas, int* salida) {
        Vfs& y = yo(v);
        Archivo& a = de(f);
        a.real = reinterpret_cast<sqlite3_file*>(&a + 1);
        a.ruta = nullptr;
        f->pMethods = nullptr;
        const int rc = y._base->xOpen(y._base, nombre, a.real, banderas, salida);
        if (rc != SQLITE_OK || !a.real->pMethods)
            return rc;
        a.ruta = new std::string(nombre ? nombre : "");
        f->pMethods = &metodos();
        return SQLITE_OK;
    }
    static int borrar(sqlite3_vfs* v, const char* nombre, int sincronizarCarpeta) {
        Vfs& y = yo(v);
        if (y._sinLuz)
            return SQLITE_IOERR_DELETE;
        {
            std::lock_guard<std::mutex> l(y._m);
            y._pendientes.erase(nombre);
        }
        return y._base->xDelete(y._base, nombre, sincronizarCarpeta);
    }

    static int cerrar(sqlite3_file* f) {
        const int rc = real(f)->pMethods->xClose(real(f));
        delete de(f).ruta;
        de(f).ruta = nullptr;
        return rc;
    }
    static int leer(sqlite3_file* f, void* p, int n, sqlite3_int64 desde) {
        if (actual()->_sinLuz)
            return SQLITE_IOERR_READ;
        return real(f)->pMethods->xRead(real(f), p, n, desde);
    }
    static int escribir(sqlite3_file* f, const void* p, int n, sqlite3_int64 desde) {
        Vfs& y = *actual();
        if (const int rc = y._contar(SQLITE_IOERR_WRITE); rc != SQLITE_OK)
            return rc;
        y._anotar(f, desde, desde + n);
        return real(f)->pMethods->xWrite(real(f), p, n, desde);
    }
    static int truncar(sqlite3_file* f, sqlite3_int64 tamano) {
        Vfs& y = *actual();
        if (y._sinLuz)
            return SQLITE_IOERR_TRUNCATE;
        y._anotar(f, tamano, INT64_MAX);
        return real(f)->pMethods->xTruncate(real(f), tamano);
    }
    static int sincronizar(sqlite3_file* f, int banderas) {
        Vfs& y = *actual();
        if (const int rc = y._contar(SQLITE_IOERR_FSYNC); rc != SQLITE_OK)
            return rc;
        const int rc = real(f)->pMethods->xSync(real(f), banderas);
        if (rc == SQLITE_OK) {
            std::lock_guard<std::mutex> l(y._m);
            y._pendientes.erase(*de(f).ruta);
        }
        return rc;
    }
    static int tamano(sqlite3_file* f, sqlite3_int64* t) {
        if (actual()->_sinLuz)
            return SQLITE_IOERR_FSTAT;
        return real(f)->pMethods->xFileSize(real(f), t);
    }
    static int bloquear(sqlite3_file* f, int n) { return real(f)->pMethods->xLock(real(f), n); }
    static int desbloquear(sqlite3_file* f, int n) { return real(f)->pMethods->xUnlock(real(f), n); }
    static int reservado(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
    static int control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int sector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int caracteristicas(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int shmMapa(sqlite3_file* f, int region, int tam, int extender, void volatile** p) {
        Vfs& y = *actual();
        if (y._shmLleno)
            return SQLITE_IOERR_SHMSIZE;
        if (y._sinLuz)
            return SQLITE_IOERR_SHMMAP;
        return real(f)->pMethods->xShmMap(real(f), region, tam, extender, p);
    }
    static int shmBloqueo(sqlite3_file* f, int desde, int n, int banderas) {
        return real(f)->pMethods->xShmLock(real(f), desde, n, banderas);
    }
    static void shmBarrera(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmSoltar(sqlite3_file* f, int borrarArchivo) { return real(f)->pMethods->xShmUnmap(real(f), borrarArchivo); }
    static int traer(sqlite3_file* f, sqlite3_int64 desde, int n, void** p) {
        *p = nullptr;  // no memory mapping: every read goes through xRead, where a cut can be seen
        (void)f;
        (void)desde;
        (void)n;
        return SQLITE_OK;
    }
    static int devolver(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    static const sqlite3_io_methods& metodos() {
        static const sqlite3_io_methods m = {3,           &cerrar,     &leer,       &escribir,  &truncar,
                                             &sincronizar, &tamano,     &bloquear,   &desbloquear, &reservado,
                                             &control,     &sector,     &caracteristicas, &shmMapa, &shmBloqueo,
                                             &shmBarrera,  &shmSoltar,  &traer,      &devolver};
        return m;
    }

    sqlite3_vfs* _base;
    sqlite3_vfs _vfs;
    std::mutex _m;
    int _contados = 0;
    int _fallarEn = 0;
    int _codigo = SQLITE_IOERR;
    int _sistema = EIO;
    bool _apagon = false;
    bool _fallo = false;
    std::atomic<bool> _shmLleno{false};
    std::atomic<bool> _sinLuz{false};
    std::map<std::string, std::vector<Deshacer>> _pendientes;
};

}  // namespace vfs_prueba

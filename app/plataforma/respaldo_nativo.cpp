/*
 * Copies database files so that a finished copy appears under its final name in one step.
 * copiarBase writes and checks a temporary file, then renames it over the destination;
 * copiarAparte runs that on a worker thread. copiarArchivo and copiarBaseElegida instead copy byte
 * by byte from files picked by a person, after checking what kind of file they are. Failures
 * travel as ErrorArchivo, ErrorSqlite or ErrorRespaldo, and explicar turns them into the sentence
 * shown on screen.
 */
#include "plataforma/respaldo_nativo.h"

#include "db/archivo_base.h"
#include "db/disco_lleno.h"
#include "db/sqlite.h"
#include "error_pos.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace respaldo_nativo {
namespace {
// Works on a connection already open, so copiarBase can check its temporary without opening it a
// second time.
void exigirSana(const ConexionPtr& con) {
    if (!archivo_base::sano(con))
        throw ErrorRespaldo(QStringLiteral("El archivo de datos está dañado."));
}

// Folds a full disk and an exhausted quota into kDiscoLleno, the one value that explicar and
// RespaldosDisco::revisar compare with.
int codigoDe(int sistema) {
    return (sistema == ENOSPC
#ifdef EDQUOT
            || sistema == EDQUOT
#endif
            )
               ? kDiscoLleno
               : sistema;
}

// With simularDiscoLleno set, it fails before touching either file, so the retries and cleanup of
// copiarBase run as for a real failure.
void renombrar(const QString& de, const QString& a) {
    if (simularDiscoLleno)
        throw ErrorArchivo(QStringLiteral("disco lleno"), kDiscoLleno);
    reemplazar(de, a);
}
}  // namespace

// The rename replaces an existing destination, so no earlier delete is needed that could leave a
// moment with no file. It does not copy across volumes, which is why temporaries are made beside
// their destination.
void reemplazar(const QString& de, const QString& a) {
    std::error_code e;
    std::filesystem::rename(std::filesystem::path(de.toStdU16String()), std::filesystem::path(a.toStdU16String()), e);
    if (e)
        throw ErrorArchivo(QStringLiteral("No se pudo poner %1 en lugar de %2").arg(de, a), codigoDe(e.value()), true);
}

// Best effort: a path that cannot be opened is skipped without an error. Callers also pass
// folders, since on Unix a rename survives a power cut only once its folder has been flushed too.
void sincronizar(const QString& ruta) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(ruta);
#endif
}

QString textoCopiaDanada() {
    return QStringLiteral("Ese archivo está dañado o no es una copia de la tarvo. Elige otro.");
}

namespace {
// Opens a file for reading only when it is a plain file. A named pipe would block the open until some writer
// came, and a device (a link to /dev/zero) never ends: both are refused without waiting. The type is asked
// first, so that nothing but a plain file is ever opened, and asked again of what was opened, so that a file
// swapped meanwhile is caught too.
std::unique_ptr<QFile> abrirComun(const QString& ruta) {
    std::error_code e;
    // Follows links, so a link is judged by the file it points to.
    const auto estado = std::filesystem::status(std::filesystem::path(ruta.toStdU16String()), e);
    if (e)
        throw ErrorArchivo(QStringLiteral("No se pudo leer %1").arg(ruta));
    if (!std::filesystem::is_regular_file(estado))
        throw ErrorRespaldo(textoCopiaDanada());
    auto f = std::make_unique<QFile>(ruta);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ErrorArchivo(QStringLiteral("No se pudo leer %1").arg(ruta));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ErrorRespaldo(textoCopiaDanada());
    }
    // O_NONBLOCK was only needed for the open itself and is cleared before reading. Once QFile has
    // opened the descriptor it owns it and closes it; until then each failure path here has to
    // close it.
    const int banderas = ::fcntl(fd, F_GETFL);
    if (banderas < 0 || ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK) != 0 ||
        !f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ErrorArchivo(QStringLiteral("No se pudo leer %1").arg(ruta));
    }
#else
    if (!f->open(QIODevice::ReadOnly))
        throw ErrorArchivo(QStringLiteral("No se pudo leer %1").arg(ruta));
#endif
    return f;
}

// Most significant byte first: the bytes 0x10 0x00 give 0x1000, that is 4096. The cast to quint8
// keeps a byte of 0x80 or more from being sign-extended over the higher bits.
quint32 granEndian(const QByteArray& b, int desde, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<quint8>(b[desde + i]);
    return v;
}

// Reads the 100-byte header of an SQLite file and checks that it describes a file of this size. A huge or
// endless file is so refused before it is copied onto this computer's disk.
void exigirCabeceraSqlite(QFile& f) {
    // An empty file passes without a header, and copiarDe then produces an empty destination.
    const qint64 tamano = f.size();
    if (tamano == 0)
        return;
    const QByteArray cabecera = f.read(100);
    if (cabecera.size() != 100 || !cabecera.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        throw ErrorRespaldo(textoCopiaDanada());
    // Two bytes cannot hold 65536, so the SQLite format stores that page size as 1.
    quint32 pagina = granEndian(cabecera, 16, 2);
    if (pagina == 1)
        pagina = 65536;
    const quint32 cambios = granEndian(cabecera, 24, 4);
    const quint32 paginas = granEndian(cabecera, 28, 4);
    const quint32 validaPara = granEndian(cabecera, 92, 4);
    // The page count in the header is kept by every SQLite since 2010; the program never wrote a file without it.
    const bool paginaValida = pagina >= 512 && pagina <= 65536 && (pagina & (pagina - 1)) == 0;
    // The page count counts only when the change counter matches the number stored with it. A page
    // size of 4096 with 25 pages, for example, demands a file of exactly 102400 bytes.
    if (!paginaValida || paginas == 0 || cambios != validaPara ||
        static_cast<qint64>(pagina) * static_cast<qint64>(paginas) != tamano)
        throw ErrorRespaldo(textoCopiaDanada());
    // copiarDe reads from the current position, so without this the copy would lose its first 100
    // bytes.
    if (!f.seek(0))
        throw ErrorArchivo(QStringLiteral("No se pudo leer %1").arg(f.fileName()));
}

// A failure midway leaves a partial destination, which the caller has to remove.
void copiarDe(QFile& de, const QString& destino) {
    QFile a(escrituraDePrueba.isEmpty() ? destino : escrituraDePrueba);
    if (!a.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw ErrorArchivo(QStringLiteral("No se pudo crear %1").arg(destino),
                           a.error() == QFileDevice::ResourceError ? kDiscoLleno : 0, true);
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = de.read(bloque.data(), bloque.size());
        if (n < 0)
            throw ErrorArchivo(QStringLiteral("No se pudo leer %1").arg(de.fileName()));
        if (n == 0)
            break;
        // Cleared so that a failed write does not report an error number left by an earlier call.
        errno = 0;
        if (a.write(bloque.constData(), n) != n)
            throw ErrorArchivo(QStringLiteral("No se pudo escribir %1").arg(destino),
                               (a.error() == QFileDevice::ResourceError || errno == ENOSPC) ? kDiscoLleno : errno, true);
    }
#ifdef Q_OS_UNIX
    // The bytes must be on disk before the caller renames or relies on the copy.
    if (::fsync(a.handle()) != 0)
        throw ErrorArchivo(QStringLiteral("No se pudo escribir %1").arg(destino), codigoDe(errno), true);
#else
    a.flush();
#endif
}
}  // namespace

// Makes no header check, so it also serves for "-wal" files, which do not start like a database.
void copiarArchivo(const QString& origen, const QString& destino) {
    auto de = abrirComun(origen);
    copiarDe(*de, destino);
}

// The header is checked and the bytes are copied through the same open file, and a refusal comes
// before the destination is created.
void copiarBaseElegida(const QString& origen, const QString& destino) {
    auto de = abrirComun(origen);
    exigirCabeceraSqlite(*de);
    copiarDe(*de, destino);
}

void exigirSana(const QString& ruta) {
    auto con = archivo_base::abrir(ruta);
    exigirSana(con);
}

void copiarBase(const QString& origen, const QString& destino) {
    if (!QDir().mkpath(QFileInfo(destino).absolutePath()))
        throw ErrorArchivo(QStringLiteral("No se pudo crear la carpeta"));
    const QString temporal = destino + QStringLiteral(".tmp");
    // Clears what an interrupted copy may have left under this name.
    QFile::remove(temporal);
    try {
        paso("copia: antes de escribir");
        archivo_base::compactarEn(origen, temporal);
        {
            // The session is removed before the check, so the check covers the file as it will be
            // published. The inner scope lets go of the connection before the sync and the rename.
            auto con = archivo_base::abrir(temporal);
            archivo_base::quitarSesion(con);
            exigirSana(con);
        }
        sincronizar(temporal);
        paso("copia: temporal escrita");
        // Another program may hold the destination for a moment. Five attempts are made, with
        // waits of 300, 600, 900 and 1200 ms between them, 3 seconds in all; the sleep blocks its
        // thread, so this belongs on a worker.
        for (int intento = 1;; ++intento) {
            try {
                renombrar(temporal, destino);
                break;
            } catch (const ErrorArchivo&) {
                if (intento >= 5)
                    throw;
                QThread::msleep(intento * 300);
            }
        }
        sincronizar(QFileInfo(destino).absolutePath());
        paso("copia: en su lugar");
    } catch (...) {
        // Until the rename, an earlier copy at the destination is still whole, so only the
        // temporary has to go.
        QFile::remove(temporal);
        throw;
    }
}

// Both paths are taken by value and copied again into the worker, so the caller's strings need not
// outlive the wait.
QCoro::Task<void> copiarAparte(QString origen, QString destino) {
    // The worker hands its failure back as a value: QFuture only carries QException subclasses.
    auto futuro = QtConcurrent::run([origen, destino]() -> std::exception_ptr {
        try {
            copiarBase(origen, destino);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    std::exception_ptr falla = co_await futuro;
    if (falla)
        std::rethrow_exception(falla);
}

// Needs a non-null exception. An ErrorRespaldo already carries text for the person and passes
// unchanged; the rest get a fixed one. The texts are complete sentences because
// RespaldosDisco::recuperar appends another.
QString explicar(std::exception_ptr falla) {
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorRespaldo& e) {
        return e.mensaje();
    } catch (const ErrorSqlite& e) {
        if (sqlite::discoLleno(e))
            return QStringLiteral("No queda espacio en el disco.");
        if (e.codigoPrimario() == 11 || e.codigoPrimario() == 26)
            return QStringLiteral("El archivo de datos está dañado.");
        return QStringLiteral("No se pudo escribir en esa carpeta.");
    } catch (const ErrorArchivo& e) {
        if (e.codigoSistema() == kDiscoLleno)
            return QStringLiteral("No queda espacio en el disco.");
        return QStringLiteral("No se pudo escribir en esa carpeta.");
    } catch (...) {
        return QStringLiteral("No se pudo hacer la copia.");
    }
}
}  // namespace respaldo_nativo

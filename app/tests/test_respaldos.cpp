#include "apoyo_reloj_app.h"
#include "apoyo_shell.h"
#include "db/abrir_nativo.h"
#include "db/base_local.h"
#include "error_pos.h"
#include "esperar.h"
#include "plataforma/respaldo.h"
#include "plataforma/respaldo_nativo.h"
#include "pos.h"

#include "plataforma/arranque_nativo.h"
#include "estado.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace test_respaldos {

namespace {
// A till with one product sale-free; enough for a copy to be made.
void conUnProducto(Pos& pos) {
    pos.base().transaccion([&] {
        pos.base().db()->ejecutar(
            "INSERT INTO productos (id, sku, nombre, unidad, precio, creado_ms, actualizado_ms) "
            "VALUES ('p1', 'P00001', 'Leche', 'unidad', 990, 1, 1)");
    });
}

QByteArray bytesDe(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no existe)");
}

// The names of the products of a till file, in order.
QStringList productosDe(const QString& ruta) {
    auto pos = Pos::abrir(ruta);
    QStringList r;
    Sentencia s(pos->base().db(), "SELECT nombre FROM productos ORDER BY nombre");
    while (s.paso())
        r << s.texto(0);
    return r;
}

// A till file with one product of that name, everything merged into the main file.
void tiendaCon(const QString& ruta, const char* producto) {
    auto pos = Pos::abrir(ruta);
    pos->base().db()->ejecutar(QStringLiteral("INSERT INTO productos (id, sku, nombre, unidad, precio, creado_ms, "
                                              "actualizado_ms) VALUES ('p1', 'P00001', '%1', 'unidad', 990, 1, 1)")
                                   .arg(QString::fromUtf8(producto)));
    pos->base().db()->vaciarWal();
}

void tocar(const QString& ruta, const QDateTime& fecha) {
    QFile f(ruta);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(fecha, QFileDevice::FileModificationTime);
}
}  // namespace

class RespaldosDiscoPrueba : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString viva() { return dir.filePath("datos/tarvo.db"); }
    QString carpeta() { return dir.filePath("Documentos/Respaldos de la tarvo"); }
    std::unique_ptr<Pos> abrirViva() {
        QDir().mkpath(dir.filePath("datos"));
        return Pos::abrir(viva());
    }
};

TEST_F(RespaldosDiscoPrueba, UnaCopiaPorTarvoYDiaSinSesionYCatorceGuardadas) {
    RelojFijoApp reloj(1741356000000);  // 2025-03-07 11:00 in Santiago
    auto pos = abrirViva();
    RespaldosDisco r(viva(), carpeta());
    // An empty till makes no copy and reports nothing.
    pruebas::esperar(r.automatica(*pos));
    EXPECT_TRUE(r.copias().empty());
    EXPECT_FALSE(r.ultimoError());

    conUnProducto(*pos);
    pos->base().guardarConfig("tarvo_id", QString("ab12cdef-0000-4000-8000-000000000000"));
    pos->base().guardarConfig("supabase_sesion", QString("secreto"));
    // Older copies: 14 of this till, 2 of another till.
    for (int d = 1; d <= 14; ++d) {
        QString n = QStringLiteral("%1/tarvo_2025-02-%2_ab12.db").arg(carpeta()).arg(d, 2, 10, QChar('0'));
        QDir().mkpath(carpeta());
        tocar(n, QDateTime(QDate(2025, 2, d), QTime(12, 0)));
    }
    for (int d = 1; d <= 2; ++d)
        tocar(QStringLiteral("%1/tarvo_2025-01-%2_ffff.db").arg(carpeta()).arg(d, 2, 10, QChar('0')),
              QDateTime(QDate(2025, 1, d), QTime(12, 0)));
    tocar(carpeta() + "/otra cosa.db", QDateTime(QDate(2025, 1, 3), QTime(12, 0)));

    pruebas::esperar(r.automatica(*pos));
    pruebas::esperar(r.automatica(*pos));  // the same day: replaces
    const QString hoy = carpeta() + "/tarvo_2025-03-07_ab12.db";
    ASSERT_TRUE(QFile::exists(hoy));
    EXPECT_FALSE(r.ultimoError());
    auto copias = r.copias();
    int propias = 0, otras = 0;
    for (auto& c : copias)
        (c.path.endsWith("_ab12.db") ? propias : otras)++;
    EXPECT_EQ(propias, 14);
    EXPECT_EQ(otras, 2);
    EXPECT_FALSE(QFile::exists(carpeta() + "/tarvo_2025-02-01_ab12.db")) << "la más vieja se borra";
    EXPECT_EQ(copias.front().path, QFileInfo(hoy).absoluteFilePath());
    EXPECT_NO_THROW(respaldo_nativo::exigirSana(hoy));
    auto copia = BaseLocal::abrir(hoy);
    EXPECT_FALSE(copia->leerConfig("supabase_sesion").has_value());
}

// The state's store is replaced when the data folder changes, maybe while its copy runs in a worker: the copy
// and a request waiting for it end without touching the store that is gone (AddressSanitizer watches).
TEST_F(RespaldosDiscoPrueba, LaCopiaEnCursoTerminaSinTocarElAlmacenQueYaNoEsta) {
    RelojFijoApp reloj(1741356000000);
    auto pos = abrirViva();
    conUnProducto(*pos);
    pos->base().guardarConfig("tarvo_id", QString("ab12cdef-0000-4000-8000-000000000000"));
    auto r = std::make_unique<RespaldosDisco>(viva(), carpeta());
    auto copia = r->automatica(*pos);
    auto espera = r->automatica(*pos);  // arrives while the first runs: waits for it
    r.reset();
    pruebas::esperar(std::move(copia));
    pruebas::esperar(std::move(espera));
    EXPECT_TRUE(QFile::exists(carpeta() + "/" + RespaldosDisco::nombreCopia(HoraChile::hoy(), pos->base().tarvoId())));
}

TEST_F(RespaldosDiscoPrueba, RevisarRechazaLoQueNoEsUnaCopia) {
    auto pos = abrirViva();
    RespaldosDisco r(viva(), carpeta());
    struct {
        std::function<QString()> hacer;
        const char* mensaje;
    } casos[] = {
        {[&] {
             QFile f(dir.filePath("texto.db"));
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(1000, 'x'));
             return f.fileName();
         },
         "Ese archivo está dañado o no es una copia de la tarvo. Elige otro."},
        {[&] {
             auto c = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(dir.filePath("vacia.db")));
             c->ejecutar("CREATE TABLE x (a)");
             return dir.filePath("vacia.db");
         },
         "Ese archivo no es una copia de la tarvo."},
        {[&] {
             { auto b = BaseLocal::abrir(dir.filePath("v6.db")); b->db()->ejecutar("PRAGMA user_version = 6"); }
             return dir.filePath("v6.db");
         },
         "Esa copia es de una versión más nueva. Primero actualiza la tarvo."},
    };
    for (auto& c : casos) {
        try {
            pruebas::esperar(r.revisar(c.hacer()));
            ADD_FAILURE() << c.mensaje;
        } catch (const ErrorRespaldo& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje);
        }
    }
}

TEST_F(RespaldosDiscoPrueba, RecuperarGuardaElFolioMasAltoYLosAjustesDeEsteEquipo) {
    // The copy: an older state of some till, with one product and folio 3.
    const QString rutaCopia = dir.filePath("copia.db");
    {
        auto c = Pos::abrir(rutaCopia);
        conUnProducto(*c);
        c->base().guardarConfig("ultimo_folio", QString("3"));
        c->base().guardarConfig("nombre_tienda", QString("Ferretería Copia"));
        c->base().guardarConfig("supabase_url", QString("https://viejo.example"));
        c->base().guardarConfig("tarvo_id", QString("00000000-0000-4000-8000-000000000000"));
    }
    {
        auto pos = abrirViva();
        pos->base().guardarConfig("ultimo_folio", QString("41"));
        pos->base().guardarConfig("supabase_url", QString("https://este.example"));
        pos->cerrar();
    }
    RespaldosDisco r(viva(), carpeta());
    auto revisada = pruebas::esperar(r.revisar(rutaCopia));
    EXPECT_EQ(revisada.nombreTienda, "Ferretería Copia");
    EXPECT_EQ(revisada.productos, 1);
    pruebas::esperar(r.recuperar(revisada));
    EXPECT_FALSE(r.folioDesconocido);

    auto nueva = Pos::abrir(viva());
    EXPECT_EQ(nueva->base().leerConfig("nombre_tienda"), QString("Ferretería Copia"));
    EXPECT_EQ(nueva->base().leerConfig("supabase_url"), QString("https://este.example"));
    EXPECT_EQ(nueva->base().leerConfig("ultimo_folio"), QString("41"));
    EXPECT_FALSE(nueva->base().leerConfig("supabase_sesion").has_value());
    Sentencia s(nueva->base().db(), "SELECT count(*) FROM sync_outbox WHERE tipo = 'producto'");
    s.paso();
    EXPECT_EQ(s.entero(0), 1);
    EXPECT_NE(nueva->base().tarvoId(), "00000000-0000-4000-8000-000000000000");
    QStringList apartados = QDir(dir.filePath("datos")).entryList({"tarvo_antes_de_recuperar_*.db"});
    EXPECT_EQ(apartados.size(), 1);
}

TEST_F(RespaldosDiscoPrueba, RecuperarDesdeUnArchivoDanadoLeeSuFolioSiPuede) {
    const QString rutaCopia = dir.filePath("copia.db");
    {
        auto c = Pos::abrir(rutaCopia);
        conUnProducto(*c);
    }
    // The live file cannot be opened at all: its folio is unknown and the screen must say so.
    QDir().mkpath(dir.filePath("datos"));
    QFile f(viva());
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(1000, 't'));
    f.close();
    RespaldosDisco r(viva(), carpeta());
    auto revisada = pruebas::esperar(r.revisar(rutaCopia));
    pruebas::esperar(r.recuperar(revisada));
    EXPECT_TRUE(r.folioDesconocido);
    EXPECT_NO_THROW(Pos::abrir(viva()));
}

TEST_F(RespaldosDiscoPrueba, UnaCopiaAjenaNoSeRecuperaYLaTarvoQuedaIntacta) {
    {
        auto pos = abrirViva();
        conUnProducto(*pos);
    }
    const QStringList vivos = {viva(), viva() + "-wal"};
    QList<QByteArray> antes;
    for (const QString& v : vivos)
        antes << bytesDe(v);
    RespaldosDisco r(viva(), carpeta());
    const QString noEsCopia = "Ese archivo no es una copia de la tarvo.";
    struct Caso {
        const char* que;
        const char* sql;
        QString mensaje;
    } casos[] = {
        {"un disparador que borra pagos y envíos",
         "CREATE TRIGGER t AFTER INSERT ON ventas BEGIN UPDATE pagos SET monto = 0; DELETE FROM sync_outbox; END",
         noEsCopia},
        {"un disparador que impide vender",
         "CREATE TRIGGER t BEFORE INSERT ON ventas BEGIN SELECT RAISE(ABORT, 'no'); END", noEsCopia},
        {"sin la tabla de pagos", "DROP TABLE pagos", noEsCopia},
        {"la cola de envíos cambiada por una vista",
         "DROP TABLE sync_outbox; CREATE VIEW sync_outbox AS SELECT 1 AS seq", noEsCopia},
        {"una vista de más", "CREATE VIEW v AS SELECT * FROM productos", noEsCopia},
        {"un índice de más", "CREATE INDEX i ON pagos (monto)", noEsCopia},
        {"una columna de más", "ALTER TABLE productos ADD COLUMN x TEXT", noEsCopia},
        {"una versión que no es la de su esquema", "PRAGMA user_version = 3", noEsCopia},
        {"versión 0", "PRAGMA user_version = 0", noEsCopia},
        {"de una versión más nueva", "PRAGMA user_version = 6",
         "Esa copia es de una versión más nueva. Primero actualiza la tarvo."},
    };
    for (const Caso& c : casos) {
        const QString ruta = dir.filePath(QString("ajena_%1.db").arg(&c - casos));
        tiendaCon(ruta, "Leche");
        {
            auto con = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(ruta));
            con->ejecutar(c.sql);
        }
        try {
            pruebas::esperar(r.revisar(ruta));
            ADD_FAILURE() << c.que << ": aceptada";
        } catch (const ErrorRespaldo& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje) << c.que;
        }
        for (int i = 0; i < vivos.size(); ++i)
            EXPECT_EQ(bytesDe(vivos[i]), antes[i]) << c.que << ": " << vivos[i].toStdString();
        EXPECT_FALSE(QFile::exists(viva() + ".recuperando")) << c.que;
    }

    // A genuine copy of an older version (3) is accepted and brought up to date.
    const QString vieja = dir.filePath("version3.db");
    {
        auto con = std::make_shared<Conexion>(abrir_nativo::abrirSqlite(vieja));
        for (int v = 1; v <= 3; ++v)
            con->ejecutar(BaseLocal::scriptMigracion(v));
        con->ejecutar("PRAGMA user_version = 3");
    }
    auto revisada = pruebas::esperar(r.revisar(vieja));
    EXPECT_EQ(revisada.pos->base().versionEsquema(), 5);
    revisada.descartar();
}

TEST_F(RespaldosDiscoPrueba, RevisarDistingueUnDiscoLlenoDeUnPendriveQueNoSeLee) {
    {
        auto pos = abrirViva();
        conUnProducto(*pos);
    }
    const QByteArray antes = bytesDe(viva());
    const QString copia = dir.filePath("copia.db");
    tiendaCon(copia, "Leche");
    RespaldosDisco r(viva(), carpeta());
    struct {
        const char* que;
        QString ruta;
        QString escritura;
        QString mensaje;
    } casos[] = {
        // /dev/full refuses every write with the system's own "no space left on device".
        {"disco lleno", copia, "/dev/full", "No queda espacio en el disco del computador. Borra archivos que no uses."},
        {"pendrive quitado", dir.filePath("no_existe.db"), "",
         "No se pudo abrir ese archivo. Revisa que el pendrive siga conectado."},
    };
    for (auto& c : casos) {
        respaldo_nativo::escrituraDePrueba = c.escritura;
        try {
            pruebas::esperar(r.revisar(c.ruta));
            ADD_FAILURE() << c.que;
        } catch (const ErrorRespaldo& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje) << c.que;
        }
        respaldo_nativo::escrituraDePrueba.clear();
        EXPECT_EQ(bytesDe(viva()), antes) << c.que;
    }
}

// A copy from another shop carries its own cloud project, account and saved session. Restored here, the till must
// stay with this computer's cloud settings, whatever they are, and signed in to no one.
TEST_F(RespaldosDiscoPrueba, UnaCopiaAjenaNoTraeSuNubeNiSuSesion) {
    const char* const claves[] = {"supabase_url", "supabase_anon_key", "supabase_correo", "supabase_rol",
                                  "supabase_sesion"};
    const QString rutaCopia = dir.filePath("ajena.db");
    {
        auto c = Pos::abrir(rutaCopia);
        conUnProducto(*c);
        for (const char* k : claves)
            c->base().guardarConfig(k, QStringLiteral("de la otra tienda: %1").arg(k));
        c->base().db()->vaciarWal();
    }
    using Ajustes = std::map<QString, QString>;
    const struct {
        const char* que;
        Ajustes esteEquipo;
    } casos[] = {
        {"sin conexión a la nube", {}},
        {"conectada pero sin sesión",
         {{"supabase_url", "https://esta.example"}, {"supabase_anon_key", "clave de esta tienda"}}},
    };
    for (const auto& c : casos) {
        const QString ruta = dir.filePath(QStringLiteral("%1/tarvo.db").arg(&c - casos));
        QDir().mkpath(QFileInfo(ruta).path());
        {
            auto pos = Pos::abrir(ruta);
            for (const auto& [k, v] : c.esteEquipo)
                pos->base().guardarConfig(k, v);
        }
        RespaldosDisco r(ruta, carpeta());
        auto revisada = pruebas::esperar(r.revisar(rutaCopia));
        pruebas::esperar(r.recuperar(revisada));
        auto nueva = Pos::abrir(ruta);
        EXPECT_EQ(productosDe(ruta), QStringList{"Leche"}) << c.que;
        for (const char* k : claves) {
            const auto it = c.esteEquipo.find(k);
            EXPECT_EQ(nueva->base().leerConfig(k),
                      it == c.esteEquipo.end() ? std::nullopt : std::optional<QString>(it->second))
                << c.que << ": " << k;
        }
    }
}

namespace {
// Old code blocked for ever opening a named pipe; after the ceiling a writer comes and goes, so that a hang turns
// into a failed expectation instead of a test that never ends.
class SoltarTuberia {
public:
    explicit SoltarTuberia(QString ruta)
        : _ruta(std::move(ruta)), _hilo([this] {
              std::unique_lock<std::mutex> l(_m);
              if (_cv.wait_for(l, std::chrono::milliseconds(pruebas::limiteEsperaMs), [this] { return _fin; }))
                  return;
              const int fd = ::open(QFile::encodeName(_ruta).constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~SoltarTuberia() {
        {
            std::lock_guard<std::mutex> l(_m);
            _fin = true;
        }
        _cv.notify_all();
        _hilo.join();
    }

private:
    QString _ruta;
    std::mutex _m;
    std::condition_variable _cv;
    bool _fin = false;
    std::thread _hilo;
};
}  // namespace

// What a pendrive may hold besides a copy: a named pipe, a link to an endless device, a huge file that merely starts
// like a database, a copy cut short. Each is refused as a damaged copy before a byte is written on this computer
// (writes go to a device that is always full, so a copy that begins reads as a full disk instead).
TEST_F(RespaldosDiscoPrueba, UnArchivoRaroSeRechazaAntesDeCopiarYSinColgarse) {
    {
        auto pos = abrirViva();
        conUnProducto(*pos);
    }
    const QByteArray antes = bytesDe(viva());
    const QString buena = dir.filePath("buena.db");
    tiendaCon(buena, "Leche");
    const QByteArray bytesBuena = bytesDe(buena);
    auto escribir = [&](const QString& nombre, const QByteArray& bytes, qint64 tamano) {
        QFile f(dir.filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.resize(tamano);  // sparse: no disk is used for the rest
        return f.fileName();
    };
    auto tuberia = [&](const QString& nombre) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(dir.filePath(nombre)).constData(), 0600), 0);
        return dir.filePath(nombre);
    };
    QByteArray cabeceraDeMas = bytesBuena.left(100);
    cabeceraDeMas[28] = cabeceraDeMas[29] = cabeceraDeMas[30] = char(0x7f);  // far more pages than the file holds
    const QString aCero = dir.filePath("cero.db");
    QFile::link("/dev/zero", aCero);
    const QString danada = "Ese archivo está dañado o no es una copia de la tarvo. Elige otro.";
    const struct {
        const char* que;
        QString ruta;
    } casos[] = {
        {"una tubería con nombre", tuberia("tuberia.db")},
        {"un enlace a /dev/zero", aCero},
        {"8 GiB que solo empiezan como una base", escribir("enorme.db", "SQLite format 3", qint64(8) << 30)},
        {"una cabecera que pide más páginas de las que hay", escribir("mas.db", cabeceraDeMas, bytesBuena.size())},
        {"una copia cortada", escribir("cortada.db", bytesBuena.left(bytesBuena.size() / 2), bytesBuena.size() / 2)},
        {"una carpeta", [&] {
             QDir().mkpath(dir.filePath("carpeta.db"));
             return dir.filePath("carpeta.db");
         }()},
    };
    RespaldosDisco r(viva(), carpeta());
    respaldo_nativo::escrituraDePrueba = "/dev/full";
    for (const auto& c : casos) {
        SoltarTuberia soltar(dir.filePath("tuberia.db"));
        try {
            pruebas::esperar(r.revisar(c.ruta));
            ADD_FAILURE() << c.que << ": aceptada";
        } catch (const ErrorRespaldo& e) {
            EXPECT_EQ(e.mensaje(), danada) << c.que;
        }
        EXPECT_EQ(bytesDe(viva()), antes) << c.que;
        EXPECT_FALSE(QFile::exists(viva() + ".recuperando")) << c.que;
    }
    respaldo_nativo::escrituraDePrueba.clear();

    // A sound copy whose journal beside it is a named pipe: refused the same way, without waiting.
    QFile::copy(buena, dir.filePath("con_tuberia.db"));
    SoltarTuberia soltar(tuberia("con_tuberia.db-wal"));
    try {
        pruebas::esperar(r.revisar(dir.filePath("con_tuberia.db")));
        ADD_FAILURE() << "diario en tubería: aceptada";
    } catch (const ErrorRespaldo& e) {
        EXPECT_EQ(e.mensaje(), danada);
    }
    // And the sound copy itself still passes.
    auto revisada = pruebas::esperar(r.revisar(buena));
    EXPECT_EQ(revisada.productos, 1);
    revisada.descartar();
}

// The check of a copy (copy, schema, migration) runs off the interface thread: slowed down here, it lets the
// interface's timers keep firing, so the wait dialog keeps painting over a large copy on a slow pendrive.
TEST_F(RespaldosDiscoPrueba, LaInterfazSigueVivaMientrasSeRevisaUnaCopiaLenta) {
    const QString rutaCopia = dir.filePath("copia.db");
    tiendaCon(rutaCopia, "Leche");
    abrirViva().reset();
    RespaldosDisco r(viva(), carpeta());
    std::atomic<int> latidos{0};
    QTimer reloj;
    reloj.setInterval(1);
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++latidos; });
    reloj.start();
    const QThread* interfaz = QThread::currentThread();
    std::atomic<bool> llego{false}, enLaInterfaz{false}, latio{false};
    respaldo_nativo::pasoDePrueba = [&](const char* nombre) {
        if (QByteArrayView(nombre) != "revisar: copiada")
            return;
        llego = true;
        if (QThread::currentThread() == interfaz) {
            enLaInterfaz = true;  // waiting here would only block the timer it waits for
            return;
        }
        // The slow part: the check goes on only once the interface's timer fired three more times.
        const int desde = latidos;
        QElapsedTimer t;
        t.start();
        while (latidos < desde + 3 && t.elapsed() < pruebas::limiteEsperaMs)
            QThread::msleep(1);
        latio = latidos >= desde + 3;
    };
    auto revisada = pruebas::esperar(r.revisar(rutaCopia));
    respaldo_nativo::pasoDePrueba = nullptr;
    EXPECT_TRUE(llego) << "la revisión no pasó por su paso lento";
    EXPECT_FALSE(enLaInterfaz) << "la revisión corrió en el hilo de la interfaz";
    EXPECT_TRUE(latio) << "la interfaz no siguió funcionando mientras se revisaba";
    EXPECT_EQ(revisada.productos, 1);
    revisada.descartar();
}

// ---- cuts: the computer goes off in the middle of a restore or of the daily copy ---------------------------

namespace {
const char* const kVariableCorte = "TARVO_CORTE";  // "<modo>|<paso>|<carpeta>"

// Runs this executable's child test with a cut at that step; the child kills itself there.
void cortarEn(const QString& modo, const QString& paso, const QString& carpeta) {
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariableCorte), modo + "|" + paso + "|" + carpeta);
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::ForwardedChannels);
    hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CortesRespaldo.ProcesoHijo"});
    // A killed child may be reported as an error rather than a finish: its state is what counts.
    hijo.waitForFinished(pruebas::limiteEsperaMs);
    ASSERT_EQ(hijo.state(), QProcess::NotRunning) << modo.toStdString() << " en " << paso.toStdString();
    EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit) << modo.toStdString() << " no llegó a " << paso.toStdString();
}
}  // namespace

TEST(CortesRespaldo, ProcesoHijo) {
    const QStringList partes = qEnvironmentVariable(kVariableCorte).split('|');
    if (partes.size() != 3)
        GTEST_SKIP() << "solo corre como proceso hijo de CortesRespaldo";
    const QByteArray paso = partes[1].toUtf8();
    const QDir d(partes[2]);
    respaldo_nativo::pasoDePrueba = [paso](const char* nombre) {
        if (paso == nombre)
            ::raise(SIGKILL);
    };
    RespaldosDisco r(d.filePath("datos/tarvo.db"), d.filePath("copias"));
    if (partes[0] == "recuperar") {
        auto revisada = pruebas::esperar(r.revisar(d.filePath("copia.db")));
        pruebas::esperar(r.recuperar(revisada));
    } else {
        respaldo_nativo::copiarBase(d.filePath("datos/tarvo.db"), d.filePath("copias/hoy.db"));
    }
}

TEST(CortesRespaldo, UnaRecuperacionCortadaEnCualquierPasoDejaUnaTarvoConSusDatos) {
    const struct {
        const char* paso;
        const char* queda;  // the till that opens afterwards
    } pasos[] = {
        {"recuperar: candidata lista", "Viva"}, {"recuperar: apartada", "Viva"},
        {"recuperar: marcada", "Copia"},        {"recuperar: sin diario", "Copia"},
        {"recuperar: en su lugar", "Copia"},
    };
    for (const auto& p : pasos) {
        prueba_shell::Carpeta c;  // the data folder of the start-up
        const QTemporaryDir& dir = c.dir;
        QDir().mkpath(dir.filePath("datos"));
        tiendaCon(dir.filePath("datos/tarvo.db"), "Viva");
        tiendaCon(dir.filePath("copia.db"), "Copia");
        cortarEn("recuperar", p.paso, dir.path());
        // The start-up, as the program does it.
        std::unique_ptr<EstadoApp> estado;
        try {
            estado = pruebas::esperar(arranque_nativo::crearEstado());
        } catch (const std::exception& e) {
            ADD_FAILURE() << p.paso << ": " << e.what();
        }
        if (!estado)
            continue;
        Sentencia s(estado->pos().base().db(), "SELECT group_concat(nombre) FROM productos");
        s.paso();
        EXPECT_EQ(s.texto(0), p.queda) << p.paso;
        estado.reset();
        EXPECT_FALSE(QFile::exists(dir.filePath("datos/tarvo.db.recuperando"))) << p.paso;
        EXPECT_FALSE(QFile::exists(dir.filePath("datos/tarvo.db.recuperar"))) << p.paso;
        // What the till held before is kept aside whenever the restore went through; a set-aside name is never
        // a second name of the live file, which would change with every later sale.
        const QStringList aparte = QDir(dir.filePath("datos")).entryList({"tarvo_antes_de_recuperar_*.db*"});
        for (const QString& a : aparte) {
            const QString sufijo = a.endsWith("-wal") ? "-wal" : "";
            std::error_code e;
            EXPECT_FALSE(std::filesystem::equivalent(dir.filePath("datos/" + a).toStdString(),
                                                     dir.filePath("datos/tarvo.db" + sufijo).toStdString(), e))
                << p.paso << ": " << a.toStdString();
        }
        if (QString(p.queda) == "Copia") {
            const QStringList bases = QDir(dir.filePath("datos")).entryList({"tarvo_antes_de_recuperar_*.db"});
            ASSERT_EQ(bases.size(), 1) << p.paso;
            EXPECT_EQ(productosDe(dir.filePath("datos/" + bases.first())), QStringList{"Viva"}) << p.paso;
        }
    }
}

TEST(CortesRespaldo, UnaCopiaDiariaCortadaDejaLaDeAntesOLaNuevaYSeLimpia) {
    const char* pasos[] = {"copia: antes de escribir", "copia: temporal escrita", "copia: en su lugar"};
    for (const char* paso : pasos) {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("datos"));
        QDir().mkpath(dir.filePath("copias"));
        tiendaCon(dir.filePath("datos/tarvo.db"), "Nueva");
        tiendaCon(dir.filePath("copias/hoy.db"), "Anterior");
        cortarEn("copia", paso, dir.path());
        const QStringList hoy = productosDe(dir.filePath("copias/hoy.db"));
        EXPECT_TRUE(hoy == QStringList{"Anterior"} || hoy == QStringList{"Nueva"}) << paso;
        EXPECT_NO_THROW(respaldo_nativo::exigirSana(dir.filePath("copias/hoy.db"))) << paso;
        EXPECT_EQ(productosDe(dir.filePath("datos/tarvo.db")), QStringList{"Nueva"}) << paso;
    }
}

TEST_F(RespaldosDiscoPrueba, LaCopiaAutomaticaBorraLosTemporalesQueDejoUnCorte) {
    RelojFijoApp reloj(1741356000000);  // 2025-03-07 in Santiago
    auto pos = abrirViva();
    conUnProducto(*pos);
    pos->base().guardarConfig("tarvo_id", QString("ab12cdef-0000-4000-8000-000000000000"));
    QDir().mkpath(carpeta());
    const QString deOtroDia = carpeta() + "/tarvo_2025-03-05_ab12.db.tmp";
    const QString ajeno = carpeta() + "/mis notas.tmp";
    tocar(deOtroDia, QDateTime::currentDateTime());
    tocar(ajeno, QDateTime::currentDateTime());
    RespaldosDisco r(viva(), carpeta());
    pruebas::esperar(r.automatica(*pos));
    EXPECT_FALSE(r.ultimoError());
    EXPECT_FALSE(QFile::exists(deOtroDia));
    EXPECT_TRUE(QFile::exists(ajeno));
    EXPECT_TRUE(QFile::exists(carpeta() + "/tarvo_2025-03-07_ab12.db"));
}

}  // namespace test_respaldos

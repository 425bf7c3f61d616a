#include "apoyo_reloj_app.h"
#include "db/abrir_nativo.h"
#include "db/base_local.h"
#include "error_pos.h"
#include "esperar.h"
#include "plataforma/respaldo.h"
#include "plataforma/respaldo_nativo.h"
#include "pos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A till with one product sale-free; enough for a copy to be made.
void conUnProducto(Pos& pos) {
    pos.base().transaccion([&] {
        pos.base().db()->ejecutar(
            "INSERT INTO productos (id, sku, nombre, unidad, precio, creado_ms, actualizado_ms) "
            "VALUES ('p1', 'P00001', 'Leche', 'unidad', 990, 1, 1)");
    });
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
    EXPECT_NO_THROW(respaldo_nativo::_exigirSana(hoy));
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

/*
 * Checks that a till database can be copied while its connection stays open, and that failures
 * become readable messages. Each test works in its own temporary folder, runs the asynchronous
 * copy to its end through the wait helper, then looks at the files left on disk. A simulated full
 * disk is switched on through a flag shared by the whole process, so it must be cleared before
 * another copy runs.
 */
#include "db/base_local.h"
#include "esperar.h"
#include "plataforma/respaldo_nativo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_respaldo_nativo {

namespace {
// The handle is local, so the test keeps no connection to the copy open when a later copy replaces
// it.
std::optional<QString> config(const QString& ruta, const char* clave) {
    auto b = BaseLocal::abrir(ruta);
    return b->leerConfig(clave);
}
}  // namespace

TEST(RespaldoNativo, CopiaSanaSinSesionMientrasLaCajaSigueAbierta) {
    QTemporaryDir dir;
    auto viva = BaseLocal::abrir(dir.filePath("tarvo.db"));
    viva->guardarConfig("nombre_tienda", QString("Almacén Ñuñoa"));
    viva->guardarConfig("supabase_sesion", QString("{\"refresh_token\":\"secreto\"}"));
    // Nothing creates this subfolder beforehand, so the copy has to make it.
    const QString destino = dir.filePath("Respaldos de la tarvo/tarvo_2025-03-07_ab12.db");
    pruebas::esperar(respaldo_nativo::copiarAparte(viva->ruta(), destino));
    EXPECT_TRUE(QFile::exists(destino));
    EXPECT_FALSE(QFile::exists(destino + ".tmp"));
    EXPECT_EQ(config(destino, "nombre_tienda"), QString("Almacén Ñuñoa"));
    EXPECT_FALSE(config(destino, "supabase_sesion").has_value());
    EXPECT_NO_THROW(respaldo_nativo::exigirSana(destino));
    // The live file keeps its session.
    EXPECT_TRUE(viva->leerConfig("supabase_sesion").has_value());

    // A second copy under the same name replaces the first.
    viva->guardarConfig("nombre_tienda", QString("Otra"));
    pruebas::esperar(respaldo_nativo::copiarAparte(viva->ruta(), destino));
    EXPECT_EQ(config(destino, "nombre_tienda"), QString("Otra"));
}

TEST(RespaldoNativo, FallaSeExplicaYNoDejaTemporal) {
    QTemporaryDir dir;
    auto viva = BaseLocal::abrir(dir.filePath("tarvo.db"));
    const QString destino = dir.filePath("copia.db");
    respaldo_nativo::simularDiscoLleno = true;
    std::exception_ptr falla;
    // The exception is held rather than checked here, so the flag is cleared before an assertion
    // can end the test.
    try {
        pruebas::esperar(respaldo_nativo::copiarAparte(viva->ruta(), destino));
    } catch (...) {
        falla = std::current_exception();
    }
    respaldo_nativo::simularDiscoLleno = false;
    ASSERT_TRUE(falla);
    EXPECT_EQ(respaldo_nativo::explicar(falla), "No queda espacio en el disco.");
    EXPECT_FALSE(QFile::exists(destino + ".tmp"));
    EXPECT_FALSE(QFile::exists(destino));

    // The type counts as well as the code: 13 from SQLite means a full disk, while 13 from a file
    // error gives the folder message. SQLite code 1 has no text of its own and gives that message
    // too.
    struct {
        std::exception_ptr f;
        const char* texto;
    } casos[] = {
        {std::make_exception_ptr(ErrorRespaldo("Propio.")), "Propio."},
        {std::make_exception_ptr(ErrorSqlite(13, "full")), "No queda espacio en el disco."},
        {std::make_exception_ptr(ErrorSqlite(26, "notadb")), "El archivo de datos está dañado."},
        {std::make_exception_ptr(ErrorSqlite(1, "x")), "No se pudo escribir en esa carpeta."},
        {std::make_exception_ptr(ErrorArchivo("x", 13)), "No se pudo escribir en esa carpeta."},
        {std::make_exception_ptr(std::runtime_error("x")), "No se pudo hacer la copia."},
    };
    for (auto& c : casos)
        EXPECT_EQ(respaldo_nativo::explicar(c.f), c.texto);

    // A file that is not a database cannot be copied, and leaves nothing behind.
    QFile basura(dir.filePath("basura.db"));
    basura.open(QIODevice::WriteOnly);
    basura.write(QByteArray(1000, 'x'));
    // Closing flushes the buffered bytes; an empty file would pass for a valid empty SQLite
    // database.
    basura.close();
    EXPECT_ANY_THROW(pruebas::esperar(respaldo_nativo::copiarAparte(basura.fileName(), dir.filePath("c2.db"))));
    EXPECT_FALSE(QFile::exists(dir.filePath("c2.db.tmp")));
}

}  // namespace test_respaldo_nativo

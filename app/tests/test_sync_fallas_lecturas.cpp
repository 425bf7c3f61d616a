// Network faults on the reading of the cloud's catalogue: a read over several pages arrives whole or fails
// whole, whatever page the fault hits.
#include "apoyo_fallas_red.h"
#include "esperar.h"

namespace test_sync_fallas_lecturas {

using namespace fallas_red;

// The catalogue read for a restore goes over several pages; a fault on any one of them must fail the whole
// read (or be hidden by Qt's own resend of a read), never hand on a catalogue with rows missing.
TEST_F(FallasRed, UnCatalogoLeidoEntreFallasLlegaEnteroONoLlega) {
    QString porque;
    auto nube = NubePrueba::iniciar(&porque);
    if (!nube)
        GTEST_SKIP() << "PostgreSQL no puede correr aquí: " << porque.toStdString();
    nube->crearUsuario(kCorreo, kClave, QStringLiteral("admin"));
    const QStringList servidor{QStringLiteral("--expira-s"), QStringLiteral("86400"), QStringLiteral("--fallas-en"),
                               QStringLiteral("lecturas")};
    nube->iniciarHttp(0, servidor);
    // Two pages of products (a page is 1000 rows), every seventh with a cost, two customers, a sale.
    nube->sql(QStringLiteral("insert into productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas) "
                             "select 'p' || lpad(g::text, 5, '0'), 'S' || g, 'Producto ' || g, 'General', 'unidad', "
                             "1000 + g, g * 1000 from generate_series(1, 1001) g"));
    nube->sql(QStringLiteral("insert into productos_costos (producto_id, costo) select 'p' || lpad(g::text, 5, '0'), "
                             "500 + g from generate_series(1, 1001, 7) g"));
    nube->sql(QStringLiteral("insert into clientes (id, nombre) values ('c1', 'Ana'), ('c2', 'Beto')"));
    nube->sql(QStringLiteral("insert into ventas (id, folio, confirmada_en, subtotal, total) "
                             "values ('v1', 41, now(), 1000, 1000)"));

    auto almacen = std::make_shared<AlmacenMemoria>();
    DestinoSupabase destino(*base, almacen);
    sinApuro(destino);
    pruebas::esperar(destino.conectar(nube->url(), NubePrueba::kClaveAnon, kCorreo, kClave));
    const CatalogoNube entero = pruebas::esperar(destino.leerCatalogo());
    ASSERT_EQ(entero.productos.size(), 1001u);
    ASSERT_EQ(entero.clientes.size(), 2u);
    ASSERT_EQ(entero.ultimoFolio, 41);

    // The reads of one catalogue: products 0, 1000, 1001 (empty), costs 0, 143 (empty), customers 0, 2 (empty),
    // the highest folio. The fault hits the second page, the closing empty page or the folio.
    int fallidas = 0, enteras = 0;
    for (const Modo& m : kModos) {
        const QString falla = QString::fromLatin1(m.falla);
        if (falla == QLatin1String("tarde") || falla == QLatin1String("lenta"))
            continue;  // the time-out of a page is 30 s; late answers are covered on the operations above
        for (const int lectura : {1, 2, 7}) {
            SCOPED_TRACE(QStringLiteral("%1 en la lectura %2").arg(falla).arg(lectura).toStdString());
            QStringList plan(lectura, QStringLiteral("ninguna"));
            plan << falla;
            nube->iniciarHttp(nube->puerto(), servidor + QStringList{QStringLiteral("--fallas"), plan.join(',')});
            try {
                const CatalogoNube c = pruebas::esperar(destino.leerCatalogo());
                ++enteras;
                EXPECT_EQ(Json(c.productos), Json(entero.productos));
                EXPECT_EQ(Json(c.clientes), Json(entero.clientes));
                EXPECT_EQ(c.ultimoFolio, entero.ultimoFolio);
            } catch (const ErrorRed&) {
                ++fallidas;
            } catch (const ErrorServidor& e) {
                ++fallidas;
                EXPECT_FALSE(e.rechazado()) << e.mensaje().toStdString();
            }
            // The fault was served (a read Qt sent again meets none: the plan has one).
            EXPECT_EQ(nube->lineas(QStringLiteral("FALLA "), 1), QStringList{QStringLiteral("FALLA ") + falla});
        }
    }
    EXPECT_GT(fallidas, 0);
    fiabilidad::anotarCifra(QStringLiteral("red_catalogo"),
                            QStringLiteral("red, catálogo: %1 lecturas con una falla en una de sus 8 páginas; %2 "
                                           "fallaron enteras, %3 llegaron enteras (Qt repitió la página), "
                                           "ninguna a medias")
                                .arg(fallidas + enteras)
                                .arg(fallidas)
                                .arg(enteras));
}

}  // namespace test_sync_fallas_lecturas

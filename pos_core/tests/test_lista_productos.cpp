// The inventory's list in price order, read from its first pages and completed later.
#include "apoyo_reloj.h"
#include "db/base_local.h"
#include "db/productos.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace test_lista_productos {

namespace {
constexpr qint64 kAhora = 1736085789123; // 2025-01-05T14:03:09.123Z
} // namespace

// A list of every product on sale by price is made from its count and first pages and reads the rest of its order
// later: all at once, by position, in stretches of any size, or just before this connection writes. Each way
// gives the order of one reading (price, name ignoring case, then the search column), with runs of equal prices
// and of names equal but for case longer than a stretch and a page, and inactive products among them.
TEST(ProductosListaPorPrecio, ElRestoDelOrdenEsElDeUnaSolaLectura) {
    RelojFijo reloj{kAhora};
    QTemporaryDir dir;
    auto base = BaseLocal::abrir(dir.filePath("t.sqlite"));
    RepoProductos repo{*base};
    const int n = 700;
    base->transaccion([&] {
        Sentencia s(base->db(), "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas, "
                                "activo, busqueda, creado_ms, actualizado_ms) VALUES (?,?,?,'General','unidad',?,0,?,?,0,0)");
        for (int i = 0; i < n; ++i) {
            const QString sku = QString("C%1").arg((i * 37) % n, 3, 10, QChar('0'));  // codes unlike rowids
            const QString nombre = QStringList{"Pan", "pan", "Arroz"}[i % 3];
            s.args(QString("id-") + sku, sku, nombre, qint64(i % 2 ? 990 : 100 * (i % 7)), i % 11 != 0,
                   (nombre + " " + sku).toLower());
            s.ejecutar();
            s.reiniciar();
        }
    });
    const auto unaLectura = [&](bool mayor) {
        Sentencia s(base->db(), QString("SELECT rowid FROM productos NOT INDEXED WHERE activo = 1 ORDER BY precio%1, "
                                        "nombre COLLATE NOCASE, busqueda")
                                    .arg(mayor ? " DESC" : ""));
        QList<qint64> r;
        while (s.paso())
            r << s.entero(0);
        return r;
    };
    QHash<QString, qint64> filaDe;
    for (Sentencia s(base->db(), "SELECT id, rowid FROM productos"); s.paso();)
        filaDe.insert(s.texto(0), s.entero(1));
    const auto porPosicion = [&](ListaProductos& l, bool alReves) {
        QList<qint64> r(l.length());
        for (qsizetype k = 0; k < l.length(); ++k) {
            const qsizetype i = alReves ? l.length() - 1 - k : k;
            const std::optional<Producto> p = l[i];
            r[i] = p ? filaDe.value(p->id) : -1;
        }
        return r;
    };
    const auto enTramos = [](ListaProductos& l, qsizetype tramo) {
        int tramos = 0;
        while (!l.avanzar(tramo) && ++tramos < 10000) {
        }
        return l.filas();
    };
    struct Forma {
        const char* nombre;
        std::function<QList<qint64>(ListaProductos&)> leer;
    };
    const QList<Forma> formas{
        {"de una vez", [](ListaProductos& l) { return l.filas(); }},
        {"por posición", [&](ListaProductos& l) { return porPosicion(l, false); }},
        {"por posición desde el final", [&](ListaProductos& l) { return porPosicion(l, true); }},
        {"en tramos de 1", [&](ListaProductos& l) { return enTramos(l, 1); }},
        {"en tramos de 7", [&](ListaProductos& l) { return enTramos(l, 7); }},
        {"en tramos de 2000", [&](ListaProductos& l) { return enTramos(l, 2000); }},
    };
    for (const bool mayor : {false, true}) {
        const OrdenProductos orden = mayor ? OrdenProductos::precioMayor : OrdenProductos::precioMenor;
        const QList<qint64> esperado = unaLectura(mayor);
        ASSERT_GT(esperado.size(), 3 * ListaProductos::kPagina);
        for (const Forma& f : formas) {
            ListaProductos l = repo.lista(std::nullopt, false, orden, false, "");
            EXPECT_FALSE(l.completa()) << f.nombre;  // the rest is left for later: what this test is about
            EXPECT_EQ(l.length(), esperado.size()) << f.nombre;
            EXPECT_EQ(f.leer(l), esperado) << f.nombre << (mayor ? ", mayor precio" : ", menor precio");
        }

        // A write on this connection before the rest is read: the list keeps the order of the file it was made
        // from. The last product moves to the front and one of the first pages' to the back.
        ListaProductos l = repo.lista(std::nullopt, false, orden, false, "");
        ASSERT_TRUE(l[0].has_value());
        Sentencia mover(base->db(), "UPDATE productos SET precio = ? WHERE rowid = ?");
        mover.args(qint64(mayor ? 5000 : 0), esperado.last()).ejecutar();
        mover.reiniciar();
        mover.args(qint64(mayor ? 0 : 5000), esperado[150]).ejecutar();
        EXPECT_EQ(l.filas(), esperado) << (mayor ? "mayor precio" : "menor precio");
        EXPECT_NE(unaLectura(mayor), esperado);  // the write did change the order
        base->db()->ejecutar("UPDATE productos SET precio = 990 WHERE precio IN (0, 5000)");
    }

    // Another connection's commit before the rest is read: this list cannot know the old order, but it keeps its
    // length, lists no product twice, and every position reads.
    const QList<qint64> esperado = unaLectura(false);
    ListaProductos l = repo.lista(std::nullopt, false, OrdenProductos::precioMenor, false, "");
    {
        auto otra = BaseLocal::abrir(dir.filePath("t.sqlite"));
        Sentencia mover(otra->db(), "UPDATE productos SET precio = 0 WHERE rowid = ?");
        mover.args(esperado.last()).ejecutar();
    }
    const QList<qint64> filas = l.filas();
    EXPECT_EQ(filas.size(), esperado.size());
    EXPECT_EQ(filas.mid(0, 2 * ListaProductos::kPagina), esperado.mid(0, 2 * ListaProductos::kPagina));
    EXPECT_EQ(QSet<qint64>(filas.cbegin(), filas.cend()).size(), filas.size());
    for (qsizetype i = 0; i < l.length(); ++i)
        EXPECT_NO_THROW(l[i]) << i;
}

}  // namespace test_lista_productos

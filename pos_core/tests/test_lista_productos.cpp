// The inventory's list in price, name, stock and category order, read from its first pages and completed later.
#include "apoyo_reloj.h"
#include "db/base_local.h"
#include "db/productos.h"
#include "dinero.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

namespace test_lista_productos {

namespace {
constexpr qint64 kAhora = 1736085789123; // 2025-01-05T14:03:09.123Z

// The category order from rows (rowid, category) in name order: grouped by exact category, the groups by their
// normalised text, equal ones in the order of their first rows.
QList<qint64> enGrupos(Sentencia& s) {
    QList<std::pair<QString, QList<qint64>>> grupos;
    while (s.paso()) {
        const QString c = s.texto(1);
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& x) { return x.first == c; });
        if (g == grupos.end())
            g = grupos.insert(grupos.end(), {c, {}});
        g->second << s.entero(0);
    }
    std::stable_sort(grupos.begin(), grupos.end(), [](const auto& a, const auto& b) {
        return dinero::normalizarTexto(a.first) < dinero::normalizarTexto(b.first);
    });
    QList<qint64> r;
    for (const auto& g : grupos)
        r += g.second;
    return r;
}
} // namespace

// A list of every product on sale by price, by name, by lowest stock or by category is made from its count and first
// pages and reads the rest of its order later: all at once, by position, in stretches of any size, or just before
// this connection writes. Each way gives the order of one reading (the sort key, name ignoring case, then the
// search column; by category, the name order grouped), with runs of equal prices, stocks and names equal but for
// case longer than a stretch and a page, categories equal but for case, accents and spaces (their groups in the
// order of their first products by name, not of their text), an empty category, a category of inactive products
// only, and inactive products among the others.
TEST(ProductosListaPorPasos, ElRestoDelOrdenEsElDeUnaSolaLectura) {
    RelojFijo reloj{kAhora};
    QTemporaryDir dir;
    auto base = BaseLocal::abrir(dir.filePath("t.sqlite"));
    RepoProductos repo{*base};
    const int n = 700;
    base->transaccion([&] {
        Sentencia s(base->db(), "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, stock_milesimas, "
                                "activo, busqueda, creado_ms, actualizado_ms) VALUES (?,?,?,?,'unidad',?,?,?,?,0,0)");
        for (int i = 0; i < n; ++i) {
            const QString sku = QString("C%1").arg((i * 37) % n, 3, 10, QChar('0'));  // codes unlike rowids
            const QString nombre = QStringList{"Pan", "pan", "Arroz"}[i % 3];
            const QString categoria =
                i % 22 == 11 ? QString("Bazar")  // inactive products only
                             : QStringList{"Lácteos", "lacteos", "Bebidas", "", "LÁCTEOS", " bebidas", "Aseo",
                                           "Lacteos"}[(i / 5) % 8];
            s.args(QString("id-") + sku, sku, nombre, categoria, qint64(i % 2 ? 990 : 100 * (i % 7)),
                   qint64(i % 4 == 0 ? 0 : 1000 * (i % 3)), i % 11 != 0, (nombre + " " + sku).toLower());
            s.ejecutar();
            s.reiniciar();
        }
    });
    // Each order, its sort key before the name, and where a product moves to the front and to the back.
    struct Caso {
        OrdenProductos orden;
        const char* nombre;
        const char* clave;
        const char* adelante;
        const char* atras;
    };
    const QList<Caso> casos{
        {OrdenProductos::precioMenor, "menor precio", "precio, ", "precio = 0", "precio = 5000"},
        {OrdenProductos::precioMayor, "mayor precio", "precio DESC, ", "precio = 5000", "precio = 0"},
        {OrdenProductos::nombre, "nombre", "", "nombre = 'Aaa'", "nombre = 'zzz'"},
        {OrdenProductos::stockMenor, "menor stock", "stock_milesimas, ", "stock_milesimas = -1000",
         "stock_milesimas = 9000000"},
        {OrdenProductos::categoria, "categoría", "", "categoria = ''", "categoria = 'Zapatos'"},
    };
    const auto unaLectura = [&](const Caso& c) {
        Sentencia s(base->db(), QString("SELECT rowid, categoria FROM productos NOT INDEXED WHERE activo = 1 ORDER BY %1"
                                        "nombre COLLATE NOCASE, busqueda")
                                    .arg(c.clave));
        if (c.orden == OrdenProductos::categoria)
            return enGrupos(s);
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
    // What the moves below change: a product's sort columns, put back afterwards.
    const auto guardar = [&](qint64 fila) {
        Sentencia s(base->db(), "SELECT precio, nombre, stock_milesimas, categoria FROM productos WHERE rowid = ?");
        s.args(fila);
        s.paso();
        return std::tuple{s.entero(0), s.texto(1), s.entero(2), s.texto(3)};
    };
    const auto reponer = [&](qint64 fila, const std::tuple<qint64, QString, qint64, QString>& v) {
        Sentencia s(base->db(), "UPDATE productos SET precio = ?, nombre = ?, stock_milesimas = ?, categoria = ? "
                                "WHERE rowid = ?");
        s.args(std::get<0>(v), std::get<1>(v), std::get<2>(v), std::get<3>(v), fila).ejecutar();
    };
    for (const Caso& c : casos) {
        const QList<qint64> esperado = unaLectura(c);
        ASSERT_GT(esperado.size(), 3 * ListaProductos::kPagina);
        for (const Forma& f : formas) {
            ListaProductos l = repo.lista(std::nullopt, false, c.orden, false, "");
            EXPECT_FALSE(l.completa()) << f.nombre;  // the rest is left for later: what this test is about
            EXPECT_EQ(l.length(), esperado.size()) << f.nombre;
            EXPECT_EQ(f.leer(l), esperado) << f.nombre << ", " << c.nombre;
        }

        // A write on this connection before the rest is read: the list keeps the order of the file it was made
        // from. The last product moves to the front and one of the first pages' to the back.
        ListaProductos l = repo.lista(std::nullopt, false, c.orden, false, "");
        ASSERT_TRUE(l[0].has_value());
        const auto ultimo = guardar(esperado.last());
        const auto delPrincipio = guardar(esperado[150]);
        Sentencia(base->db(), QString("UPDATE productos SET %1 WHERE rowid = ?").arg(c.adelante))
            .args(esperado.last())
            .ejecutar();
        Sentencia(base->db(), QString("UPDATE productos SET %1 WHERE rowid = ?").arg(c.atras))
            .args(esperado[150])
            .ejecutar();
        EXPECT_EQ(l.filas(), esperado) << c.nombre;
        EXPECT_NE(unaLectura(c), esperado) << c.nombre;  // the write did change the order
        reponer(esperado.last(), ultimo);
        reponer(esperado[150], delPrincipio);
        ASSERT_EQ(unaLectura(c), esperado) << c.nombre;

        // Another connection's commit before the rest is read: this list cannot know the old order, but it keeps
        // its length, lists no product twice, and every position reads.
        ListaProductos otraVez = repo.lista(std::nullopt, false, c.orden, false, "");
        {
            auto otra = BaseLocal::abrir(dir.filePath("t.sqlite"));
            Sentencia(otra->db(), QString("UPDATE productos SET %1 WHERE rowid = ?").arg(c.adelante))
                .args(esperado.last())
                .ejecutar();
        }
        const QList<qint64> filas = otraVez.filas();
        EXPECT_EQ(filas.size(), esperado.size()) << c.nombre;
        EXPECT_EQ(filas.mid(0, 2 * ListaProductos::kPagina), esperado.mid(0, 2 * ListaProductos::kPagina)) << c.nombre;
        EXPECT_EQ(QSet<qint64>(filas.cbegin(), filas.cend()).size(), filas.size()) << c.nombre;
        for (qsizetype i = 0; i < otraVez.length(); ++i)
            EXPECT_NO_THROW(otraVez[i]) << i << ", " << c.nombre;
        reponer(esperado.last(), ultimo);

        // A list let go of (about to be replaced) before a write on this connection: the write does not read its
        // rest first; what is still asked of it comes from the file as it is then, each product once.
        ListaProductos soltada = repo.lista(std::nullopt, false, c.orden, false, "");
        soltada.soltarDelArchivo();
        Sentencia(base->db(), QString("UPDATE productos SET %1 WHERE rowid = ?").arg(c.adelante))
            .args(esperado.last())
            .ejecutar();
        EXPECT_FALSE(soltada.completa()) << c.nombre;
        const QList<qint64> sueltas = soltada.filas();
        EXPECT_EQ(sueltas.size(), esperado.size()) << c.nombre;
        EXPECT_EQ(QSet<qint64>(sueltas.cbegin(), sueltas.cend()).size(), sueltas.size()) << c.nombre;
        reponer(esperado.last(), ultimo);
    }

    // Pairs of products whose name and search text are both equal (codes that differ by an accent only, which the
    // search text drops), a stretch ending between the two: each listed once, in the order the name index gives.
    // By category, every other pair is split between two categories equal but for case, each pair's products the
    // first of their groups: the name index puts "Sal" first, though its product was added second.
    base->transaccion([&] {
        Sentencia s(base->db(), "INSERT INTO productos (id, sku, nombre, categoria, unidad, precio, activo, busqueda, "
                                "creado_ms, actualizado_ms) VALUES (?,?,'Sal',?,'unidad',0,1,?,0,0)");
        for (int i = 0; i < 250; ++i) {
            const QString sku = QString(i % 2 ? "Ñ%1" : "N%1").arg(i / 2);
            const QString categoria = (i / 2) % 2 ? "General" : i % 2 ? "Sal" : "sal";
            s.args(QString("sal-%1").arg(i), sku, categoria, QString("sal n%1").arg(i / 2)).ejecutar();
            s.reiniciar();
        }
    });
    for (Sentencia s(base->db(), "SELECT id, rowid FROM productos"); s.paso();)
        filaDe.insert(s.texto(0), s.entero(1));
    for (const OrdenProductos orden : {OrdenProductos::nombre, OrdenProductos::categoria}) {
        Sentencia s(base->db(), "SELECT rowid, categoria FROM productos INDEXED BY productos_orden_nombre "
                                "WHERE activo = 1 ORDER BY nombre COLLATE NOCASE, busqueda");
        QList<qint64> esperado;
        if (orden == OrdenProductos::categoria)
            esperado = enGrupos(s);
        else
            while (s.paso())
                esperado << s.entero(0);
        for (const Forma& f : formas) {
            ListaProductos l = repo.lista(std::nullopt, false, orden, false, "");
            EXPECT_EQ(f.leer(l), esperado) << f.nombre << ", nombres y búsquedas iguales, " << orden.codigo().toStdString();
        }
    }
}

}  // namespace test_lista_productos

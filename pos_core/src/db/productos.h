#pragma once
// The only writer of products and stock movements: validated saves with their movement and outbox row,
// deletes, the register's searches, the inventory's long lists, product codes, and the unit and category
// operations over the settings `unidades`, `unidades_ocultas` and `categorias`.
#include "db/ajustes.h"
#include "db/base_local.h"
#include "modelos.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <utility>

// The inventory's list: product rowids in the order fixed when made, products read on demand in pages of 100, at
// most 20 pages kept (least recently read dropped first). Holds the shared connection handle, so a list used
// after its database was closed fails with ErrorEstado instead of touching a freed connection.
//
// A list of every product on sale in any order (RepoProductos::lista) is made from its count and its first pages;
// the rest of the order is read from the order's index when a position past them is asked for, by avanzar() in
// stretches, or at the latest just before the connection's next write, so that it is the order of the file as
// the list was made, as if read whole at once. Reading a whole order's index (11 MB by price) while the person
// waits for the first page is what this saves when the index is not in the connection's cache.
class ListaProductos {
public:
    static constexpr qsizetype kPagina = 100;
    static constexpr qsizetype kPaginasGuardadas = 20;
    // Where a product of the count is missing from the order read afterwards (the file changed through another
    // connection before the order was read through): its position reads as a vanished row.
    static constexpr qint64 kFilaAusente = std::numeric_limits<qint64>::min();

    struct Orden;  // the order's rowids and, while some are left to read, where to go on

    ListaProductos(ConexionPtr db, QList<qint64> filas);
    explicit ListaProductos(std::shared_ptr<Orden> orden);
    // Every product on sale in `orden` made from its count and first pages; none when the file lacks an index this
    // reading relies on (the caller then reads the whole order at once).
    static std::optional<ListaProductos> desdeLasPrimeras(const ConexionPtr& db, OrdenProductos orden);

    qsizetype length() const;
    // The whole order (read through first when some of it is left).
    const QList<qint64>& filas();
    bool completa() const;
    // Reads up to `cuantas` more entries of the order; true once it is whole.
    bool avanzar(qsizetype cuantas);
    // For a list about to be replaced: this connection's next write no longer waits for the rest of its order to
    // be read first. What is still asked of it afterwards is read from the file as it is then, as after another
    // connection's commit (same length, no row twice).
    void soltarDelArchivo();
    // The product at position i (0..length-1), or none when its row vanished since the list was made.
    std::optional<Producto> operator[](qsizetype i);

    // Pages currently cached, least recently read first (for tests and diagnostics).
    QList<qsizetype> paginasEnCache() const;

private:
    ConexionPtr _db;
    std::shared_ptr<Orden> _orden;
    std::list<std::pair<qsizetype, QHash<qint64, Producto>>> _paginas;
};

class RepoProductos {
public:
    explicit RepoProductos(BaseLocal& base) : base(base) {}
    BaseLocal& base;

    // Row reader of `productos` (SELECT *). Throws ErrorArgumento for a unit code it cannot read.
    static Producto desdeFila(const Sentencia& fila);
    // Normalised "name code barcode" of the search column.
    static QString textoBusqueda(const QString& nombre, const QString& sku,
                                 const std::optional<QString>& codigoBarras);

    // --- saving -------------------------------------------------------------------------------------
    Producto guardar(const Producto& producto, const Usuario& usuario,
                     const QString& origen = QStringLiteral("Edición manual"));
    // A save without validation or role check, in a savepoint of its own, returning the stored product (the
    // import itself writes through importarEnTransaccion).
    Producto upsertInterno(const Producto& producto, const Usuario& usuario, const QString& origen);
    // One row of the spreadsheet import: `previo` is the stored product of the same id, read by the caller in
    // this transaction. No savepoint of its own and no reading back: a failure must end the caller's whole
    // transaction, which the import rolls back.
    void importarEnTransaccion(const Producto& producto, const std::optional<Producto>& previo, const Usuario& usuario,
                               const QString& origen);
    void eliminar(const QString& id, const Usuario& usuario);
    // Checks one product object downloaded from the cloud with the core's rules; ErrorPos naming its code.
    static Producto revisarDesdeNube(const Json& fila);
    // Inserts one checked cloud row with an `alta` movement; no outbox row. Runs in the caller's transaction.
    void insertarDesdeNube(const Json& fila, const Usuario& usuario);
    // Writes one stock movement and returns its outbox object (user id not included).
    Json registrarMovimiento(const QString& origen, const QString& productoId, qint64 anterior, qint64 nuevo,
                             const QString& tipo, const QString& usuarioId,
                             const std::optional<QString>& referenciaId = std::nullopt);

    // --- reading ------------------------------------------------------------------------------------
    std::optional<Producto> porId(const QString& id);
    std::optional<Producto> porSku(const QString& sku);
    std::optional<Producto> porCodigoExacto(const QString& codigo);
    QList<Producto> buscar(qint64 limite, const QString& texto = QString(),
                           const std::optional<QString>& categoria = std::nullopt);
    ListaProductos lista(const std::optional<QString>& categoria, bool incluirInactivos, OrdenProductos orden,
                         bool soloStockBajo, const QString& texto);
    QList<Producto> masVendidos();
    // The answer of masVendidos read over another connection of this file (a worker's, right after its own
    // writes), with the hour it counted the month from.
    struct MasVendidosLeidos {
        QList<Producto> productos;
        qint64 hora = 0;
    };
    MasVendidosLeidos leerMasVendidos();
    // Keeps an answer read over another connection as this connection's own, so that the next masVendidos here
    // returns it without reading a month of sales again. Kept only while it holds for this connection: the same
    // hour, and nothing written over this connection since `cambiosAntes` (its cambiosPropios() before the other
    // connection began, whose writes the answer saw).
    void recordarMasVendidos(const MasVendidosLeidos& leidos, qint64 cambiosAntes);
    // Rows changed over this connection since it opened.
    qint64 cambiosPropios();
    qint64 contar();
    qint64 contarStockBajo();
    QList<QVariantMap> movimientos(const QString& productoId);
    QMap<QString, Producto> todosPorSku();
    // Products whose code or barcode is one of the values, ignoring letter case the way the database's unique
    // keys are checked (COLLATE NOCASE: ASCII letters only); in code order, as todosPorSku() lists them.
    QList<Producto> porCodigoOBarrasSinMayusculas(const QString& valor, const std::optional<QString>& otro = {});
    QString codigoNuevo();

    // --- units ----------------------------------------------------------------------------------------
    QList<Unidad> unidades(bool conOcultas = true);
    QSet<QString> unidadesOcultas();
    std::optional<Unidad> buscarUnidad(const QString& nombre);
    Unidad crearUnidad(const QString& nombre, bool decimales, const Usuario& usuario);
    Unidad corregirUnidad(const Unidad& unidad, const QString& nombre, bool decimales,
                          const Usuario& usuario);
    void quitarUnidad(const Unidad& unidad, const Usuario& usuario);
    void mostrarUnidad(const Unidad& unidad, bool mostrar, const Usuario& usuario);
    void usarUnidades(const QList<std::pair<QString, bool>>& pares, const Usuario& usuario);
    qint64 contarConUnidad(const Unidad& unidad);

    // --- categories -----------------------------------------------------------------------------------
    QStringList categorias(bool soloConProductos = false);
    std::optional<QString> categoriaExistente(const QString& nombre);
    QString crearCategoria(const QString& nombre, const Usuario& usuario);
    qint64 renombrarCategoria(const QString& anterior, const QString& nuevo, const Usuario& usuario);
    void quitarCategoria(const QString& nombre, const Usuario& usuario);
    qint64 contarEnCategoria(const QString& nombre);

    // Orders category names by their normalised form.
    static bool _compararCategorias(const QString& a, const QString& b);
    // WHERE clause (or "") and its parameters for a search text, category, low-stock and inactive flags.
    static std::pair<QString, QStringList> _filtro(const QString& texto,
                                                   const std::optional<QString>& categoria,
                                                   bool soloStockBajo, bool incluirInactivos);
    void _recordarCategoria(const QString& nombre);

private:
    Producto _upsert(const Producto& producto, const Usuario& usuario, const QString& origen,
                     const QString& tipo);
    void _actualizarCambiadas(const Producto& producto, const QString& busqueda, qint64 ahora);
    // `previo` is the stored row read by the caller within the same transaction.
    Producto _upsert(const Producto& producto, const std::optional<Producto>& previo, const Usuario& usuario,
                     const QString& origen, const QString& tipo);
    // Writes the row, its movement and outbox row; returns the product's outbox object.
    Json _escribir(const Producto& producto, const std::optional<Producto>& previo, const Usuario& usuario,
                   const QString& origen, const QString& tipo, qint64 ahora);
    QStringList _leerLista(const ajustes::Texto& ajuste);
    static QStringList _listaDesde(const std::optional<QString>& texto);
    void _guardarLista(const ajustes::Texto& ajuste, const QStringList& valores);
    void _guardarOcultas(QSet<QString> ocultas);

    // The category list as last read by _recordarCategoria: its stored text and its names.
    bool _categoriasLeidasYa = false;
    std::optional<QString> _textoCategorias;
    QStringList _categoriasLeidas;
};

namespace productos {
// "P" + the number padded to five digits.
QString codigoP(qint64 numero);
// 1 + the highest number among codes of the exact form "P" + digits (1 when there is none). Numbers beyond
// 15 digits are left out so that a typed giant code never stops code generation.
qint64 siguienteNumeroCodigoP(const QStringList& codigos);
} // namespace productos

// The inventory's list (ListaProductos): its order, whole or read from its first pages, and its pages of products.
#include "db/productos.h"
#include "dinero.h"

#include <QDebug>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <functional>
#include <limits>

// The order of every product on sale, read in stretches through the order's index. A stretch starts at the key of
// the last entry read and skips by count the entries of that key already read: the index's own order, which is
// the whole list's (the sort key, name ignoring case, then the search column, which holds the unique code). A
// price order's key is the price alone; the others' is the whole sort key, so a stretch starts right at the last
// entry however many products share a name or a stock. The order by category walks its groups one after the
// other, each in name order through the products' index by category; the groups' order is fixed
// when the list is made. The count, the groups and the first stretch are read in one transaction, so they
// describe the same file.
struct ListaProductos::Orden {
    ConexionPtr db;
    QList<qint64> filas;
    qsizetype largo = 0;
    bool completa = true;
    // Where to go on while the order is not whole: the statement (bound: the key reached, how many, how many
    // entries of that key to skip), the key of the last entry read (the number when the order starts with one,
    // then the name and the search column as stored when the key has them) and how many entries of it were read.
    const char* continuar = nullptr;
    bool conNumero = false;
    bool conNombre = false;
    qint64 numero = 0;
    QByteArray nombre;
    QByteArray busqueda;
    qint64 iguales = 0;
    // By category: each group's exact text and the name and search column of its first entry, in the list's
    // order, and the group being read (the statement's first bound value).
    struct Grupo {
        QByteArray categoria, nombre, busqueda;
    };
    QList<Grupo> grupos;
    qsizetype grupo = 0;
    bool porGrupos = false;
    // The file as the list was made: other connections' commits (data_version) and this connection's changes.
    qint64 version = 0;
    qint64 cambios = 0;
    std::shared_ptr<std::function<void()>> antesDeEscribir;

    // Every product on sale in `orden` from its first pages. Null when the file lacks
    // an index this reading relies on (made by an older build): the caller then reads the whole order at once.
    static std::shared_ptr<Orden> desdeLasPrimeras(const ConexionPtr& db, OrdenProductos orden);
    bool avanzar(qsizetype cuantas);

private:
    qint64 versionActual() const;
    // Binds the key reached, then how many and how many to skip.
    void enlazarClave(Sentencia& s, qint64 cuantas, qint64 saltar) const;
    // Appends a stretch's rows (at most up to the count), skipping rows already listed when `vistas` is given;
    // the number of rows the statement gave.
    qsizetype leer(Sentencia& s, const QSet<qint64>* vistas);
    // By category: the groups in the list's order, and up to `pedidas` entries from the group and key reached on
    // (every one left when `vistas` is given, skipping rows already listed).
    void leerGrupos();
    void leerEnGrupos(qsizetype pedidas, const QSet<qint64>* vistas);
    void empezarGrupo(qsizetype g);
    // Whole: positions the rest no longer has read as vanished rows.
    void terminar();
};

qint64 ListaProductos::Orden::versionActual() const {
    Sentencia v(db, "PRAGMA data_version");
    v.paso();
    return v.entero(0);
}

namespace {
// How an order is read from its first pages: the index it walks, the first stretch (bound: how many) and the
// next ones (bound: the key reached, how many, how many of that key to skip), and the key's columns after the
// rowid: a number first or not, then the name and the search column or not. A row-value comparison walks the
// index from the key only when the name's collation is on the bound value, not on the column.
struct LecturaPorPasos {
    const char* indice;
    const char* primera;
    const char* continuar;
    bool conNumero;
    bool conNombre;
    bool porGrupos = false;
};
std::optional<LecturaPorPasos> lecturaPorPasos(OrdenProductos orden) {
    switch (orden) {
    case OrdenProductos::categoria:
        // Its groups come first (Orden::leerGrupos); then every stretch reads within one group.
        return LecturaPorPasos{
            "productos_orden_categoria", nullptr,
            "SELECT rowid, nombre, busqueda FROM productos INDEXED BY productos_orden_categoria "
            "WHERE activo = 1 AND categoria = ? AND (nombre, busqueda) >= (? COLLATE NOCASE, ?) "
            "ORDER BY nombre COLLATE NOCASE, busqueda LIMIT ? OFFSET ?",
            false, true, true};
    case OrdenProductos::nombre:
        return LecturaPorPasos{
            "productos_orden_nombre",
            "SELECT rowid, nombre, busqueda FROM productos INDEXED BY productos_orden_nombre "
            "WHERE activo = 1 ORDER BY nombre COLLATE NOCASE, busqueda LIMIT ?",
            "SELECT rowid, nombre, busqueda FROM productos INDEXED BY productos_orden_nombre "
            "WHERE activo = 1 AND (nombre, busqueda) >= (? COLLATE NOCASE, ?) "
            "ORDER BY nombre COLLATE NOCASE, busqueda LIMIT ? OFFSET ?",
            false, true};
    case OrdenProductos::precioMenor:
        return LecturaPorPasos{
            "productos_orden_precio",
            "SELECT rowid, precio FROM productos INDEXED BY productos_orden_precio "
            "WHERE activo = 1 ORDER BY precio, nombre COLLATE NOCASE, busqueda LIMIT ?",
            "SELECT rowid, precio FROM productos INDEXED BY productos_orden_precio "
            "WHERE activo = 1 AND precio >= ? ORDER BY precio, nombre COLLATE NOCASE, busqueda LIMIT ? OFFSET ?",
            true, false};
    case OrdenProductos::precioMayor:
        return LecturaPorPasos{
            "productos_orden_precio_mayor",
            "SELECT rowid, precio FROM productos INDEXED BY productos_orden_precio_mayor "
            "WHERE activo = 1 ORDER BY precio DESC, nombre COLLATE NOCASE, busqueda LIMIT ?",
            "SELECT rowid, precio FROM productos INDEXED BY productos_orden_precio_mayor "
            "WHERE activo = 1 AND precio <= ? ORDER BY precio DESC, nombre COLLATE NOCASE, busqueda LIMIT ? OFFSET ?",
            true, false};
    case OrdenProductos::stockMenor:
        return LecturaPorPasos{
            "productos_orden_stock",
            "SELECT rowid, stock_milesimas, nombre, busqueda FROM productos INDEXED BY productos_orden_stock "
            "WHERE activo = 1 ORDER BY stock_milesimas, nombre COLLATE NOCASE, busqueda LIMIT ?",
            "SELECT rowid, stock_milesimas, nombre, busqueda FROM productos INDEXED BY productos_orden_stock "
            "WHERE activo = 1 AND (stock_milesimas, nombre, busqueda) >= (?, ? COLLATE NOCASE, ?) "
            "ORDER BY stock_milesimas, nombre COLLATE NOCASE, busqueda LIMIT ? OFFSET ?",
            true, true};
    }
    return std::nullopt;
}

// Equal as the NOCASE collation compares: byte by byte with only ASCII letters folded.
bool igualesSinMayusculas(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && sqlite3_strnicmp(a.constData(), b.constData(), int(a.size())) == 0;
}

// Compared as the NOCASE collation compares (the shorter first when one begins the other).
int compararSinMayusculas(const QByteArray& a, const QByteArray& b) {
    const int r = sqlite3_strnicmp(a.constData(), b.constData(), int(std::min(a.size(), b.size())));
    return r != 0 ? r : (a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0);
}
}  // namespace

std::shared_ptr<ListaProductos::Orden> ListaProductos::Orden::desdeLasPrimeras(const ConexionPtr& db,
                                                                              OrdenProductos orden) {
    const std::optional<LecturaPorPasos> lectura = lecturaPorPasos(orden);
    if (!lectura)
        return nullptr;
    auto o = std::make_shared<Orden>();
    o->db = db;
    o->continuar = lectura->continuar;
    o->conNumero = lectura->conNumero;
    o->conNombre = lectura->conNombre;
    o->porGrupos = lectura->porGrupos;
    // Products on sale counted from their partial index, a sixth of the order's index.
    const char* contar = "SELECT COUNT(*) FROM productos INDEXED BY productos_en_venta WHERE activo = 1";
    {
        // From the schema in memory: no page of the file is read.
        Sentencia hay(db, "SELECT COUNT(*) FROM pragma_index_list('productos') WHERE name IN "
                          "('productos_en_venta', ?)");
        hay.args(QString::fromLatin1(lectura->indice));
        hay.paso();
        if (hay.entero(0) != 2)
            return nullptr;
    }
    const qsizetype pedidas = 2 * kPagina;
    Sentencia(db, "SAVEPOINT lista_por_pasos").ejecutar();
    try {
        {
            Sentencia n(db, contar);
            n.paso();
            o->largo = n.entero(0);
        }
        o->version = o->versionActual();
        if (o->porGrupos) {
            o->completa = false;
            o->leerGrupos();
            o->leerEnGrupos(pedidas, nullptr);
        } else {
            Sentencia s(db, lectura->primera);
            s.args(qint64(pedidas));
            o->completa = o->leer(s, nullptr) < pedidas;
        }
        Sentencia(db, "RELEASE lista_por_pasos").ejecutar();
    } catch (...) {
        try {
            Sentencia(db, "ROLLBACK TO lista_por_pasos").ejecutar();
            Sentencia(db, "RELEASE lista_por_pasos").ejecutar();
        } catch (const std::exception& e) {
            qWarning() << "No se pudo cerrar la lectura de la lista:" << e.what();
        }
        throw;
    }
    o->cambios = sqlite3_total_changes64(db->raw());
    if (o->completa || o->filas.size() >= o->largo) {
        o->terminar();
        return o;
    }
    // Before this connection writes, the rest is read from the file as the list was made. A failure there is left
    // to the list's next read, which then finds the file changed.
    Orden* yo = o.get();
    o->antesDeEscribir = std::make_shared<std::function<void()>>([yo] {
        try {
            yo->avanzar(std::numeric_limits<qsizetype>::max());
        } catch (const std::exception& e) {
            qWarning() << "No se pudo terminar de leer el orden de la lista:" << e.what();
        }
    });
    db->antesDeEscribir(o->antesDeEscribir);
    return o;
}

void ListaProductos::Orden::leerGrupos() {
    // One seek per category: the next category with a product on sale and its first such entry by name (the
    // inactive entries on the way are passed over within the index). The first category may be the empty text, so
    // the first seek takes it inclusively.
    const char* const primera = "SELECT categoria, nombre, busqueda FROM productos INDEXED BY productos_orden_categoria "
                                "WHERE activo = 1 AND categoria >= '' ORDER BY categoria, nombre COLLATE NOCASE, "
                                "busqueda LIMIT 1";
    const char* const siguiente = "SELECT categoria, nombre, busqueda FROM productos INDEXED BY "
                                  "productos_orden_categoria WHERE activo = 1 AND categoria > ? ORDER BY categoria, "
                                  "nombre COLLATE NOCASE, busqueda LIMIT 1";
    struct Clave {
        QString normalizada;
        Grupo grupo;
    };
    QList<Clave> claves;
    for (;;) {
        Sentencia s(db, claves.isEmpty() ? primera : siguiente);
        if (!claves.isEmpty())
            s.bind(1, QString::fromUtf8(claves.last().grupo.categoria));
        if (!s.paso())
            break;
        Grupo g{s.blob(0), s.blob(1), s.blob(2)};
        QString normalizada = dinero::normalizarTexto(QString::fromUtf8(g.categoria));
        claves.append({std::move(normalizada), std::move(g)});
    }
    // Groups by their normalised text; equal ones in the order of their first entries by name, the order the name
    // index gives them (name ignoring case, search column, then the exact category).
    std::sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) {
        if (a.normalizada != b.normalizada)
            return a.normalizada < b.normalizada;
        if (const int r = compararSinMayusculas(a.grupo.nombre, b.grupo.nombre))
            return r < 0;
        if (a.grupo.busqueda != b.grupo.busqueda)
            return a.grupo.busqueda < b.grupo.busqueda;
        return a.grupo.categoria < b.grupo.categoria;
    });
    grupos.clear();
    for (Clave& c : claves)
        grupos << std::move(c.grupo);
    empezarGrupo(0);
}

void ListaProductos::Orden::empezarGrupo(qsizetype g) {
    grupo = g;
    if (g < grupos.size()) {
        nombre = grupos[g].nombre;
        busqueda = grupos[g].busqueda;
    }
    iguales = 0;
}

void ListaProductos::Orden::leerEnGrupos(qsizetype pedidas, const QSet<qint64>* vistas) {
    while (grupo < grupos.size() && filas.size() < largo && (vistas || pedidas > 0)) {
        Sentencia s(db, continuar);
        enlazarClave(s, vistas ? -1 : qint64(pedidas), vistas ? 0 : iguales);
        const qsizetype dadas = leer(s, vistas);
        if (vistas || dadas < pedidas)
            empezarGrupo(grupo + 1);  // this group is read through
        if (!vistas)
            pedidas -= dadas;
    }
    if (grupo >= grupos.size() || filas.size() >= largo)
        terminar();
}

void ListaProductos::Orden::enlazarClave(Sentencia& s, qint64 cuantas, qint64 saltar) const {
    int i = 1;
    if (porGrupos)
        s.bind(i++, QString::fromUtf8(grupos[grupo].categoria));
    if (conNumero)
        s.bind(i++, numero);
    if (conNombre) {
        s.bind(i++, QString::fromUtf8(nombre));
        s.bind(i++, QString::fromUtf8(busqueda));
    }
    s.bind(i++, cuantas);
    s.bind(i, saltar);
}

qsizetype ListaProductos::Orden::leer(Sentencia& s, const QSet<qint64>* vistas) {
    qsizetype dadas = 0;
    const int columnaNombre = conNumero ? 2 : 1;
    while (s.paso()) {
        ++dadas;
        const qint64 n = conNumero ? s.entero(1) : 0;
        QByteArray nm, bq;
        if (conNombre) {
            nm = s.blob(columnaNombre);
            bq = s.blob(columnaNombre + 1);
        }
        if (iguales > 0 && n == numero && (!conNombre || (bq == busqueda && igualesSinMayusculas(nm, nombre)))) {
            ++iguales;
        } else {
            numero = n;
            nombre = std::move(nm);
            busqueda = std::move(bq);
            iguales = 1;
        }
        const qint64 fila = s.entero(0);
        if (filas.size() < largo && !(vistas && vistas->contains(fila)))
            filas << fila;
    }
    return dadas;
}

bool ListaProductos::Orden::avanzar(qsizetype cuantas) {
    if (completa)
        return true;
    if (versionActual() == version && sqlite3_total_changes64(db->raw()) == cambios) {
        const qsizetype pedidas = std::clamp<qsizetype>(cuantas, 1, largo - filas.size());
        if (porGrupos) {
            leerEnGrupos(pedidas, nullptr);
            return completa;
        }
        Sentencia s(db, continuar);
        enlazarClave(s, qint64(pedidas), iguales);
        if (leer(s, nullptr) < pedidas || filas.size() >= largo)
            terminar();
        return completa;
    }
    // The file changed before the order was read through. This connection reads the rest before it writes, so
    // only another connection's commit gets here: the rest then comes from the file as it is, from the key
    // reached on, without repeating a row already listed, and the list keeps the length it was made with.
    const QSet<qint64> vistas(filas.cbegin(), filas.cend());
    if (porGrupos) {
        // The groups as the list was made: a category that appeared since is not among them.
        leerEnGrupos(0, &vistas);
        terminar();
        return true;
    }
    Sentencia s(db, continuar);
    enlazarClave(s, -1, 0);
    leer(s, &vistas);
    terminar();
    return true;
}

void ListaProductos::Orden::terminar() {
    while (filas.size() < largo)
        filas << kFilaAusente;
    completa = true;
    antesDeEscribir.reset();
}

ListaProductos::ListaProductos(ConexionPtr db, QList<qint64> filas) : _db(std::move(db)), _orden(std::make_shared<Orden>()) {
    _orden->db = _db;
    _orden->largo = filas.size();
    _orden->filas = std::move(filas);
}

ListaProductos::ListaProductos(std::shared_ptr<Orden> orden) : _db(orden->db), _orden(std::move(orden)) {}

std::optional<ListaProductos> ListaProductos::desdeLasPrimeras(const ConexionPtr& db, OrdenProductos orden) {
    if (auto o = Orden::desdeLasPrimeras(db, orden))
        return ListaProductos(std::move(o));
    return std::nullopt;
}

qsizetype ListaProductos::length() const { return _orden->largo; }

bool ListaProductos::completa() const { return _orden->completa; }

bool ListaProductos::avanzar(qsizetype cuantas) { return _orden->avanzar(cuantas); }

void ListaProductos::soltarDelArchivo() { _orden->antesDeEscribir.reset(); }

const QList<qint64>& ListaProductos::filas() {
    while (!_orden->avanzar(std::numeric_limits<qsizetype>::max())) {
    }
    return _orden->filas;
}

std::optional<Producto> ListaProductos::operator[](qsizetype i) {
    if (i < 0 || i >= _orden->largo)
        throw ErrorArgumento(QStringLiteral("Posición fuera de la lista: %1").arg(i));
    const QList<qint64>& orden = _orden->filas;
    const qsizetype pagina = i / kPagina;
    auto it =
        std::find_if(_paginas.begin(), _paginas.end(), [&](const auto& p) { return p.first == pagina; });
    if (it != _paginas.end()) {
        _paginas.splice(_paginas.end(), _paginas, it); // most recently read goes last
    } else {
        const qsizetype desde = pagina * kPagina;
        const qsizetype hasta = std::min(desde + kPagina, _orden->largo);
        while (orden.size() < hasta && !_orden->avanzar(hasta - orden.size())) {
        }
        QStringList ids;
        for (qsizetype k = desde; k < hasta; ++k)
            if (orden[k] != kFilaAusente)
                ids << QString::number(orden[k]);
        // Only integer rowids are pasted into the SQL text.
        Sentencia s(_db, QStringLiteral("SELECT rowid AS fila, * FROM productos WHERE rowid IN (") +
                             ids.join(QLatin1Char(',')) + QLatin1Char(')'));
        QHash<qint64, Producto> mapa;
        while (s.paso())
            mapa.insert(s.entero("fila"), RepoProductos::desdeFila(s));
        _paginas.emplace_back(pagina, std::move(mapa));
        if (qsizetype(_paginas.size()) > kPaginasGuardadas)
            _paginas.pop_front();
    }
    const auto& mapa = _paginas.back().second;
    const auto p = mapa.constFind(orden[i]);
    if (p == mapa.constEnd())
        return std::nullopt;
    return *p;
}

QList<qsizetype> ListaProductos::paginasEnCache() const {
    QList<qsizetype> r;
    for (const auto& p : _paginas)
        r << p.first;
    return r;
}

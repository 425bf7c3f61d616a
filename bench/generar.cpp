// Writes the realistic large till the benchmarks read: products in 40 categories with Spanish names,
// two years of confirmed sales with their lines, payments, stock movements and outbox rows, and customers.
// The schema comes from the program itself (Pos::abrir); rows are written through the bare sqlite3 API in
// one transaction so that generating takes seconds, not the hours the one-by-one path would.
//   tarvo_generar <file.sqlite> [scale]      scale 1 = 100 000 products, 200 000 sales, 5 000 customers
#include "comun.h"
#include "carrito.h"
#include "db/clientes.h"
#include "db/productos.h"
#include "pos.h"
#include "tiempo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <cstdio>
#include <random>

using banco::revisar;

namespace {

// Product i takes entry i % 40, so the length here and that modulus must stay equal.
const char* const kCategorias[40] = {
    "Abarrotes", "Lácteos", "Carnes", "Pescados", "Frutas", "Verduras", "Panadería", "Bebidas", "Licores",
    "Snacks", "Dulces", "Congelados", "Limpieza", "Higiene personal", "Mascotas", "Bebés", "Ferretería",
    "Pinturas", "Electricidad", "Gasfitería", "Jardín", "Librería", "Juguetería", "Bazar", "Cocina",
    "Menaje", "Ropa", "Calzado", "Deportes", "Farmacia", "Perfumería", "Tecnología", "Celulares",
    "Computación", "Automóvil", "Camping", "Regalos", "Cumpleaños", "Temporada", "Ofertas"};
const char* const kSustantivos[] = {
    "Arroz", "Fideos", "Aceite", "Azúcar", "Harina", "Leche", "Yogur", "Queso", "Mantequilla", "Jamón",
    "Pollo", "Vacuno", "Salmón", "Manzana", "Plátano", "Palta", "Tomate", "Cebolla", "Pan", "Galletas",
    "Jugo", "Bebida", "Agua", "Cerveza", "Vino", "Papas fritas", "Chocolate", "Helado", "Detergente",
    "Cloro", "Champú", "Jabón", "Pañales", "Alimento perro", "Alimento gato", "Martillo", "Tornillos",
    "Clavos", "Pintura", "Brocha", "Ampolleta", "Enchufe", "Cable", "Llave de paso", "Manguera", "Cuaderno",
    "Lápiz", "Pelota", "Muñeca", "Olla", "Sartén", "Taza", "Polera", "Calcetines", "Zapatillas", "Cargador",
    "Audífonos", "Mouse", "Teclado", "Aceite motor", "Carpa", "Linterna", "Globo", "Vela", "Té", "Café"};
const char* const kMarcas[] = {"Andina", "del Sur", "Cordillera", "Pacífico", "Austral", "Valle Central", "Los Andes",
                               "Maipo", "Atacama", "Patagonia", "Chiloé", "Biobío", "Aconcagua", "Elqui", "Ñuble"};
const char* const kVariantes[] = {"Clásico", "Light", "Integral", "Premium", "Familiar", "Económico", "Extra",
                                  "Natural", "Orgánico", "Tradicional", "Sin azúcar", "Reforzado", "Suave", "Intenso"};
const char* const kTamanos[] = {"100 g", "250 g", "500 g", "1 kg", "2 kg", "5 kg", "250 ml", "500 ml", "1 L",
                                "1,5 L", "3 L", "6 un", "12 un", "24 un", "talla M", "talla L", "N° 2", "N° 5"};
const char* const kNombres[] = {"María", "José", "Juan", "Ana", "Camila", "Diego", "Valentina", "Matías", "Sofía",
                                "Benjamín", "Isidora", "Tomás", "Catalina", "Vicente", "Francisca", "Joaquín"};
const char* const kApellidos[] = {"González", "Muñoz", "Rojas", "Díaz", "Pérez", "Soto", "Contreras", "Silva",
                                  "Martínez", "Sepúlveda", "Morales", "Rodríguez", "López", "Fuentes", "Araya"};

// N is deduced from the array, so a list can grow without touching the callers. Each call uses up
// one draw of the generator, so an added or removed call changes the data that follows it.
template <std::size_t N> const char* elegir(const char* const (&lista)[N], std::mt19937_64& r) {
    return lista[r() % N];
}

// A prepared statement of the generator, reused row after row.
class Ins {
public:
    Ins(sqlite3* db, const char* sql) : _db(db) { revisar(db, sqlite3_prepare_v2(db, sql, -1, &_st, nullptr)); }
    ~Ins() { sqlite3_finalize(_st); }
    // The setters return the object so that a row reads as one chain ending in correr(). Parameter
    // indexes start at 1, as SQLite counts them.
    Ins& t(int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed on
        // return, before the statement runs.
        revisar(_db, sqlite3_bind_text(_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Ins& n(int i, qint64 v) {
        revisar(_db, sqlite3_bind_int64(_st, i, v));
        return *this;
    }
    Ins& nulo(int i) {
        revisar(_db, sqlite3_bind_null(_st, i));
        return *this;
    }
    // Runs the statement and resets it, without which the next bind would be refused. A reset
    // keeps the bound values, so a parameter not bound again repeats the previous row's value;
    // optional columns therefore need nulo().
    void correr() {
        revisar(_db, sqlite3_step(_st));
        sqlite3_reset(_st);
    }

private:
    sqlite3* _db;
    sqlite3_stmt* _st = nullptr;
};

// Weights the digits from the right by 2 to 7, starting over at 2, and takes 11 minus the sum
// modulo 11. For 8000000 the 8 is the seventh digit and weighs 2, so the sum is 16, the remainder
// 5 and the result "8000000-6". A result of 11 is written 0 and one of 10 is written K.
QString rutDe(int n) {
    // Check digit so that the data looks like real identity numbers.
    int suma = 0, m = 2;
    for (int x = n; x > 0; x /= 10) {
        suma += (x % 10) * m;
        m = m == 7 ? 2 : m + 1;
    }
    const int d = 11 - suma % 11;
    const QString dv = d == 11 ? QStringLiteral("0") : d == 10 ? QStringLiteral("K") : QString::number(d);
    return QString::number(n) + QLatin1Char('-') + dv;
}

}  // namespace

// Customers and products are written before the sales that refer to them, and final stocks last.
// An SQLite error throws out of main and ends the run; the partial file it leaves is deleted by
// the next run on the same path.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: tarvo_generar <archivo.sqlite> [escala]\n");
        return 2;
    }
    const QString ruta = QString::fromLocal8Bit(argv[1]);
    const double escala = argc > 2 ? std::atof(argv[2]) : 1.0;
    // atof gives 0 for text that is not a number, and Tamano then falls back to its minimums of
    // 1000 products, 1000 sales and 100 customers.
    const banco::Tamano tam(escala);
    // The -wal and -shm companions go too, since a leftover log must not be taken for the new
    // file's own.
    for (const char* sufijo : {"", "-wal", "-shm"})
        QFile::remove(ruta + QLatin1String(sufijo));
    Pos::abrir(ruta)->cerrar();  // the program's own schema, migrated to its last version

    sqlite3* db = nullptr;
    revisar(db, sqlite3_open(ruta.toUtf8().constData(), &db));
    // No journal while generating (a failed run is simply generated again); the till's WAL mode is set back
    // at the end.
    revisar(db, sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -1000000; BEGIN;",
                             nullptr, nullptr, nullptr));
    // The fixed seed repeats the same draws on each run at a given scale. Ids from nuevoId() do
    // not come from this generator.
    std::mt19937_64 r(20261217);

    const QTimeZone zona("America/Santiago");
    const qint64 fin = QDateTime(QDate(2026, 12, 1), QTime(0, 0), zona).toMSecsSinceEpoch();
    // Days are a flat 86400000 ms, so while Santiago is on winter time their boundaries fall an
    // hour away from local midnight.
    const qint64 inicio = fin - 730LL * 86400000;
    const QString admin = QStringLiteral("u-admin");

    // Customers.
    {
        // The statements live in blocks so that they are finalized before sqlite3_close, which
        // refuses to close a connection with statements still open.
        Ins c(db, "INSERT INTO clientes (id, nombre, rut, telefono, activo, busqueda, creado_ms, actualizado_ms) "
                  "VALUES (?,?,?,?,1,?,?,?)");
        for (int i = 0; i < tam.clientes; ++i) {
            const QString nombre = QString::fromUtf8(elegir(kNombres, r)) + QLatin1Char(' ') +
                                   QString::fromUtf8(elegir(kApellidos, r)) + QLatin1Char(' ') +
                                   QString::fromUtf8(elegir(kApellidos, r));
            // Steps of 37 from 8000000 give each customer a different number: 8000000, 8000037,
            // 8000074.
            const QString rut = rutDe(8000000 + i * 37);
            c.t(1, QStringLiteral("c-%1").arg(i)).t(2, nombre).t(3, rut).t(4, QStringLiteral("+5699%1").arg(1000000 + i))
                .t(5, RepoClientes::textoBusqueda(nombre, rut, std::nullopt)).n(6, inicio).n(7, inicio).correr();
        }
    }

    // Products with their opening movement and outbox row.
    struct Prod {
        QString id, sku, nombre;
        qint64 precio;
        qint64 stock;
    };
    // Holds only the active products, with a running stock that the sales below lower and the last
    // loop writes back.
    std::vector<Prod> prods;
    prods.reserve(tam.productos);
    {
        Ins p(db, "INSERT INTO productos (id, sku, codigo_barras, nombre, categoria, unidad, precio, stock_milesimas, "
                  "stock_minimo_milesimas, activo, busqueda, creado_ms, actualizado_ms, costo) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Ins m(db, "INSERT INTO movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas, "
                  "stock_nuevo_milesimas, origen, referencia_id, usuario_id, creado_ms) "
                  "VALUES (?,?,'alta',?,0,?,'Edición manual',NULL,?,?)");
        Ins o(db, "INSERT INTO sync_outbox (op_id, tipo, entidad_id, payload, creado_ms, enviado_ms) VALUES (?,?,?,?,?,?)");
        for (int i = 0; i < tam.productos; ++i) {
            Prod x;
            x.id = carrito::nuevoId();
            x.sku = banco::skuDe(i);
            x.nombre = QString::fromUtf8(elegir(kSustantivos, r)) + QLatin1Char(' ') + QString::fromUtf8(elegir(kMarcas, r)) +
                       QLatin1Char(' ') + QString::fromUtf8(elegir(kVariantes, r)) + QLatin1Char(' ') +
                       QString::fromUtf8(elegir(kTamanos, r));
            // Multiples of 10 from 50 to 30040. As sales take whole units, their totals are
            // multiples of 10 as well.
            x.precio = qint64(r() % 3000 + 5) * 10;
            // Opens with 1000 to 1499 units, kept in thousandths. At scale 1, 200000 sales
            // averaging 4.5 lines of 2 units take about 18 units from each of the 98000 active
            // products, so stock stays well above zero.
            x.stock = qint64(r() % 500 + 1000) * 1000;
            const QString barras = banco::barrasDe(i);
            const QString categoria = QString::fromUtf8(kCategorias[i % 40]);
            const bool activo = banco::activoDe(i);
            const qint64 creado = inicio + qint64(r() % 86400000);
            const QString unidad = i % 10 == 0 ? QStringLiteral("kilo") : QStringLiteral("unidad");
            p.t(1, x.id).t(2, x.sku).t(3, barras).t(4, x.nombre).t(5, categoria).t(6, unidad).n(7, x.precio)
                .n(8, x.stock).n(9, qint64(r() % 20) * 1000).n(10, activo ? 1 : 0)
                .t(11, RepoProductos::textoBusqueda(x.nombre, x.sku, barras)).n(12, creado).n(13, creado)
                .n(14, x.precio * 6 / 10).correr();
            // The opening movement goes from 0 to the initial stock, so its delta and new stock
            // are the same number; the sale movements continue from there.
            m.t(1, carrito::nuevoId()).t(2, x.id).n(3, x.stock).n(4, x.stock).t(5, admin).n(6, creado).correr();
            Json datos;
            datos["producto"] = {{"id", x.id.toStdString()}, {"sku", x.sku.toStdString()},
                                 {"nombre", x.nombre.toStdString()}, {"precio", x.precio}};
            // The same instant is bound as creado_ms and enviado_ms, so no outbox row is left with
            // an empty sending time. The sales do likewise.
            o.t(1, carrito::nuevoId()).t(2, QStringLiteral("producto")).t(3, x.id)
                .t(4, BaseLocal::aTexto(datos)).n(5, creado).n(6, creado).correr();
            // Comes last because it moves x away. Inactive products stay out, so no sale contains
            // one and their stock keeps its opening value.
            if (activo)
                prods.push_back(std::move(x));
        }
    }

    // One closed shift a day; two years of confirmed sales spread over them, folio in time order.
    {
        Ins t(db, "INSERT INTO turnos (id, numero, estado, abierto_ms, abierto_por, fondo_inicial, cerrado_ms, "
                  "cerrado_por) VALUES (?,?,'cerrado',?,?,20000,?,?)");
        Ins v(db, "INSERT INTO ventas (id, folio, estado, turno_id, usuario_id, usuario_nombre, creada_ms, "
                  "confirmada_ms, subtotal, ajuste_redondeo, total, cliente_id, cliente_nombre) "
                  "VALUES (?,?,'confirmada',?,?,'Administrador',?,?,?,0,?,?,?)");
        Ins it(db, "INSERT INTO venta_items (id, venta_id, orden, producto_id, sku, nombre, unidad, precio_unitario, "
                   "cantidad_milesimas, total_linea) VALUES (?,?,?,?,?,?,'unidad',?,?,?)");
        Ins pg(db, "INSERT INTO pagos (id, venta_id, medio, monto, recibido, vuelto, creado_ms) VALUES (?,?,?,?,?,?,?)");
        Ins mv(db, "INSERT INTO movimientos_stock (id, producto_id, tipo, delta_milesimas, stock_anterior_milesimas, "
                   "stock_nuevo_milesimas, origen, referencia_id, usuario_id, creado_ms) "
                   "VALUES (?,?,'venta',?,?,?,?,?,?,?)");
        Ins o(db, "INSERT INTO sync_outbox (op_id, tipo, entidad_id, payload, creado_ms, enviado_ms) "
                  "VALUES (?,'venta',?,?,?,?)");
        Ins stock(db, "UPDATE productos SET stock_milesimas = ? WHERE id = ?");
        const int dias = 730;
        // Position d holds the id of day d's shift, which lets a sale find its shift by day
        // number.
        QStringList turnos;
        for (int d = 0; d < dias; ++d) {
            const QString id = carrito::nuevoId();
            // Day 0 opens 9 hours after inicio and closes 12 hours after that.
            const qint64 abre = inicio + d * 86400000LL + 9 * 3600000LL;
            t.t(1, id).n(2, d + 1).n(3, abre).t(4, admin).n(5, abre + 12 * 3600000LL).t(6, admin).correr();
            turnos << id;
        }
        const char* const medios[] = {"efectivo", "tarjeta", "transferencia"};
        for (int k = 0; k < tam.ventas; ++k) {
            // Places each sale in the middle of an equal slice of the period. With 200000 sales a
            // slice is 315360 ms, so the first falls 157680 ms after inicio and the last the same
            // distance before fin. Time grows with k, which keeps the folios in time order.
            const qint64 cuando = inicio + qint64((double(k) + 0.5) / tam.ventas * (fin - inicio));
            // The last sale falls within day 729; the min keeps the index inside turnos whatever
            // the rounding.
            const int dia = std::min(dias - 1, int((cuando - inicio) / 86400000LL));
            const QString id = carrito::nuevoId();
            const int nLineas = int(r() % 8) + 1;
            qint64 total = 0;
            const QString origen = QStringLiteral("Venta folio %1").arg(k + 1);
            Json items = Json::array();
            for (int l = 0; l < nLineas; ++l) {
                // Must be a reference: the stock lowered here is what the product's next movement
                // starts from, even when it comes up twice in one sale.
                Prod& p = prods[r() % prods.size()];
                const qint64 cant = qint64(r() % 3 + 1) * 1000;
                // Quantities are thousandths, so 2 units at 1990 give 1990 * 2000 / 1000 = 3980.
                // The division is exact because cant is a multiple of 1000.
                const qint64 linea = p.precio * cant / 1000;
                total += linea;
                it.t(1, carrito::nuevoId()).t(2, id).n(3, l).t(4, p.id).t(5, p.sku).t(6, p.nombre).n(7, p.precio)
                    .n(8, cant).n(9, linea).correr();
                // Each movement starts where the previous one ended: with 1200000 in stock,
                // selling 2000 records a delta of -2000 and a new stock of 1198000.
                const qint64 antes = p.stock;
                p.stock -= cant;
                mv.t(1, carrito::nuevoId()).t(2, p.id).n(3, -cant).n(4, antes).n(5, p.stock).t(6, origen).t(7, id)
                    .t(8, admin).n(9, cuando).correr();
                items.push_back({{"producto_id", p.id.toStdString()}, {"cantidad_milesimas", cant}, {"total_linea", linea}});
            }
            const bool conCliente = k % 7 == 0;
            // Drawn even for a sale without a customer, so the number of draws does not depend on
            // conCliente.
            const int cli = int(r() % tam.clientes);
            // The sale is inserted after its lines because the total is known only then. This
            // connection does not turn on foreign key checks, which SQLite leaves off by default.
            v.t(1, id).n(2, k + 1).t(3, turnos[dia]).t(4, admin).n(5, cuando).n(6, cuando).n(7, total).n(8, total);
            // Both branches must bind 9 and 10, or a sale without a customer would carry over the
            // one bound before it.
            if (conCliente)
                v.t(9, QStringLiteral("c-%1").arg(cli)).t(10, QStringLiteral("Cliente %1").arg(cli));
            else
                v.nulo(9).nulo(10);
            v.correr();
            const char* medio = medios[k % 3];
            const bool efectivo = k % 3 == 0;
            pg.t(1, carrito::nuevoId()).t(2, id).t(3, QString::fromLatin1(medio)).n(4, total);
            // Cash sales record 1000 more than the total as received and 1000 as change, so
            // received minus change equals the amount. The other two methods leave both columns
            // null.
            if (efectivo)
                pg.n(5, total + 1000).n(6, 1000);
            else
                pg.nulo(5).nulo(6);
            pg.n(7, cuando).correr();
            Json datos;
            datos["venta"] = {{"id", id.toStdString()}, {"folio", k + 1}, {"total", total}};
            datos["items"] = std::move(items);
            o.t(1, carrito::nuevoId()).t(2, id).t(3, BaseLocal::aTexto(datos)).n(4, cuando).n(5, cuando).correr();
        }
        // One update per product once all sales are in, instead of one per line, leaves each
        // stored stock equal to the product's last movement.
        for (const Prod& p : prods)
            stock.n(1, p.stock).t(2, p.id).correr();
    }
    // No ANALYZE: a real till's file has no statistics either, so plans are the ones it gets.
    revisar(db, sqlite3_exec(db, "COMMIT; PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    std::printf("generado %s: %d productos, %d ventas, %d clientes\n", argv[1], tam.productos, tam.ventas, tam.clientes);
    return 0;
}

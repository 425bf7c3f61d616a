/*
 * Turns units, payment methods, roles, states and product orders into the text codes that identify
 * them and back, and holds the small operations of the product, customer, sale line and sales
 * summary records. A unit is either one of a fixed built-in list or a named one whose code carries
 * its own name and decimal flag, so it can be rebuilt from the code alone. The enumerations share
 * one pair of templates driven by name tables, and a macro gives each type its members. Strict
 * readers throw ErrorArgumento on an unknown code, while the two state readers called leer fall
 * back to a default value.
 */
#include "modelos.h"

#include "dinero.h"
#include "letras.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {
std::string s(const QString& t) {
    return t.toStdString();
}
// The key is still written when there is no value, as JSON null, so an absent value stays distinct
// from an empty text.
Json opcional(const std::optional<QString>& t) {
    return t ? Json(s(*t)) : Json(nullptr);
}
// A held 0 is written as 0; only an absent number becomes null.
Json opcional(const std::optional<qint64>& n) {
    return n ? Json(*n) : Json(nullptr);
}

// Shared body of the enumerations: name <-> value by position in the name table.
template <typename E, std::size_t N>
E leerNombre(const QString& codigo, const char* const (&nombres)[N], const char* tipo) {
    // The position found is cast straight to the enumerator, so this relies on the table listing
    // its names in the order of Valor. The comparison is exact, including case.
    for (std::size_t i = 0; i < N; ++i)
        if (codigo == QLatin1String(nombres[i]))
            return E(typename E::Valor(i));
    throw ErrorArgumento(QStringLiteral("%1 desconocido: %2").arg(QLatin1String(tipo), codigo));
}
// Builds the list of values 0 to N - 1 once per enumeration type, on first use. Callers get a
// reference to that one static list, valid for the rest of the program.
template <typename E, std::size_t N> const QList<E>& todos() {
    static const QList<E> v = [] {
        QList<E> r;
        for (std::size_t i = 0; i < N; ++i)
            r << E(typename E::Valor(i));
        return r;
    }();
    return v;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Unidad

Unidad::Unidad() : Unidad(unid()) {}

const QList<Unidad>& Unidad::integradas() {
    // The order is fixed: unid(), tarvo(), metro(), kilo() and the word table in desdeTexto() pick
    // entries by index. Each entry uses the four-argument constructor, because the default one
    // goes through unid() and would come back into this list while it is being built.
    static const QList<Unidad> u{
        Unidad(QStringLiteral("unidad"), QStringLiteral("Unidad"), QStringLiteral("un"), false),
        Unidad(QStringLiteral("tarvo"), QStringLiteral("Tarvo"), QStringLiteral("tr"), false),
        Unidad(QStringLiteral("metro"), QStringLiteral("Metro"), QStringLiteral("m"), true),
        Unidad(QStringLiteral("kilo"), QStringLiteral("Kilo"), QStringLiteral("kg"), true),
    };
    return u;
}
const Unidad& Unidad::unid() {
    return integradas()[0];
}
const Unidad& Unidad::tarvo() {
    return integradas()[1];
}
const Unidad& Unidad::metro() {
    return integradas()[2];
}
const Unidad& Unidad::kilo() {
    return integradas()[3];
}

bool Unidad::cabeCodigo(const QString& nombre) {
    // "otra:" + the flag digit + ":" + the name as the code stores it.
    return 7 + letras::puntosDeCodigo(nombre.simplified()) <= kLargoCodigo;
}

Unidad Unidad::otra(const QString& nombre, bool decimales) {
    // Trims the ends and collapses inner whitespace before any check, so "  caja  grande " with no
    // decimals ends up with the code "otra:0:Caja grande" and the name "Caja grande".
    QString n = nombre.simplified();
    if (n.isEmpty())
        throw ErrorArgumento(QStringLiteral("La unidad necesita un nombre."));
    if (letras::contar(n) > 30)
        throw ErrorArgumento(QStringLiteral("El nombre de la unidad es muy largo (máximo 30 letras)."));
    // Not implied by the limit above: that one counts visible characters, this one code points,
    // and a single emoji or accented letter can take several.
    if (!cabeCodigo(n))
        throw ErrorArgumento(QStringLiteral("El código de la unidad no cabe: ") + n);
    // Only the first UTF-16 unit is raised; a name starting outside the BMP keeps its first character.
    if (!n[0].isSurrogate())
        n[0] = n[0].toUpper();
    return Unidad(QStringLiteral("otra:") + (decimales ? QLatin1Char('1') : QLatin1Char('0')) +
                      QLatin1Char(':') + n,
                  n, n.toLower(), decimales);
}

Unidad Unidad::desdeCodigo(const QString& codigo) {
    // Built-in codes are plain words without the "otra:" prefix, so they are tried first and must
    // match exactly.
    for (const Unidad& u : integradas())
        if (u.codigo == codigo)
            return u;
    // The name is everything after the second colon, further colons included: "otra:1:a:b" gives
    // the name "a:b" with decimals. The dot also matches line breaks, which otra() then turns into
    // spaces.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("otra:([01]):(.+)")),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(codigo);
    if (m.hasMatch()) {
        try {
            // Goes through otra() so a read name meets the same rules as a new one. The resulting
            // code can therefore differ from the one read: "otra:0:saco" comes back as
            // "otra:0:Saco".
            return otra(m.captured(2), m.captured(1) == QLatin1String("1"));
        } catch (const ErrorArgumento&) {
            // A blank or overlong name in a stored code is damaged data like any other unknown code.
        }
    }
    throw ErrorArgumento(QStringLiteral("Unidad desconocida: ") + codigo);
}

std::optional<Unidad> Unidad::desdeTexto(const QString& texto) {
    // Maps each accepted spelling to its index in integradas(). The lookup is exact after
    // normalizarTexto(), so a new word must be entered in the form that function returns.
    static const QHash<QString, int> palabras = [] {
        QHash<QString, int> h;
        for (const char* p : {"unidad", "unidades", "un", "u", "und", "unid"})
            h.insert(QLatin1String(p), 0);
        for (const char* p : {"tarvo", "tarvos", "tr"})
            h.insert(QLatin1String(p), 1);
        for (const char* p : {"metro", "metros", "m", "mt", "mts"})
            h.insert(QLatin1String(p), 2);
        for (const char* p : {"kilo", "kilos", "kg", "kgs", "kilogramo", "kilogramos"})
            h.insert(QLatin1String(p), 3);
        return h;
    }();
    const auto it = palabras.constFind(dinero::normalizarTexto(texto));
    // An unknown word is an ordinary outcome here, left to the caller, unlike the exception of
    // desdeCodigo().
    if (it == palabras.constEnd())
        return std::nullopt;
    return integradas()[*it];
}

bool Unidad::seVendeEnPartes(const QString& nombre) {
    // Covers measures outside the built-in list. Plain metro and kilo are absent and give false
    // here; their decimal flag is set in integradas().
    static const QSet<QString> medidas = [] {
        QSet<QString> m;
        for (const char* p : {"litro",
                              "litros",
                              "lt",
                              "lts",
                              "l",
                              "mililitro",
                              "ml",
                              "gramo",
                              "gramos",
                              "gr",
                              "g",
                              "tonelada",
                              "ton",
                              "m2",
                              "mt2",
                              "metro cuadrado",
                              "metros cuadrados",
                              "m3",
                              "mt3",
                              "metro cubico",
                              "metros cubicos",
                              "cm",
                              "centimetro",
                              "centimetros",
                              "pie",
                              "pies",
                              "pulgada",
                              "pulgadas"})
            m.insert(QLatin1String(p));
        return m;
    }();
    return medidas.contains(dinero::normalizarTexto(nombre));
}

// ---------------------------------------------------------------------------------------------------------
// Enumerations

namespace {
// Each table follows the order of its type's Valor, with one entry per enumerator. Reordering a
// table silently changes what a code means, and changing a string makes codes written earlier
// unknown to desdeCodigo().
const char* const kMedios[] = {"efectivo", "tarjeta", "transferencia"};
const char* const kRoles[] = {"cajero", "admin"};
const char* const kEstadosVenta[] = {"pendiente", "confirmada"};
const char* const kEstadosTurno[] = {"abierto", "cerrado"};
const char* const kOrdenes[] = {"categoria", "nombre", "precioMenor", "precioMayor", "stockMenor"};
} // namespace

// codigo() indexes the table with no bounds check, so a new enumerator needs its name added at the
// same position. #Tipo puts the type's name into the error message.
#define TARVO_ENUM_DEFINIR(Tipo, tabla)                                                                      \
    QString Tipo::codigo() const {                                                                           \
        return QLatin1String(tabla[int(_v)]);                                                                \
    }                                                                                                        \
    Tipo Tipo::desdeCodigo(const QString& c) {                                                               \
        return leerNombre<Tipo>(c, tabla, #Tipo);                                                            \
    }                                                                                                        \
    const QList<Tipo>& Tipo::valores() {                                                                     \
        return todos<Tipo, std::size(tabla)>();                                                              \
    }

TARVO_ENUM_DEFINIR(MedioPago, kMedios)
TARVO_ENUM_DEFINIR(Rol, kRoles)
TARVO_ENUM_DEFINIR(EstadoVenta, kEstadosVenta)
TARVO_ENUM_DEFINIR(EstadoTurno, kEstadosTurno)
TARVO_ENUM_DEFINIR(OrdenProductos, kOrdenes)
#undef TARVO_ENUM_DEFINIR

QString MedioPago::etiqueta() const {
    switch (_v) {
    case efectivo:
        return QStringLiteral("Efectivo");
    case tarjeta:
        return QStringLiteral("Tarjeta");
    case transferencia:
        return QStringLiteral("Transferencia");
    }
    // Reached only if _v matches none of the cases; the label is then empty.
    return {};
}

QString Rol::etiqueta() const {
    return _v == admin ? QStringLiteral("Administrador") : QStringLiteral("Cajero");
}

QString OrdenProductos::etiqueta() const {
    switch (_v) {
    case categoria:
        return QStringLiteral("Categoría");
    case nombre:
        return QStringLiteral("Nombre (A a Z)");
    case precioMenor:
        return QStringLiteral("Precio: menor a mayor");
    case precioMayor:
        return QStringLiteral("Precio: mayor a menor");
    case stockMenor:
        return QStringLiteral("Stock: lo que menos queda");
    }
    return {};
}

EstadoVenta EstadoVenta::leer(const QString& texto) {
    // Never throws: any text other than exactly "confirmada", the empty one included, reads as
    // pendiente.
    return texto == QLatin1String("confirmada") ? confirmada : pendiente;
}

EstadoTurno EstadoTurno::leer(const QString& texto) {
    // Same rule as EstadoVenta::leer(): whatever is not exactly "cerrado" counts as abierto.
    return texto == QLatin1String("cerrado") ? cerrado : abierto;
}

// ---------------------------------------------------------------------------------------------------------
// Records

Producto Producto::copyWith(const CambiosProducto& c) const {
    // Starts from a full copy, so a field without a value in the changes keeps its current one,
    // and the id always stays.
    Producto p = *this;
    if (c.sku)
        p.sku = *c.sku;
    // The barcode, the cost and the photo path are optional in the product too, so the optional is
    // assigned whole instead of being unwrapped.
    if (c.codigoBarras)
        p.codigoBarras = c.codigoBarras;
    if (c.nombre)
        p.nombre = *c.nombre;
    if (c.categoria)
        p.categoria = *c.categoria;
    if (c.unidad)
        p.unidad = *c.unidad;
    if (c.precio)
        p.precio = *c.precio;
    if (c.costo)
        p.costo = c.costo;
    if (c.stockMilesimas)
        p.stockMilesimas = *c.stockMilesimas;
    if (c.stockMinimoMilesimas)
        p.stockMinimoMilesimas = *c.stockMinimoMilesimas;
    if (c.fotoPath)
        p.fotoPath = c.fotoPath;
    if (c.activo)
        p.activo = *c.activo;
    // An empty optional already means "leave as is", so clearing needs its own flag. These run
    // last, so a flag wins over a new value given in the same change.
    if (c.borrarCodigoBarras)
        p.codigoBarras.reset();
    if (c.borrarCosto)
        p.costo.reset();
    if (c.borrarFoto)
        p.fotoPath.reset();
    return p;
}

Json Producto::aJson() const {
    // The photo path is not part of this JSON; the unit goes as its code, which
    // Unidad::desdeCodigo() can read back.
    Json j;
    j["id"] = s(id);
    j["sku"] = s(sku);
    j["codigo_barras"] = opcional(codigoBarras);
    j["nombre"] = s(nombre);
    j["categoria"] = s(categoria);
    j["unidad"] = s(unidad.codigo);
    j["precio"] = precio;
    j["costo"] = opcional(costo);
    j["stock_milesimas"] = stockMilesimas;
    j["stock_minimo_milesimas"] = stockMinimoMilesimas;
    j["activo"] = activo;
    return j;
}

qint64 LineaVenta::total() const {
    return dinero::totalLinea(precioUnitario, cantidadMilesimas);
}

Json Cliente::aJson() const {
    Json j;
    j["id"] = s(id);
    j["nombre"] = s(nombre);
    j["rut"] = opcional(rut);
    j["telefono"] = opcional(telefono);
    j["activo"] = activo;
    return j;
}

qint64 ResumenVentas::compraPromedio() const {
    if (n == 0)
        return 0;
    // Integer rounding: exact for any total, halves away from zero.
    const qint64 q = total / n, r = total % n;
    // Unsigned arithmetic keeps the doubling from overflowing: the remainder is smaller in size
    // than n, so twice it still fits in 64 bits. For 1000 / 3, q is 333 and r is 1; 2 is less than
    // 3, so 333 stands.
    const quint64 dobleResto = 2 * quint64(r < 0 ? -r : r), divisor = quint64(n < 0 ? -n : n);
    if (dobleResto < divisor)
        return q;
    // The sign comes from the operands because q may be 0: -2 / 3 gives q = 0 and r = -2, and the
    // result must be -1. Likewise -5 / 2 goes from -2 to -3, and 5 / 2 from 2 to 3.
    return ((total < 0) != (n < 0)) ? q - 1 : q + 1;
}

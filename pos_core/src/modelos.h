#pragma once
// The plain records the core returns and the screens show, the enumerations stored by name, and the unit
// of sale. Records are values: a change goes through a repository, never field by field into the database.
#include "error_pos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using Json = nlohmann::ordered_json;

// An optional value as JSON: its value, or null.
inline Json textoONulo(const std::optional<QString>& t) { return t ? Json(t->toStdString()) : Json(nullptr); }
inline Json enteroONulo(const std::optional<qint64>& n) { return n ? Json(*n) : Json(nullptr); }

// ---------------------------------------------------------------------------------------------------------
// Unit of sale. Entirely described by its stored code: four built-in codes, or "otra:<0|1>:<name>".
struct Unidad {
    QString codigo;
    QString nombre;
    QString abreviatura;
    bool decimales = false; // sold in parts: up to three decimals

    Unidad(); // the built-in "unidad"

    // The four built-in units, in their fixed order.
    static const QList<Unidad>& integradas();
    static const Unidad& unid();  // unidad / Unidad / un
    static const Unidad& tarvo(); // tarvo / Tarvo / tr
    static const Unidad& metro(); // metro / Metro / m (in parts)
    static const Unidad& kilo();  // kilo / Kilo / kg (in parts)

    bool integrada() const { return !codigo.startsWith(QLatin1String("otra:")); }

    // Throws ErrorArgumento "Unidad desconocida: <code>" for a code that is neither built in nor custom.
    static Unidad desdeCodigo(const QString& codigo);
    // A custom unit; throws ErrorArgumento for an empty name, one longer than 30 characters, or one whose code
    // does not fit where codes are stored (`cabeCodigo`).
    static Unidad otra(const QString& nombre, bool decimales);
    // Stored codes hold at most 60 code points (the product tables of the till and of the cloud check it).
    // Thirty letters always fit as plain letters, but a flag or an emoji with a skin tone is one letter made of
    // two or more code points, so a name of thirty of them would make a code that no product could store.
    static constexpr int kLargoCodigo = 60;
    static bool cabeCodigo(const QString& nombre);
    // The built-in unit a typed or imported word names, or none.
    static std::optional<Unidad> desdeTexto(const QString& texto);
    // Whether a new unit of this name is proposed as sold in parts (litres, grams, ...).
    static bool seVendeEnPartes(const QString& nombre);

    bool operator==(const Unidad& o) const { return codigo == o.codigo; }

private:
    Unidad(QString c, QString n, QString a, bool d)
        : codigo(std::move(c)), nombre(std::move(n)), abreviatura(std::move(a)), decimales(d) {}
};

// ---------------------------------------------------------------------------------------------------------
// Enumerations stored by their value name. Each behaves like its plain enum (switch, ==) and knows its
// stored name (`codigo`) and, where shown to people, its label (`etiqueta`).
#define TARVO_ENUM_COMUN(Tipo)                                                                               \
public:                                                                                                      \
    constexpr Tipo() = default;                                                                              \
    constexpr Tipo(Valor v) : _v(v) {}                                                                       \
    constexpr operator Valor() const {                                                                       \
        return _v;                                                                                           \
    }                                                                                                        \
    QString codigo() const;                                                                                  \
    /* Throws ErrorArgumento for a text that is not one of the names. */                                     \
    static Tipo desdeCodigo(const QString& codigo);                                                          \
    static const QList<Tipo>& valores();                                                                     \
                                                                                                             \
private:                                                                                                     \
    Valor _v = Valor(0);

class MedioPago {
public:
    enum Valor { efectivo, tarjeta, transferencia };
    QString etiqueta() const;
    TARVO_ENUM_COMUN(MedioPago)
};

class Rol {
public:
    enum Valor { cajero, admin };
    QString etiqueta() const;
    TARVO_ENUM_COMUN(Rol)
};

class EstadoVenta {
public:
    enum Valor { pendiente, confirmada };
    // Stored rows: anything but "confirmada" reads as pendiente.
    static EstadoVenta leer(const QString& texto);
    TARVO_ENUM_COMUN(EstadoVenta)
};

class EstadoTurno {
public:
    enum Valor { abierto, cerrado };
    // Stored rows: anything but "cerrado" reads as abierto.
    static EstadoTurno leer(const QString& texto);
    TARVO_ENUM_COMUN(EstadoTurno)
};

class OrdenProductos {
public:
    enum Valor { categoria, nombre, precioMenor, precioMayor, stockMenor };
    QString etiqueta() const;
    TARVO_ENUM_COMUN(OrdenProductos)
};
#undef TARVO_ENUM_COMUN

// ---------------------------------------------------------------------------------------------------------
struct Producto;

// The named values of Producto::copyWith; a nullable field is emptied only through its flag.
struct CambiosProducto {
    std::optional<QString> sku = std::nullopt;
    std::optional<QString> codigoBarras = std::nullopt;
    std::optional<QString> nombre = std::nullopt;
    std::optional<QString> categoria = std::nullopt;
    std::optional<Unidad> unidad = std::nullopt;
    std::optional<qint64> precio = std::nullopt;
    std::optional<qint64> costo = std::nullopt;
    std::optional<qint64> stockMilesimas = std::nullopt;
    std::optional<qint64> stockMinimoMilesimas = std::nullopt;
    std::optional<QString> fotoPath = std::nullopt;
    std::optional<bool> activo = std::nullopt;
    bool borrarCodigoBarras = false;
    bool borrarCosto = false;
    bool borrarFoto = false;
};

struct Producto {
    QString id;
    QString sku;
    std::optional<QString> codigoBarras;
    QString nombre;
    QString categoria = QStringLiteral("General");
    Unidad unidad;
    qint64 precio = 0;
    qint64 stockMilesimas = 0;
    qint64 stockMinimoMilesimas = 0;
    std::optional<qint64> costo;
    std::optional<QString> fotoPath;
    bool activo = true;
    qint64 actualizadoMs = 0;

    // id and actualizadoMs are always kept.
    Producto copyWith(const CambiosProducto& c) const;
    // The product object of the outbox payloads (photo and update time are not sent).
    Json aJson() const;

    bool operator==(const Producto&) const = default;
};

struct LineaVenta {
    QString productoId;
    QString sku;
    QString nombre;
    Unidad unidad;
    qint64 precioUnitario = 0;
    qint64 cantidadMilesimas = 0;
    // The product's stock when the line was last added to a cart; none for stored lines.
    std::optional<qint64> stockRegistrado;

    qint64 total() const; // dinero::totalLinea; ErrorPos when it does not fit

    bool operator==(const LineaVenta&) const = default;
};

struct Cliente {
    QString id;
    QString nombre;
    std::optional<QString> rut;
    std::optional<QString> telefono;
    bool activo = true;

    Json aJson() const;

    bool operator==(const Cliente&) const = default;
};

struct Venta {
    QString id;
    std::optional<qint64> folio;
    EstadoVenta estado = EstadoVenta::pendiente;
    std::optional<QString> turnoId;
    std::optional<QString> usuarioNombre;
    qint64 creadaMs = 0;
    std::optional<qint64> confirmadaMs;
    QList<LineaVenta> lineas;
    qint64 subtotal = 0;
    qint64 ajusteRedondeo = 0;
    qint64 total = 0;
    std::optional<MedioPago> medio;
    std::optional<qint64> recibido;
    std::optional<qint64> vuelto;
    std::optional<QString> clienteId;
    std::optional<QString> clienteNombre;

    // When the sale happened: its confirmation, or its creation while it is not confirmed.
    qint64 momento() const { return confirmadaMs.value_or(creadaMs); }
};

// "1 producto", "3 productos": how many lines a sale or a cart holds.
inline QString productosTexto(qsizetype n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" producto") : QStringLiteral(" productos"));
}

struct ResumenTurno {
    qint64 fondoInicial = 0;
    qint64 ventasEfectivo = 0;
    qint64 ventasTarjeta = 0;
    qint64 ventasTransferencia = 0;
    qint64 numeroVentas = 0;

    bool operator==(const ResumenTurno&) const = default;
};

struct Turno {
    QString id;
    qint64 numero = 0;
    qint64 abiertoMs = 0;
    QString abiertoPor;
    qint64 fondoInicial = 0;
    EstadoTurno estado = EstadoTurno::abierto;
    std::optional<qint64> cerradoMs;
    std::optional<QString> cerradoPor;
    std::optional<qint64> efectivoContado;
    std::optional<ResumenTurno> resumen; // present exactly for a closed shift
};

struct ResumenVentas {
    qint64 total = 0;
    qint64 n = 0;
    // 0 without sales; otherwise total / n rounded to the nearest peso, halves away from zero.
    qint64 compraPromedio() const;
};

struct FiltroVentas {
    std::optional<QDate> desde;
    std::optional<QDate> hasta; // included
    std::optional<MedioPago> medio;
    std::optional<qint64> folio;
    std::optional<QString> cliente;
};

struct Usuario {
    QString id;
    QString nombre;
    Rol rol = Rol::cajero;

    bool esAdmin() const { return rol == Rol::admin; }
};

// Refuses, with the given message, what only an administrator may do.
inline void exigirAdmin(const Usuario& u, const char* mensaje) {
    if (!u.esAdmin())
        throw ErrorPos(QString::fromUtf8(mensaje));
}

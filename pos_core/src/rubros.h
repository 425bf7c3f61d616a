#pragma once
// The twelve built-in shop kinds: proposed name and palette, starter categories, units and sample products.
#include "modelos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Pos;

struct EjemploRubro {
    QString nombre;
    QString categoria;
    Unidad unidad;
    qint64 precio = 0; // pesos
    qint64 stock = 0;  // whole units
    qint64 minimo = 0; // whole units
};

struct UnidadRubro {
    QString nombre;
    bool decimales = false; // sold in parts

    // The unit this stands for: one of the built-in ones by name, or a custom one.
    Unidad unidad() const;
};

struct Rubro {
    QString id;
    QString nombre;
    QString descripcion;
    QString nombreTienda;
    QString color;
    QStringList categorias;
    QList<UnidadRubro> unidades;
    QList<EjemploRubro> ejemplos;

    // 1..12: the kind's position, which numbers its sample codes.
    int numero() const;
    // "EJ" + kind (2 digits) + sample (2 digits), and the sample barcode "78099" + the same digits + "0000".
    QString codigoEjemplo(int j) const;
    QString barrasEjemplo(int j) const;

    static const QList<Rubro>& todos();
    static std::optional<Rubro> porId(const std::optional<QString>& id);

    bool operator==(const Rubro& o) const { return id == o.id; }
};

// The shop kind operations of a Pos.
namespace RubroDeLaTienda {
std::optional<Rubro> rubro(Pos& pos);
void elegirRubro(Pos& pos, const Rubro& rubro, const Usuario& actor, const std::optional<QString>& paleta,
                 bool cargarEjemplos, const QString& nombreTienda);
// The same by the kind's id; ErrorArgumento for an id that is not one of the twelve.
void elegirRubro(Pos& pos, const QString& rubroId, const Usuario& actor, const std::optional<QString>& paleta,
                 bool cargarEjemplos, const QString& nombreTienda);
int cargarEjemplos(Pos& pos, const Rubro& rubro, const Usuario& actor);
int contarEjemplos(Pos& pos);
int quitarEjemplos(Pos& pos, const Usuario& actor);
} // namespace RubroDeLaTienda

// Hint texts that depend on the chosen kind, also defined when none is chosen.
namespace AyudasDelRubro {
QString ejemploBusqueda(const std::optional<Rubro>& rubro);
QString nombreCatalogo(const std::optional<Rubro>& rubro);
QString archivoCatalogo(const std::optional<Rubro>& rubro);
QString ejemploCategorias(const std::optional<Rubro>& rubro);
} // namespace AyudasDelRubro

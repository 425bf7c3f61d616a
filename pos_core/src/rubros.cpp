#include "rubros.h"

#include "dinero.h"

#include <QRegularExpression>

Unidad UnidadRubro::unidad() const {
    for (const Unidad& u : Unidad::integradas())
        if (u.nombre == nombre)
            return u;
    return Unidad::otra(nombre, decimales);
}

int Rubro::numero() const {
    const auto& lista = todos();
    for (int i = 0; i < lista.size(); ++i)
        if (lista[i].id == id)
            return i + 1;
    return 0;
}

QString Rubro::codigoEjemplo(int j) const {
    return QStringLiteral("EJ%1%2").arg(numero(), 2, 10, QLatin1Char('0')).arg(j, 2, 10, QLatin1Char('0'));
}

QString Rubro::barrasEjemplo(int j) const {
    return QStringLiteral("78099") + codigoEjemplo(j).mid(2) + QStringLiteral("0000");
}

std::optional<Rubro> Rubro::porId(const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    for (const Rubro& r : todos())
        if (r.id == *id)
            return r;
    return std::nullopt;
}

namespace AyudasDelRubro {
QString ejemploBusqueda(const std::optional<Rubro>& rubro) {
    if (!rubro)
        return QStringLiteral("ej.: nombre o código");
    QStringList palabras;
    for (const EjemploRubro& e : rubro->ejemplos) {
        const qsizetype espacio = e.nombre.indexOf(QLatin1Char(' '));
        const QString palabra = (espacio < 0 ? e.nombre : e.nombre.left(espacio)).toLower();
        if (palabra.size() > 2 && !palabras.contains(palabra))
            palabras.append(palabra);
        if (palabras.size() == 2)
            break;
    }
    return QStringLiteral("ej.: ") + palabras.join(QStringLiteral(", "));
}

QString nombreCatalogo(const std::optional<Rubro>& rubro) {
    if (!rubro)
        return QStringLiteral("Catálogo de tu tienda");
    return QStringLiteral("Catálogo de ") + rubro->nombre.toLower();
}

QString archivoCatalogo(const std::optional<Rubro>& rubro) {
    if (!rubro)
        return QStringLiteral("catalogo.xlsx");
    static const QRegularExpression otros(QStringLiteral("[^a-z0-9]+"));
    return QStringLiteral("catalogo_") + dinero::normalizarTexto(rubro->nombre).replace(otros, QStringLiteral("_")) +
           QStringLiteral(".xlsx");
}

QString ejemploCategorias(const std::optional<Rubro>& rubro) {
    const QStringList tres = rubro ? rubro->categorias.mid(0, 3)
                                   : QStringList{QStringLiteral("Bebidas"), QStringLiteral("Aseo"),
                                                 QStringLiteral("Regalos")};
    return QStringLiteral("Ej.: ") + tres.join(QStringLiteral(", "));
}
}  // namespace AyudasDelRubro

#include "rubros.h"

#include "carrito.h"
#include "db/ajustes.h"
#include "dinero.h"
#include "pos.h"

#include <QRegularExpression>

// Names are compared exactly, case included. A match returns the built-in unit as it is, so
// decimales counts only for a custom one.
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
    // mid(2) drops the EJ: sample 7 of kind 2 has the code EJ0207 and the barcode 7809902070000.
    // The query in idsDeEjemplos rebuilds the same text, so the two must change together.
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

namespace {
// Products that really are loaded samples: a code EJkkjj of an existing kind and sample, still carrying the
// sample barcode. A shop's own product coded like "EJ100" or "EJ9" is not one of them.
QStringList idsDeEjemplos(BaseLocal& base) {
    Sentencia s(base.db(), "SELECT id, sku FROM productos WHERE sku GLOB 'EJ[0-9][0-9][0-9][0-9]' "
                           "AND codigo_barras = '78099' || substr(sku, 3) || '0000'");
    QStringList ids;
    const auto& rubros = Rubro::todos();
    while (s.paso()) {
        const QString sku = s.texto("sku");
        const int k = sku.mid(2, 2).toInt();
        const int j = sku.mid(4, 2).toInt();
        // The second kind has 14 samples, so EJ0214 passes while EJ0215 does not; with twelve
        // kinds, EJ1301 fails as well.
        if (k >= 1 && k <= rubros.size() && j >= 1 && j <= rubros[k - 1].ejemplos.size())
            ids.append(s.texto("id"));
    }
    return ids;
}
} // namespace

namespace RubroDeLaTienda {
std::optional<Rubro> rubro(Pos& pos) {
    return Rubro::porId(ajustes::rubro.leer(pos.base()));
}

// The flag cannot be called cargarEjemplos here, as it is in the header: that name would hide the
// function called at the end.
void elegirRubro(Pos& pos, const Rubro& rubro, const Usuario& actor, const std::optional<QString>& paleta,
                 bool cargar, const QString& nombreTienda) {
    if (!actor.esAdmin())
        throw ErrorPos(QStringLiteral("Solo un administrador puede cambiar el tipo de tienda."));
    // One choice, one transaction: when anything in it fails, the shop keeps its name as well.
    pos.base().transaccion([&] {
        pos.cambiarNombreTienda(nombreTienda, actor);
        ajustes::rubro.guardar(pos.base(), rubro.id);
        pos.cambiarApariencia(actor, paleta, rubro.id);
        for (const QString& c : rubro.categorias) {
            // The shop's categories are read again for each proposed one and compared by
            // normalised text, so one already there under an equivalent spelling is kept instead
            // of being created twice.
            const QString n = dinero::normalizarTexto(c);
            bool existe = false;
            for (const QString& actual : pos.productos().categorias())
                if (dinero::normalizarTexto(actual) == n) {
                    existe = true;
                    break;
                }
            if (!existe)
                pos.productos().crearCategoria(c, actor);
        }
        QList<std::pair<QString, bool>> unidades;
        for (const UnidadRubro& u : rubro.unidades)
            unidades.append({u.nombre, u.decimales});
        pos.productos().usarUnidades(unidades, actor);
        // Samples come last because they name the categories and units set up above.
        // cargarEjemplos opens its own transaccion, which here runs inside this one.
        if (cargar)
            cargarEjemplos(pos, rubro, actor);
    });
}

void elegirRubro(Pos& pos, const QString& rubroId, const Usuario& actor, const std::optional<QString>& paleta,
                 bool cargar, const QString& nombreTienda) {
    // An unknown id fails here, before the administrator check of the other overload.
    const auto rubro = Rubro::porId(rubroId);
    if (!rubro)
        throw ErrorArgumento(QStringLiteral("Tipo de tienda desconocido: ") + rubroId);
    elegirRubro(pos, *rubro, actor, paleta, cargar, nombreTienda);
}

int cargarEjemplos(Pos& pos, const Rubro& rubro, const Usuario& actor) {
    const QString origen = QStringLiteral("Ejemplo de ") + rubro.nombre.toLower();
    return pos.base().transaccion([&] {
        int n = 0;
        for (int j = 1; j <= rubro.ejemplos.size(); ++j) {
            const QString codigo = rubro.codigoEjemplo(j);
            const QString barras = rubro.barrasEjemplo(j);
            // A sample that a product of the shop already holds (its code or barcode, case ignored, as saving
            // compares them) is left out rather than refused.
            Sentencia existe(pos.base().db(),
                             "SELECT 1 FROM productos WHERE sku = ? COLLATE NOCASE OR codigo_barras = ? COLLATE NOCASE "
                             "OR sku = ? COLLATE NOCASE OR codigo_barras = ? COLLATE NOCASE LIMIT 1");
            // The comparison is crossed: a product whose sku equals the sample's barcode blocks it
            // too. Loading the same kind twice in a row therefore adds nothing the second time.
            existe.args(codigo, codigo, barras, barras);
            if (existe.paso())
                continue;
            const EjemploRubro& e = rubro.ejemplos[j - 1];
            Producto p;
            p.id = carrito::nuevoId();
            p.sku = codigo;
            p.codigoBarras = barras;
            p.nombre = e.nombre;
            p.categoria = e.categoria;
            p.unidad = e.unidad;
            p.precio = e.precio;
            // Stock is kept in thousandths: 24 whole units become 24000.
            p.stockMilesimas = e.stock * 1000;
            p.stockMinimoMilesimas = e.minimo * 1000;
            p.activo = true;
            pos.productos().guardar(p, actor, origen);
            ++n;
        }
        return n;
    });
}

int contarEjemplos(Pos& pos) {
    return static_cast<int>(idsDeEjemplos(pos.base()).size());
}

int quitarEjemplos(Pos& pos, const Usuario& actor) {
    // The ids are collected before anything is deleted, so the query is not walking rows while
    // they change. A sample with an edited price still counts; one with a changed barcode does
    // not.
    const QStringList ids = idsDeEjemplos(pos.base());
    if (ids.isEmpty())
        return 0;
    pos.base().transaccion([&] {
        for (const QString& id : ids)
            pos.productos().eliminar(id, actor);
    });
    return static_cast<int>(ids.size());
}
} // namespace RubroDeLaTienda

namespace AyudasDelRubro {
QString ejemploBusqueda(const std::optional<Rubro>& rubro) {
    if (!rubro)
        return QStringLiteral("ej.: nombre o código");
    QStringList palabras;
    for (const EjemploRubro& e : rubro->ejemplos) {
        const qsizetype espacio = e.nombre.indexOf(QLatin1Char(' '));
        const QString palabra = (espacio < 0 ? e.nombre : e.nombre.left(espacio)).toLower();
        // Short and repeated first words are passed over. For the liquor store, "Cerveza" comes
        // twice and then "Pack", giving "ej.: cerveza, pack".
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
    // Each run of other characters becomes one underscore. This includes upper-case or accented
    // letters, so the name goes through normalizarTexto first.
    static const QRegularExpression otros(QStringLiteral("[^a-z0-9]+"));
    return QStringLiteral("catalogo_") +
           dinero::normalizarTexto(rubro->nombre).replace(otros, QStringLiteral("_")) +
           QStringLiteral(".xlsx");
}

QString ejemploCategorias(const std::optional<Rubro>& rubro) {
    // mid copes with a list of fewer than three categories and returns what there is.
    const QStringList tres =
        rubro ? rubro->categorias.mid(0, 3)
              : QStringList{QStringLiteral("Bebidas"), QStringLiteral("Aseo"), QStringLiteral("Regalos")};
    return QStringLiteral("Ej.: ") + tres.join(QStringLiteral(", "));
}
} // namespace AyudasDelRubro

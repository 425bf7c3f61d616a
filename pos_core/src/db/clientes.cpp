/*
 * Checks Chilean RUT numbers and keeps the table `clientes`. guardar and eliminar first demand an
 * administrator, then change the row and queue the matching outbox entry inside one transaction,
 * so neither is kept without the other. insertarDesdeNube also writes a row but leaves the
 * transaction to its caller and queues nothing. Both inserting paths fill the column `busqueda`
 * through textoBusqueda, and buscar matches against it with condicionBusqueda; the two must
 * normalise text alike or customers stop being found.
 */
#include "db/clientes.h"

#include "carrito.h"
#include "dinero.h"
#include "error_pos.h"
#include "tiempo.h"

#include <QRegularExpression>

namespace clientes {

// Multiplies the digits from the right by 2, 3, 4, 5, 6, 7 and then 2 again, and takes the sum
// modulo 11. For 12345678 the sum is 16+21+24+25+24+21+4+3 = 138, the remainder 6 and the digit 11
// - 6 = 5.
QString digitoVerificadorRut(const QString& cuerpo) {
    int suma = 0;
    int peso = 2;
    for (qsizetype i = cuerpo.size() - 1; i >= 0; --i) {
        const QChar c = cuerpo.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ErrorArgumento(QStringLiteral("El cuerpo del RUT solo lleva dígitos."));
        suma += (c.unicode() - '0') * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int r = suma % 11;
    // Remainders 0 and 1 would give 11 and 10 below, which do not fit in one character, so each
    // has its own symbol.
    if (r == 0)
        return QStringLiteral("0");
    if (r == 1)
        return QStringLiteral("K");
    return QString::number(11 - r);
}

// Drops spaces, dots and hyphens and raises letters, so "12345678-5" and "12.345.678-5" both come
// down to "123456785" before the check, and a typed "k" counts as "K".
QString formatearRut(const QString& texto) {
    QString limpio;
    for (const QChar c : texto.toUpper())
        if (!c.isSpace() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            limpio.append(c);
    // Once this pattern matches, the body is seven or eight ASCII digits, so digitoVerificadorRut
    // cannot throw its argument error on it.
    static const QRegularExpression forma(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{7,8}[0-9K]")));
    if (!forma.match(limpio).hasMatch())
        throw ErrorPos(QStringLiteral(
            "El RUT no es válido. Escríbelo con su dígito verificador, por ejemplo 12.345.678-5."));
    const QString cuerpo = limpio.left(limpio.size() - 1);
    const QString dv = limpio.right(1);
    if (digitoVerificadorRut(cuerpo) != dv)
        throw ErrorPos(QStringLiteral("El RUT no es válido: el dígito verificador no corresponde. Revísalo."));
    QString r;
    for (qsizetype i = 0; i < cuerpo.size(); ++i) {
        // A dot goes before a digit when the digits left, itself included, are a multiple of
        // three: 12345678 gets them at positions 2 and 5, 1234567 at 1 and 4.
        if (i > 0 && (cuerpo.size() - i) % 3 == 0)
            r.append(QLatin1Char('.'));
        r.append(cuerpo.at(i));
    }
    return r + QLatin1Char('-') + dv;
}

}  // namespace clientes

namespace {
QString soloDigitos(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r.append(c);
    return r;
}

// An absent key and a JSON null both mean no value; any other type than text throws instead of
// being converted.
std::optional<QString> textoOpcional(const Json& fila, const char* clave) {
    auto it = fila.find(clave);
    if (it == fila.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ErrorArgumento(QStringLiteral("Cliente descargado con %1 inválido.").arg(QLatin1String(clave)));
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

Cliente RepoClientes::nuevo() {
    Cliente c;
    c.id = carrito::nuevoId();
    c.activo = true;
    return c;
}

Cliente RepoClientes::_desdeFila(const Sentencia& f) {
    Cliente c;
    c.id = f.texto("id");
    c.nombre = f.texto("nombre");
    c.rut = f.textoOpt("rut");
    c.telefono = f.textoOpt("telefono");
    c.activo = f.entero("activo") == 1;
    return c;
}

std::optional<Cliente> RepoClientes::porId(const QString& id) {
    Sentencia s(_base.db(), "SELECT * FROM clientes WHERE id = ?");
    s.args(id);
    if (s.paso())
        return _desdeFila(s);
    return std::nullopt;
}

// The RUT goes in three times, as "12.345.678-5", "12345678-5" and "123456785", and the phone as
// bare digits, so that a LIKE finds it with or without its punctuation. An absent RUT or phone
// adds only spaces.
QString RepoClientes::textoBusqueda(const QString& nombre, const std::optional<QString>& rut,
                                    const std::optional<QString>& telefono) {
    const QString r = rut.value_or(QString());
    QString sinPuntos = r;
    sinPuntos.remove(QLatin1Char('.'));
    QString plano = sinPuntos;
    plano.remove(QLatin1Char('-'));
    const QStringList piezas{nombre, r, sinPuntos, plano, soloDigitos(telefono.value_or(QString()))};
    return dinero::normalizarTexto(piezas.join(QLatin1Char(' ')));
}

CondicionBusqueda RepoClientes::condicionBusqueda(const QString& texto, const QString& columna) {
    QString t = texto;
    // Dots go away here because the stored text also holds the RUT without them; a RUT typed with
    // some dots missing still matches.
    t.remove(QLatin1Char('.'));
    CondicionBusqueda r;
    for (QString palabra : dinero::normalizarTexto(t).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The backslash must be doubled before the other two replacements, or it would double the
        // ones they add and undo their escaping.
        palabra.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        palabra.replace(QLatin1Char('%'), QLatin1String("\\%"));
        palabra.replace(QLatin1Char('_'), QLatin1String("\\_"));
        r.condiciones << columna + QLatin1String(" LIKE ? ESCAPE '\\'");
        r.argumentos << QLatin1Char('%') + palabra + QLatin1Char('%');
    }
    return r;
}

QList<Cliente> RepoClientes::buscar(qint64 limite, const QString& texto, bool incluirInactivos) {
    QStringList condiciones;
    if (!incluirInactivos)
        condiciones << QStringLiteral("activo = 1");
    const CondicionBusqueda palabras = condicionBusqueda(texto, QStringLiteral("busqueda"));
    condiciones << palabras.condiciones;
    QString sql = QStringLiteral("SELECT * FROM clientes");
    if (!condiciones.isEmpty())
        sql += QLatin1String(" WHERE ") + condiciones.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY activo DESC, nombre COLLATE NOCASE LIMIT ?");
    Sentencia s(_base.db(), sql);
    int i = 1;
    for (const QString& a : palabras.argumentos)
        s.bind(i++, a);
    // The LIMIT placeholder stands last in the SQL, so its position is the one after the word
    // patterns.
    s.bind(i, limite);
    QList<Cliente> r;
    while (s.paso())
        r.append(_desdeFila(s));
    return r;
}

Cliente RepoClientes::guardar(const Cliente& cliente, const Usuario& actor) {
    if (actor.rol != Rol::admin)
        throw ErrorPos(QStringLiteral("Solo un administrador puede crear o editar clientes."));
    // Inner runs of spaces shrink to one before the length is measured, so the limit of 80 applies
    // to the text that is stored.
    const QString nombre = cliente.nombre.simplified();
    if (nombre.isEmpty())
        throw ErrorPos(QStringLiteral("El nombre del cliente es obligatorio."));
    if (nombre.size() > 80)
        throw ErrorPos(QStringLiteral("El nombre es muy largo (máximo 80 letras)."));

    std::optional<QString> rut;
    if (const QString t = cliente.rut.value_or(QString()).trimmed(); !t.isEmpty())
        rut = clientes::formatearRut(t);

    std::optional<QString> telefono;
    if (const QString t = cliente.telefono.value_or(QString()).trimmed(); !t.isEmpty()) {
        static const QRegularExpression permitidos(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9+\\s()\\-]+")));
        // Digits are counted apart from the signs: "+56 9 1234 5678" has 11 and passes, while a
        // text of only signs fits the pattern but has 0 and is refused.
        const qsizetype digitos = soloDigitos(t).size();
        if (!permitidos.match(t).hasMatch() || digitos < 8 || digitos > 15)
            throw ErrorPos(
                QStringLiteral("El teléfono no es válido. Escríbelo con números, por ejemplo +56 9 1234 5678."));
        telefono = t.simplified();
    }

    return _base.transaccion([&] {
        if (rut) {
            // The customer's own id is left out so that saving again with the same RUT is not a
            // clash. The check shares the transaction with the write below.
            Sentencia s(_base.db(), "SELECT nombre FROM clientes WHERE rut = ? AND id <> ?");
            s.args(*rut, cliente.id);
            if (s.paso())
                throw ErrorPos(QStringLiteral("El RUT ") + *rut + QStringLiteral(" ya es de «") + s.texto("nombre") +
                               QStringLiteral("»."));
        }
        const qint64 ahora = HoraChile::ahoraMs();
        // An id already stored is updated in place and keeps its creado_ms, which the update list
        // leaves out on purpose of keeping the first date.
        Sentencia ins(_base.db(),
                      "INSERT INTO clientes (id, nombre, rut, telefono, activo, busqueda, creado_ms, actualizado_ms) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET nombre = excluded.nombre, "
                      "rut = excluded.rut, telefono = excluded.telefono, activo = excluded.activo, "
                      "busqueda = excluded.busqueda, actualizado_ms = excluded.actualizado_ms");
        ins.args(cliente.id, nombre, rut, telefono, cliente.activo, textoBusqueda(nombre, rut, telefono), ahora, ahora)
            .ejecutar();
        // The row was just written in this transaction, so porId finds it; the outbox and the
        // caller then get what is stored, with the cleaned values.
        Cliente guardado = *porId(cliente.id);
        _base.encolar(QStringLiteral("cliente"), guardado.id, Json{{"cliente", guardado.aJson()}});
        return guardado;
    });
}

void RepoClientes::eliminar(const QString& id, const Usuario& actor) {
    if (actor.rol != Rol::admin)
        throw ErrorPos(QStringLiteral("Solo un administrador puede borrar clientes."));
    _base.transaccion([&] {
        // Read before deleting, because the outbox entry carries the name. An id that is not there
        // ends quietly, with nothing queued.
        const auto c = porId(id);
        if (!c)
            return;
        Sentencia s(_base.db(), "DELETE FROM clientes WHERE id = ?");
        s.args(id).ejecutar();
        Json datos;
        datos["cliente"] = Json{{"id", c->id.toStdString()}, {"nombre", c->nombre.toStdString()}};
        datos["eliminado"] = true;
        _base.encolar(QStringLiteral("cliente"), id, datos);
    });
}

void RepoClientes::insertarDesdeNube(const Json& fila) {
    const auto id = textoOpcional(fila, "id");
    const auto nombre = textoOpcional(fila, "nombre");
    if (!id || !nombre)
        throw ErrorArgumento(QStringLiteral("Cliente descargado sin id o sin nombre."));
    const auto rut = textoOpcional(fila, "rut");
    const auto telefono = textoOpcional(fila, "telefono");
    auto activo = fila.find("activo");
    // Only an explicit JSON false makes the customer inactive; an absent, null or non-boolean
    // value leaves it active.
    const bool inactivo = activo != fila.end() && activo->is_boolean() && !activo->get<bool>();
    const qint64 ahora = HoraChile::ahoraMs();
    Sentencia s(_base.db(), "INSERT INTO clientes (id, nombre, rut, telefono, activo, busqueda, creado_ms, "
                            "actualizado_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    s.args(*id, *nombre, rut, telefono, !inactivo, textoBusqueda(*nombre, rut, telefono), ahora, ahora).ejecutar();
}

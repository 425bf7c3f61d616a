/*
 * Keeps the people of the till and recognises them by PIN. Since every stored hash has its own
 * salt, a PIN cannot be looked up directly: autenticarPorPin hashes it against each active person,
 * and the check for duplicate PINs and the demonstration PIN check are built on that same search.
 * Adding a person or changing a PIN validates the format first, then tests for duplicates and
 * writes inside one transaccion call. Removing a person only marks the row inactive.
 */
#include "db/usuarios.h"

#include "carrito.h"
#include "clave_pin.h"
#include "tiempo.h"

#include <QRegularExpression>
#include <sodium.h>

// The anchored pattern must cover the whole text: "1234" and "123456" pass, while "123", "1234567"
// and "12 34" do not.
bool RepoUsuarios::esPin(const QString& texto) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,6}")));
    return re.match(texto).hasMatch();
}

void RepoUsuarios::validarPin(const QString& pin) {
    if (!esPin(pin))
        throw ErrorPos(QStringLiteral("El PIN debe tener entre 4 y 6 números."));
}

// Stored hashes depend on this exact order and separator; changing either would leave existing
// PINs unmatched.
QString RepoUsuarios::_hash(const QString& pin, const QString& sal) {
    return FirmaActualizacion::sha256((sal + QLatin1Char(':') + pin).toUtf8());
}

QString RepoUsuarios::nuevaSal() {
    // libsodium must be initialised before its random generator is used.
    firma::asegurarSodium();
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    // The encoded length includes the terminating zero: 8 bytes become 12 characters, so the
    // buffer holds 13.
    char texto[sodium_base64_ENCODED_LEN(8, sodium_base64_VARIANT_URLSAFE)];
    sodium_bin2base64(texto, sizeof texto, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE);
    return QString::fromLatin1(texto);
}

QList<Usuario> RepoUsuarios::activos() {
    Sentencia s(_base.db(),
                "SELECT id, nombre, rol FROM usuarios WHERE activo = 1 ORDER BY rol DESC, nombre");
    QList<Usuario> r;
    while (s.paso())
        r.append(Usuario{s.texto("id"), s.texto("nombre"), Rol::desdeCodigo(s.texto("rol"))});
    return r;
}

QList<Usuario> RepoUsuarios::autenticarPorPin(const QString& pin) {
    // Text that cannot be a PIN gives an empty list instead of an error, the same answer as a PIN
    // nobody has.
    if (!esPin(pin))
        return {};
    Sentencia s(_base.db(), "SELECT id, nombre, rol, pin_hash, pin_sal FROM usuarios WHERE activo = 1 "
                            "ORDER BY rol DESC, nombre");
    QList<Usuario> r;
    while (s.paso()) {
        // Equal-length hex texts; sodium_memcmp keeps the comparison time independent of where they differ.
        const QByteArray calculado = _hash(pin, s.texto("pin_sal")).toLatin1();
        const QByteArray guardado = s.texto("pin_hash").toLatin1();
        // The sizes are compared first because sodium_memcmp reads the given length from both
        // buffers.
        if (calculado.size() == guardado.size() && sodium_memcmp(calculado.constData(), guardado.constData(),
                                                                 static_cast<size_t>(calculado.size())) == 0)
            r.append(Usuario{s.texto("id"), s.texto("nombre"), Rol::desdeCodigo(s.texto("rol"))});
    }
    return r;
}

// Only active people are searched, so a removed person's PIN becomes free again. Passing excepto
// lets someone keep the PIN they already have.
void RepoUsuarios::_exigirPinLibre(const QString& pin, const std::optional<QString>& excepto) {
    for (const Usuario& u : autenticarPorPin(pin))
        if (!excepto || u.id != *excepto)
            throw ErrorPos(QStringLiteral("Ese PIN ya lo usa otra persona. Elige otro."));
}

Usuario RepoUsuarios::crear(const QString& nombre, Rol rol, const QString& pin, const Usuario& actor) {
    if (actor.rol != Rol::admin)
        throw ErrorPos(QStringLiteral("Solo un administrador puede agregar personas."));
    return _insertar(nombre, rol, pin);
}

// Does not check who is acting; crear does that before calling it. The insert leaves activo to the
// table's default.
Usuario RepoUsuarios::_insertar(const QString& nombre, Rol rol, const QString& pin) {
    validarPin(pin);
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty())
        throw ErrorPos(QStringLiteral("El nombre es obligatorio."));
    return _base.transaccion([&] {
        // Checked inside the same transaccion call as the insert, so that the PIN is still free
        // when the row is written.
        _exigirPinLibre(pin);
        const QString id = carrito::nuevoId();
        const QString sal = nuevaSal();
        Sentencia s(_base.db(), "INSERT INTO usuarios (id, nombre, rol, pin_hash, pin_sal, creado_ms) "
                                "VALUES (?, ?, ?, ?, ?, ?)");
        s.args(id, limpio, rol.codigo(), _hash(pin, sal), sal, HoraChile::ahoraMs()).ejecutar();
        return Usuario{id, limpio, rol};
    });
}

void RepoUsuarios::quitar(const QString& id, const Usuario& actor) {
    if (actor.rol != Rol::admin)
        throw ErrorPos(QStringLiteral("Solo un administrador puede quitar personas."));
    // Refusing self-removal means the administrator who acts is still there afterwards.
    if (id == actor.id)
        throw ErrorPos(
            QStringLiteral("No puedes quitarte a ti mismo. Entra con otro administrador para hacerlo."));
    // The row stays, and the queries for active people skip it. An unknown id changes nothing and
    // raises no error.
    Sentencia s(_base.db(), "UPDATE usuarios SET activo = 0 WHERE id = ?");
    s.args(id).ejecutar();
}

void RepoUsuarios::cambiarPin(const QString& id, const QString& pin, const Usuario& actor) {
    // People may change their own PIN whatever their role; changing someone else's takes an
    // administrator.
    if (actor.rol != Rol::admin && actor.id != id)
        throw ErrorPos(QStringLiteral("Solo un administrador puede cambiar el PIN de otra persona."));
    validarPin(pin);
    _base.transaccion([&] {
        _exigirPinLibre(pin, id);
        // A fresh salt gives a different hash even when the same PIN is set again.
        const QString sal = nuevaSal();
        Sentencia s(_base.db(), "UPDATE usuarios SET pin_hash = ?, pin_sal = ? WHERE id = ?");
        s.args(_hash(pin, sal), sal, id).ejecutar();
    });
}

// Inactive people count too, so a till whose people were all removed still answers true.
bool RepoUsuarios::hayUsuarios() {
    Sentencia s(_base.db(), "SELECT COUNT(*) AS n FROM usuarios");
    s.paso();
    return s.entero(0) > 0;
}

QString RepoUsuarios::pinDemoAdmin() {
    return QStringLiteral(TARVO_PIN_DEMO_ADMIN);
}

QString RepoUsuarios::pinDemoCajero() {
    return QStringLiteral(TARVO_PIN_DEMO_CAJERO);
}

bool RepoUsuarios::pinesDemoSinCambiar() {
    // The role is tested because a match alone is not enough: a cashier with this PIN does not
    // make the answer true.
    for (const Usuario& u : autenticarPorPin(pinDemoAdmin()))
        if (u.esAdmin())
            return true;
    return false;
}

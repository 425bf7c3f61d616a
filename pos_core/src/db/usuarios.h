#pragma once
// The people of this till, who log in with a PIN alone. PINs are kept as salted SHA-256 hashes; no two
// active people may share one. Users are local: nothing here is ever queued for the cloud.
#include "db/base_local.h"
#include "modelos.h"

#include <QList>
#include <QString>
#include <optional>

class RepoUsuarios {
public:
    explicit RepoUsuarios(BaseLocal& base) : _base(base) {}

    QList<Usuario> activos();
    QList<Usuario> autenticarPorPin(const QString& pin);
    static void validarPin(const QString& pin);
    static bool esPin(const QString& texto);
    // Only an administrator adds people.
    Usuario crear(const QString& nombre, Rol rol, const QString& pin, const Usuario& actor);
    void quitar(const QString& id, const Usuario& actor);
    void cambiarPin(const QString& id, const QString& pin, const Usuario& actor);
    bool hayUsuarios();

    // The demonstration PINs of a new till (build settings).
    static QString pinDemoAdmin();
    static QString pinDemoCajero();
    // True while an active administrator still enters with the demonstration administrator PIN.
    bool pinesDemoSinCambiar();

    // sha256hex(sal + ":" + pin)
    static QString _hash(const QString& pin, const QString& sal);
    // 8 secure random bytes in base64url with padding (12 characters).
    static QString nuevaSal();

private:
    // The demonstration people of a new till are added before anyone can act.
    friend class Pos;
    Usuario _insertar(const QString& nombre, Rol rol, const QString& pin);
    void _exigirPinLibre(const QString& pin, const std::optional<QString>& excepto = std::nullopt);

    BaseLocal& _base;
};

/*
 * Keeps typed settings as text rows reached through BaseLocal::leerConfig and guardarConfig;
 * numbers pass through decimal text and marks answer by whether their row exists, whatever it
 * holds.
 */
#include "db/ajustes.h"

#include "db/base_local.h"

namespace ajustes {

std::optional<QString> Texto::leer(BaseLocal& base) const {
    return base.leerConfig(clave());
}

void Texto::guardar(BaseLocal& base, const std::optional<QString>& valor) const {
    base.guardarConfig(clave(), valor);
}

qint64 Numero::leer(BaseLocal& base) const {
    return desdeTexto(base.leerConfig(clave()));
}

qint64 Numero::desdeTexto(const std::optional<QString>& texto) {
    // A missing value becomes empty text, which toLongLong rejects like any other non-number:
    // "120" gives 120, while "12a" or a number beyond 64 bits gives 0.
    bool ok = false;
    const qint64 n = texto.value_or(QString()).toLongLong(&ok);
    return ok ? n : 0;
}

void Numero::guardar(BaseLocal& base, qint64 valor) const {
    base.guardarConfig(clave(), QString::number(valor));
}

bool Marca::puesta(BaseLocal& base) const {
    return base.leerConfig(QString::fromLatin1(_clave)).has_value();
}

void Marca::poner(BaseLocal& base) const {
    base.guardarConfig(QString::fromLatin1(_clave), QStringLiteral("si"));
}

bool MarcaDeUsuario::puesta(BaseLocal& base, const QString& usuarioId) const {
    return base.leerConfig(QString::fromLatin1(_prefijo) + usuarioId).has_value();
}

void MarcaDeUsuario::poner(BaseLocal& base, const QString& usuarioId) const {
    base.guardarConfig(QString::fromLatin1(_prefijo) + usuarioId, QStringLiteral("si"));
}

}  // namespace ajustes

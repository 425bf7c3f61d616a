#include "db/clientes.h"

#include "error_pos.h"

#include <QRegularExpression>

namespace clientes {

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
    if (r == 0)
        return QStringLiteral("0");
    if (r == 1)
        return QStringLiteral("K");
    return QString::number(11 - r);
}

QString formatearRut(const QString& texto) {
    QString limpio;
    for (const QChar c : texto.toUpper())
        if (!c.isSpace() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            limpio.append(c);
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
        if (i > 0 && (cuerpo.size() - i) % 3 == 0)
            r.append(QLatin1Char('.'));
        r.append(cuerpo.at(i));
    }
    return r + QLatin1Char('-') + dv;
}

}  // namespace clientes

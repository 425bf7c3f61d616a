/*
 * Reshapes each edit into a grouped whole number and accepts the result, so typing is never
 * refused; an edit without digits empties the field.
 */
#include "widgets/formato_miles.h"

#include "dinero.h"

QString FormatoMiles::formatEditUpdate(const QString& /*anterior*/, const QString& nuevo) {
    // Pesos are whole: what follows a decimal comma is not more pesos ("1.990,50" is 1.990, not 199.050).
    const qsizetype coma = nuevo.indexOf(QLatin1Char(','));
    const QString parte = coma < 0 ? nuevo : nuevo.left(coma);
    QString digitos;
    for (QChar c : parte)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (digitos.isEmpty())
        return QString();
    // Extra digits are dropped from the end, which also keeps the number well within what
    // toLongLong can hold.
    if (digitos.size() > 11)
        digitos.truncate(11);
    return dinero::formatearPesos(digitos.toLongLong()).mid(1);
}

QValidator::State FormatoMiles::validate(QString& texto, int& posicion) const {
    texto = formatEditUpdate(QString(), texto);
    posicion = static_cast<int>(texto.size());
    return Acceptable;
}

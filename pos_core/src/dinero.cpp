/*
 * Formats amounts as text, reads them back and does the checked arithmetic on them, all in whole
 * numbers: pesos, and quantities in thousandths of a unit. Formatting splits off the sign and
 * groups the digits of the magnitude. Parsing returns none for text it does not accept, while
 * arithmetic that does not fit throws.
 */
#include "dinero.h"

#include "error_pos.h"
#include "modelos.h"

#include <QRegularExpression>
#include <limits>

namespace dinero {
namespace {
// Digits of a magnitude with "." before every group of three from the right.
QString agrupar(quint64 a) {
    const QString d = QString::number(a);
    QString r;
    r.reserve(d.size() + d.size() / 3);
    for (qsizetype i = 0; i < d.size(); ++i) {
        // The dot goes where the digits left are a multiple of three: 2345678 gets one before
        // index 1 (six left) and index 4 (three left), giving 2.345.678.
        if (i > 0 && (d.size() - i) % 3 == 0)
            r += QLatin1Char('.');
        r += d[i];
    }
    return r;
}

// |n| without overflow for the most negative value.
quint64 magnitud(qint64 n) {
    // Unsigned subtraction wraps by definition, so even -2^63 gives 2^63, where negating the
    // signed value would overflow.
    return n < 0 ? quint64(0) - quint64(n) : quint64(n);
}
} // namespace

QString formatearPesos(qint64 pesos) {
    const QString cuerpo = QLatin1Char('$') + agrupar(magnitud(pesos));
    return pesos < 0 ? QLatin1Char('-') + cuerpo : cuerpo;
}

QString precioEditable(qint64 pesos) {
    QString t = formatearPesos(pesos);
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    return t;
}

QString formatearCantidad(qint64 milesimas) {
    const quint64 a = magnitud(milesimas);
    QString t = agrupar(a / 1000);
    const quint64 fraccion = a % 1000;
    if (fraccion != 0) {
        // The zeros on the left carry meaning and those on the right do not: 2050 has fraction 50,
        // padded to 050 and cut to 05, giving 2,05.
        QString f = QString::number(fraccion).rightJustified(3, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        t += QLatin1Char(',') + f;
    }
    return milesimas < 0 ? QLatin1Char('-') + t : t;
}

QString formatearCantidadUnidad(qint64 milesimas, const Unidad& unidad) {
    return formatearCantidad(milesimas) + QLatin1Char(' ') + unidad.abreviatura;
}

qint64 totalLinea(qint64 precio, qint64 milesimas) {
    if (precio < 0 || milesimas < 0)
        throw ErrorArgumento(QStringLiteral("Precio y cantidad deben ser positivos"));
    qint64 producto = 0;
    // Adding 500 before dividing rounds halves up: 333 x 1500 = 499500, plus 500 is 500000, so 500
    // pesos. Both steps are checked for overflow.
    if (__builtin_mul_overflow(precio, milesimas, &producto) ||
        __builtin_add_overflow(producto, 500, &producto))
        throw ErrorPos(
            QStringLiteral("El total de la línea es demasiado grande. Revisa el precio y la cantidad."));
    return producto / 1000;
}

qint64 sumar(qint64 a, qint64 b) {
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        throw ErrorPos(QStringLiteral("El total es demasiado grande. Revisa los precios y las cantidades."));
    return r;
}

std::optional<qint64> parsearPesos(const QString& texto) {
    QString t;
    const QString recortado = texto.trimmed();
    t.reserve(recortado.size());
    for (QChar c : recortado)
        if (c != QLatin1Char('$') && c != QLatin1Char('.') && !c.isSpace())
            t += c;
    // Twelve digits always fit in 64 bits, so the conversion below needs no check. Dots were
    // removed wherever they stood, so 1.5 reads as 15.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,12}")));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

std::optional<qint64> parsearCantidad(const QString& texto, const Unidad& unidad, bool permitirCero) {
    QString t = texto.trimmed();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    // A dot here is a decimal mark, never a thousands one: 1.500 means one and a half units.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)(?:[.,]([0-9]{1,3}))?")));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // A run too long for 64 bits is far beyond a million units anyway.
    bool ok = false;
    const qint64 entero = m.captured(1).toLongLong(&ok);
    if (!ok || entero >= 1000000)
        return std::nullopt;
    const QString dec = m.captured(2);
    qint64 fraccion = 0;
    if (!dec.isEmpty()) {
        // Padding on the right gives the digits their place value: "5" becomes 500 and "05"
        // becomes 050. A unit without decimals therefore accepts 2,0 but not 2,5.
        fraccion = dec.leftJustified(3, QLatin1Char('0')).toLongLong();
        if (!unidad.decimales && fraccion != 0)
            return std::nullopt;
    }
    const qint64 milesimas = entero * 1000 + fraccion;
    if (milesimas >= 1000000000 || (milesimas == 0 && !permitirCero))
        return std::nullopt;
    return milesimas;
}

QString normalizarTexto(const QString& texto) {
    // The two strings pair up by position, so they must keep the same length and order.
    static const QString con = QStringLiteral("áéíóúüñÁÉÍÓÚÜÑ");
    static const QString sin = QStringLiteral("aeiouunAEIOUUN");
    QString t = texto.trimmed();
    for (QChar& c : t) {
        const qsizetype i = con.indexOf(c);
        if (i >= 0)
            c = sin[i];
    }
    return t.toLower().simplified();
}
} // namespace dinero

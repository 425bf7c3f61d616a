#include "tiempo.h"

#include <QTimeZone>

std::function<QDateTime()> HoraChile::reloj = [] { return QDateTime::currentDateTimeUtc(); };

void HoraChile::relojDelSistema() {
    reloj = [] { return QDateTime::currentDateTimeUtc(); };
}

const QTimeZone& HoraChile::zona() {
    static const QTimeZone z("America/Santiago");
    return z;
}

qint64 HoraChile::ahoraMs() { return reloj().toMSecsSinceEpoch(); }

QString HoraChile::isoUtc(qint64 ms) {
    // Every outbox row and stock movement carries one: written by hand for years 1000-9999 (the date from the
    // day count, proleptic Gregorian as QDateTime's), through QDateTime's format otherwise.
    constexpr qint64 dia = 86400000;
    constexpr qint64 desde = -30610224000000LL;  // 1000-01-01T00:00:00Z
    constexpr qint64 hasta = 253402300800000LL;  // 10000-01-01T00:00:00Z
    if (ms < desde || ms >= hasta)
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    qint64 dias = ms / dia, resto = ms % dia;
    if (resto < 0) {
        resto += dia;
        --dias;
    }
    const QDate fecha = QDate::fromJulianDay(dias + 2440588);  // day 0 is 1970-01-01
    const struct {
        int valor, cifras;
        char tras;
    } partes[] = {{fecha.year(), 4, '-'},           {fecha.month(), 2, '-'},         {fecha.day(), 2, 'T'},
                  {int(resto / 3600000), 2, ':'},   {int(resto / 60000 % 60), 2, ':'}, {int(resto / 1000 % 60), 2, '.'},
                  {int(resto % 1000), 3, 'Z'}};
    char t[24];
    int pos = 0;
    for (auto [valor, cifras, tras] : partes) {
        for (int i = cifras - 1; i >= 0; --i, valor /= 10)
            t[pos + i] = char('0' + valor % 10);
        pos += cifras;
        t[pos++] = tras;
    }
    return QString::fromLatin1(t, pos);
}

QDateTime HoraChile::desdeMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, zona()); }

QString HoraChile::_2(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString HoraChile::fecha(qint64 ms) {
    QDate d = desdeMs(ms).date();
    return _2(d.day()) + QLatin1Char('-') + _2(d.month()) + QLatin1Char('-') + QString::number(d.year());
}

QString HoraChile::hora(qint64 ms) {
    QTime t = desdeMs(ms).time();
    return _2(t.hour()) + QLatin1Char(':') + _2(t.minute());
}

QString HoraChile::fechaHora(qint64 ms) { return fecha(ms) + QLatin1Char(' ') + hora(ms); }

QString HoraChile::fechaLarga(qint64 ms) {
    static const char* dias[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
    static const char* meses[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                  "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    QDate d = desdeMs(ms).date();
    QString dia = QString::fromUtf8(dias[d.dayOfWeek() - 1]);
    dia[0] = dia[0].toUpper();
    return dia + QLatin1Char(' ') + QString::number(d.day()) + QStringLiteral(" de ") +
           QString::fromUtf8(meses[d.month() - 1]) + QStringLiteral(" de ") + QString::number(d.year());
}

QDate HoraChile::hoy() { return desdeMs(ahoraMs()).date(); }

qint64 HoraChile::inicioDiaMs(int anio, int mes, int dia) {
    // Carry over days and months beyond their end (day 32 of January is 1 February).
    QDate d = QDate(anio, 1, 1).addMonths(mes - 1).addDays(dia - 1);
    // The start of a day is the first instant whose Santiago date is that day. On a spring-forward day
    // 00:00 does not exist and the day starts at 01:00, so a sale at 23:30 the night before never falls
    // into it. Searched from UTC (never the machine's zone): Santiago is behind UTC, so the day starts
    // within the 14 hours after UTC midnight.
    qint64 t = QDateTime(d, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    const qint64 hora = 3600000;
    while (desdeMs(t).date() < d)
        t += hora;
    while (desdeMs(t - 60000).date() == d)
        t -= 60000;
    return t;
}

std::pair<qint64, qint64> HoraChile::rangoDias(QDate desde, QDate hasta) {
    return {inicioDiaMs(desde.year(), desde.month(), desde.day()),
            inicioDiaMs(hasta.year(), hasta.month(), hasta.day() + 1)};
}

#include "esperar.h"
#include "apoyo_reloj.h"
#include "tiempo.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QProcess>
#include <gtest/gtest.h>

namespace test_tiempo {

namespace {
constexpr qint64 hora = 3600000;

// Every answer the table below checks, as one text, so a child process under another zone can compare.
QString respuestas() {
    QStringList r;
    r << HoraChile::fecha(1736130600000) << HoraChile::hora(1736130600000);
    const auto [d1, h1] = HoraChile::rangoDias(QDate(2024, 9, 8), QDate(2024, 9, 8));
    const auto [d2, h2] = HoraChile::rangoDias(QDate(2025, 4, 5), QDate(2025, 4, 5));
    r << QString::number(d1) << QString::number(h1) << QString::number(d2) << QString::number(h2);
    r << HoraChile::fechaLarga(1736085600000) << HoraChile::fechaHora(1720751400000);
    return r.join('|');
}
} // namespace

TEST(HoraChile, HoraDeVeranoEInvierno) {
    // 2025-01-06 02:30 UTC is still the 5th in Santiago (UTC-3).
    EXPECT_EQ(HoraChile::fecha(1736130600000), "05-01-2025");
    EXPECT_EQ(HoraChile::hora(1736130600000), "23:30");
    // 2024-07-12 02:30 UTC in winter (UTC-4).
    EXPECT_EQ(HoraChile::fechaHora(1720751400000), "11-07-2024 22:30");
    EXPECT_EQ(HoraChile::isoUtc(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(HoraChile::isoUtc(1736085789123), "2025-01-05T14:03:09.123Z");
    EXPECT_EQ(HoraChile::fechaLarga(1736085600000), "Domingo 5 de enero de 2025");
    EXPECT_EQ(HoraChile::fechaLarga(1736085600000 + 24 * hora), "Lunes 6 de enero de 2025");
}

// The hand-written UTC stamp against QDateTime's own format: leap days, century years, the edges of the
// years written by hand and instants outside them.
TEST(HoraChile, IsoUtcComoQDateTime) {
    const auto qt = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    };
    const qint64 dia = 24 * hora;
    std::vector<qint64> casos{0, -1, 1, 951782400000, 951868799999, 4107542399999, 4107542400000, -2208988800001,
                              -30610224000000, -30610224000001, 253402300799999, 253402300800000, 1736085789123};
    for (qint64 ms = -30610224000000; ms < 253402300800000; ms += 997 * dia + 12345679)
        casos.push_back(ms);
    for (qint64 ms : casos)
        EXPECT_EQ(HoraChile::isoUtc(ms), qt(ms)) << ms;
}

TEST(HoraChile, DiasDeCambioDeHora) {
    // Spring forward: 2024-09-08 has no 00:00; it starts at 01:00 (UTC-3) and lasts 23 hours.
    const auto [desde, hasta] = HoraChile::rangoDias(QDate(2024, 9, 8), QDate(2024, 9, 8));
    EXPECT_EQ(desde, 1725768000000);
    EXPECT_EQ(hasta - desde, 23 * hora);
    // A sale at 23:30 of the day before stays out of that day.
    const qint64 nocheAnterior = desde - 30 * 60000;
    EXPECT_EQ(HoraChile::fecha(nocheAnterior), "07-09-2024");
    EXPECT_LT(nocheAnterior, desde);
    // Fall back: 2025-04-05 lasts 25 hours.
    const auto [d2, h2] = HoraChile::rangoDias(QDate(2025, 4, 5), QDate(2025, 4, 5));
    EXPECT_EQ(h2 - d2, 25 * hora);
    EXPECT_EQ(HoraChile::fecha(d2), "05-04-2025");
    EXPECT_EQ(HoraChile::fecha(h2 - 1), "05-04-2025");
    EXPECT_EQ(HoraChile::fecha(h2), "06-04-2025");
    // Consecutive days are contiguous across both changes.
    for (QDate d(2024, 9, 1); d < QDate(2024, 9, 15); d = d.addDays(1))
        EXPECT_EQ(HoraChile::rangoDias(d, d).second, HoraChile::rangoDias(d.addDays(1), d.addDays(1)).first);
    // Day 32 of January is 1 February.
    EXPECT_EQ(HoraChile::inicioDiaMs(2025, 1, 32), HoraChile::inicioDiaMs(2025, 2, 1));
}

TEST(HoraChile, RelojFijoMueveAhoraYHoy) {
    RelojFijo r(1736130600000);
    EXPECT_EQ(HoraChile::ahoraMs(), 1736130600000);
    EXPECT_EQ(HoraChile::hoy(), QDate(2025, 1, 5));
}

// The same answers whatever zone the computer itself is set to.
TEST(HoraChile, IgualBajoOtraZonaDelComputador) {
    if (qEnvironmentVariableIsSet("TARVO_HIJO_TIEMPO")) {
        printf("RESPUESTAS=%s\n", qPrintable(respuestas()));
        return;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", "Asia/Tokyo");
    env.insert("TARVO_HIJO_TIEMPO", "1");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=HoraChile.IgualBajoOtraZonaDelComputador"});
    ASSERT_TRUE(p.waitForFinished(pruebas::limiteEsperaMs));
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype i = salida.indexOf("RESPUESTAS=");
    ASSERT_GE(i, 0) << salida.toStdString();
    EXPECT_EQ(salida.mid(i + 11).section('\n', 0, 0), respuestas());
}

}  // namespace test_tiempo

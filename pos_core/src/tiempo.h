#pragma once
// The till's notion of "now" and every date shown or used as a day bound, always in America/Santiago.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <utility>

class HoraChile {
public:
    // Replaceable clock (tests); returns the current instant. Only ahoraMs calls it.
    static std::function<QDateTime()> reloj;

    static qint64 ahoraMs();
    static QString isoUtc(qint64 ms);
    static QDateTime desdeMs(qint64 ms);
    static QString fecha(qint64 ms);      // dd-mm-yyyy
    static QString hora(qint64 ms);       // HH:mm
    static QString fechaHora(qint64 ms);  // fecha + " " + hora
    static QString fechaLarga(qint64 ms); // Domingo 5 de enero de 2025
    static QDate hoy();
    static qint64 inicioDiaMs(int anio, int mes, int dia);
    static std::pair<qint64, qint64> rangoDias(QDate desde, QDate hasta);
    static QString _2(int n);
    static const QTimeZone& zona();

    // Puts back the system clock.
    static void relojDelSistema();
};

#pragma once
#include <QString>
#include <chrono>
#include <optional>

class QKeyEvent;

// Tells a barcode scanner's key burst from a person typing, by the key events' time stamps only.
class LectorCodigos {
public:
    using Momento = std::chrono::microseconds;

    // A key-down other than Enter; caracter is the text it produced (empty for Shift, arrows...).
    void tecla(const QString& caracter, Momento momento);
    // Enter: the scanned code, or none when the keys since the last Enter were not a scan.
    std::optional<QString> terminar(Momento momento);
    // The characters of the current burst so far, untrimmed.
    QString parcial() const { return _texto; }

    // Feeds a key-down event (its time stamp in ms); returns the code when it was the Enter ending a scan.
    std::optional<QString> procesar(const QKeyEvent& evento);

private:
    QString _texto;
    std::optional<Momento> _ultimaTecla;
};

/*
 * Collects the text of closely spaced keys in _texto and decides at Enter whether it was a scan,
 * by length first and then by the delay before Enter. procesar turns key events into calls to
 * tecla and terminar.
 */
#include "widgets/lector_codigos.h"

#include <QKeyEvent>

using namespace std::chrono_literals;

void LectorCodigos::tecla(const QString& caracter, Momento momento) {
    if (caracter.isEmpty())
        return;  // Shift and the like neither start a burst nor move the clock
    // A gap over 50 ms drops what came before, so only the last burst reaches terminar.
    if (!_ultimaTecla || momento - *_ultimaTecla > 50ms)
        _texto.clear();
    _ultimaTecla = momento;
    if (caracter.at(0).unicode() >= 0x20)
        _texto += caracter;
}

std::optional<QString> LectorCodigos::terminar(Momento momento) {
    const QString texto = _texto.trimmed();
    const auto ultima = _ultimaTecla;
    // Cleared before judging, so a rejected text cannot run into the next one.
    _texto.clear();
    _ultimaTecla.reset();
    if (!ultima)
        return std::nullopt;
    if (texto.size() <= 3)
        return std::nullopt;
    if (texto.size() >= 8)
        return texto;
    // Reached with 4 to 7 characters only; longer texts pass whatever the delay.
    if (momento - *ultima <= 120ms)
        return texto;
    return std::nullopt;  // a person typed a short text and pressed Enter
}

std::optional<QString> LectorCodigos::procesar(const QKeyEvent& evento) {
    const Momento momento = std::chrono::duration_cast<Momento>(std::chrono::milliseconds(evento.timestamp()));
    if (evento.key() == Qt::Key_Return || evento.key() == Qt::Key_Enter)
        return terminar(momento);
    tecla(evento.text(), momento);
    return std::nullopt;
}

/*
 * Holds the interface scale and text scale, and converts design lengths and font sizes with them.
 * A real change emits cambio, which makes every alAjustar subscription apply its sizes again.
 */
#include "escala.h"

#include <QWidget>
#include <QtMath>
#include <algorithm>

Escala& Escala::instancia() {
    static Escala* unica = new Escala;  // lives as long as the process; widgets connect to it freely
    return *unica;
}

void Escala::poner(double valor) {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(valor > 0) || qFuzzyCompare(valor, _valor))
        return;
    // Stored before the signal, since listeners read it back through px and fuente.
    _valor = valor;
    emit cambio();
}

void Escala::ponerTexto(double texto) {
    texto = std::clamp(texto, 0.5, 1.25);
    if (qFuzzyCompare(texto, _texto))
        return;
    _texto = texto;
    emit cambio();
}

double pxf(double n) { return n * Escala::instancia().valor(); }

int px(double n) {
    if (n == 0)
        return 0;
    // At scale 0.3, px(1) rounds to 0 and becomes 1, and px(-1) becomes -1.
    const int r = qRound(pxf(n));
    // A hairline must stay visible however small the scale.
    return n > 0 ? std::max(r, 1) : std::min(r, -1);
}

QFont fuente(double n, QFont::Weight peso) {
    QFont f(QStringLiteral("Inter"));
    // Qt needs a pixel size above zero.
    f.setPixelSize(std::max(1, qRound(n * Escala::instancia().valor() * Escala::instancia().texto())));
    f.setWeight(peso);
    return f;
}

void alAjustar(QWidget* w, std::function<void()> aplicar) {
    aplicar();
    // With w as context, the connection ends when w is destroyed.
    QObject::connect(&Escala::instancia(), &Escala::cambio, w, [w, aplicar = std::move(aplicar)] {
        aplicar();
        w->updateGeometry();
        w->update();
    });
}

#pragma once
// The one scale source of the interface. Every length and font size of a screen goes through px()/fuente();
// AjustePantalla sets the value from the window size and the user's zoom, and widgets that keep lengths of
// their own (layout margins, fixed sizes) re-apply them through alAjustar when it changes.
#include <QFont>
#include <QObject>
#include <functional>

class QWidget;

class Escala : public QObject {
    Q_OBJECT
public:
    static Escala& instancia();

    double valor() const { return _valor; }
    // The system's text scale (at most 1.25); fonts are drawn at n × valor × texto.
    double texto() const { return _texto; }
    void poner(double valor);
    void ponerTexto(double texto);

signals:
    void cambio();

private:
    Escala() = default;
    double _valor = 1.0;
    double _texto = 1.0;
};

// Logical pixels of the design (1920 × 1000 at scale 1) → device-independent pixels of the window.
int px(double n);
double pxf(double n);
// Inter at n logical pixels.
QFont fuente(double n, QFont::Weight peso = QFont::Normal);

// Runs aplicar now and again after every scale change while w lives.
void alAjustar(QWidget* w, std::function<void()> aplicar);

#pragma once
#include "widgets/cifras.h"

#include <QWidget>

// A label over a value in figures of equal width.
class Dato : public QWidget {
    Q_OBJECT
public:
    Dato(const QString& etiqueta, const QString& valor, bool grande = false, QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    TextoCifras* valor() const { return _valor; }

private:
    TextoCifras* _valor;
};

#pragma once
#include "modelos.h"

#include <QValidator>

namespace inventario {
// Lets through only digits, and "." and "," when the unit is sold in parts; anything else typed or pasted is
// dropped.
class FiltroCantidad : public QValidator {
    Q_OBJECT
public:
    explicit FiltroCantidad(QObject* padre = nullptr) : QValidator(padre) {}
    void ponerDecimales(bool decimales) { _decimales = decimales; }
    State validate(QString& texto, int& posicion) const override;

private:
    bool _decimales = false;
};
}  // namespace inventario

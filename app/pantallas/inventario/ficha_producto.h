#pragma once
#include "modelos.h"

#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;

// What a cashier sees in the side panel: the product without its purchase price, and its movements.
class FichaProducto : public QWidget {
    Q_OBJECT
public:
    FichaProducto(EstadoApp& estado, Producto producto, std::function<void()> alCerrar, QWidget* padre = nullptr);
    const Producto& producto() const { return _producto; }

private:
    Producto _producto;
};

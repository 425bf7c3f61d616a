/*
 * Builds the whole detail in its constructor without storing the sale; botonEliminar() stays null
 * unless puedeEliminar was true.
 */
#pragma once
#include "modelos.h"

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;

// The detail of one sale.
class Detalle : public QWidget {
    Q_OBJECT
public:
    Detalle(EstadoApp& estado, const Venta& venta, bool puedeEliminar, std::function<void()> eliminar, QWidget* padre = nullptr);
    QPushButton* botonEliminar() const { return _eliminar; }

private:
    QPushButton* _eliminar = nullptr;
};

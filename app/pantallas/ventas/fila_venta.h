/*
 * Declares a painted row that reports a click or key press through alTocar and holds its own copy
 * of the sale.
 */
#pragma once
#include "modelos.h"
#include "pantallas/ventas/muestra_ventas.h"

#include <QWidget>
#include <functional>
#include <optional>

// One row of the sales table, painted.
class FilaVenta : public QWidget {
    Q_OBJECT
public:
    FilaVenta(const Venta& venta, bool seleccionada, const MuestraVentas& muestra, QWidget* padre = nullptr);
    const Venta& venta() const { return _venta; }
    bool seleccionada() const { return _seleccionada; }
    std::function<void()> alTocar;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    Venta _venta;
    bool _seleccionada;
    // Must be the header's sample too, or the columns would not line up.
    MuestraVentas _muestra;
};

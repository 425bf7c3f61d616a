#pragma once
// The view of the sale just registered: the success mark, folio, method and time, the change to hand back, a
// mini receipt, the receipt buttons and "Nueva venta". Enter starts the next sale, but not the reflex Enter that
// follows the one that confirmed this sale.
#include "modelos.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pantallas/caja/tarvo_tarjeta.h"

#include <QPointer>

class EstadoApp;

class VistaVentaLista : public VistaConEnter, private PasoTarvo {
    Q_OBJECT
public:
    VistaVentaLista(EstadoApp& estado, const Venta& venta, double k, QWidget* padre = nullptr);
    QWidget* botonNuevaVenta() const { return _botonNuevaVenta; }

signals:
    void pideNuevaVenta();

private:
    QPointer<QWidget> _botonNuevaVenta;
};

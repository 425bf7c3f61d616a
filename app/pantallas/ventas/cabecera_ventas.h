#pragma once
#include "modelos.h"
#include "pantallas/ventas/muestra_ventas.h"

#include <QWidget>

class QLabel;

// The titles over the sales table's columns, laid out again when its width, the scale or the rows change.
class CabeceraVentas : public QWidget {
    Q_OBJECT
public:
    explicit CabeceraVentas(QWidget* padre = nullptr);
    void ponerMuestra(const MuestraVentas& muestra);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void disponer();
    MuestraVentas _muestra;
    QList<QLabel*> _titulos;
};

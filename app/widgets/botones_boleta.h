#pragma once
#include "modelos.h"

#include <QWidget>

class EstadoApp;
class QPushButton;

// "Imprimir boleta" and "Boleta en PDF" side by side, always enabled.
class BotonesBoleta : public QWidget {
    Q_OBJECT
public:
    BotonesBoleta(EstadoApp& estado, Venta venta, bool grande = false, QWidget* padre = nullptr);
    QPushButton* imprimir() const { return _imprimir; }
    QPushButton* pdf() const { return _pdf; }

private:
    EstadoApp& _estado;
    Venta _venta;
    QPushButton* _imprimir;
    QPushButton* _pdf;
};

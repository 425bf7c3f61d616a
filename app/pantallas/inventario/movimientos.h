#pragma once
#include "modelos.h"

#include <QStringList>
#include <QWidget>

class EstadoApp;
class QVBoxLayout;

// The last stock movements of a product, read again at every drawing.
class Movimientos : public QWidget {
    Q_OBJECT
public:
    Movimientos(EstadoApp& estado, QString productoId, Unidad unidad, QWidget* padre = nullptr);
    // One text per row: "origin | date time | change | remaining" (for tests), or the empty line.
    QStringList filas() const;
    void refrescar();

private:
    EstadoApp& _estado;
    QString _productoId;
    Unidad _unidad;
    QVBoxLayout* _lista;
    QStringList _filas;
};

#pragma once
// The brand colour's panel of the settings: one swatch per palette.
#include <QList>
#include <QWidget>

class EstadoApp;
class Muestra;
class QLabel;

class SeccionApariencia : public QWidget {
    Q_OBJECT
public:
    explicit SeccionApariencia(EstadoApp& estado, QWidget* padre = nullptr);
    QList<Muestra*> muestras() const { return _muestras; }
    QLabel* lineaColor() const { return _linea; }

private:
    void _aplicar(const QString& paletaId);
    void refrescar();
    EstadoApp& _estado;
    QLabel* _linea;
    QList<Muestra*> _muestras;
};

#pragma once
// The "Personas y PIN" panel of the settings: the people, their roles, their PINs.
#include "modelos.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class Aviso;
class EstadoApp;
class QPushButton;
class QVBoxLayout;

class SeccionPersonas : public QWidget {
    Q_OBJECT
public:
    explicit SeccionPersonas(EstadoApp& estado, QWidget* padre = nullptr);
    QPushButton* botonAgregar() const { return _agregarBoton; }
    Aviso* avisoDemo() const { return _avisoDemo; }

private:
    QCoro::Task<void> _agregar();
    QCoro::Task<void> _cambiarPin(Usuario u);
    QCoro::Task<void> _quitar(Usuario u);
    void refrescar();
    EstadoApp& _estado;
    QVBoxLayout* _filas;
    QPointer<Aviso> _avisoDemo;
    QPushButton* _agregarBoton;
    QWidget* _lista;
};

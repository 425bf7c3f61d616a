#pragma once
// The logged-in person in the top bar: initials in a circle, name and role.
#include "modelos.h"

#include <QWidget>

class QLabel;

class Persona : public QWidget {
    Q_OBJECT
public:
    Persona(QWidget* padre = nullptr);
    void poner(const Usuario& u, bool compacto);
    QString iniciales() const { return _iniciales; }

private:
    QWidget* _circulo;
    QLabel* _nombre;
    QLabel* _rol;
    QWidget* _textos;
    QString _iniciales;
};

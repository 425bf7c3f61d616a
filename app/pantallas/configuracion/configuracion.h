#pragma once
// The settings section, for administrators only: the shop's name and cash rounding, the brand colour, the
// receipt, the people and their PINs, the backups and the connection to the owner's cloud project, one panel
// each.
#include "pantallas/configuracion/configuracion_comun.h"

#include <QWidget>

class EstadoApp;

class PantallaConfiguracion : public QWidget {
    Q_OBJECT
public:
    explicit PantallaConfiguracion(EstadoApp& estado, QWidget* padre = nullptr);
};

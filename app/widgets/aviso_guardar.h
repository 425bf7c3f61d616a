#pragma once
#include "widgets/dialogo.h"

// The fixed notice that stays over the window while the system's save dialog is shown.
class AvisoGuardar : public Dialogo {
    Q_OBJECT
public:
    explicit AvisoGuardar(QWidget* contexto);
};

#pragma once
// The dialog that changes a person's PIN: the new one twice.
#include "widgets/comunes.h"

#include <optional>

class DialogoPin : public Dialogo {
    Q_OBJECT
public:
    DialogoPin(QWidget* contexto, const QString& titulo);
    CampoPin* campoPin() const { return _pin; }
    CampoPin* campoRepetir() const { return _repetir; }
    std::optional<QString> valor() const { return _valor; }

private:
    void _aceptar();
    CampoPin* _pin;
    CampoPin* _repetir;
    std::optional<QString> _valor;
};

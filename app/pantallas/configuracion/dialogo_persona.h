/*
 * Carries a new person's data from the form to the caller through valor(), which stays empty until
 * the checks in _aceptar have passed.
 */
#pragma once
// The dialog that adds a person: name, role and PIN twice.
#include "modelos.h"
#include "widgets/comunes.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

struct NuevaPersona {
    QString nombre;
    // Starts as cajero, so a value built without naming a role does not carry administrator
    // rights.
    Rol rol = Rol::cajero;
    QString pin;
};

class DialogoPersona : public Dialogo {
    Q_OBJECT
public:
    explicit DialogoPersona(QWidget* contexto);
    QLineEdit* campoNombre() const { return _nombre; }
    QComboBox* rol() const { return _rol; }
    CampoPin* campoPin() const { return _pin; }
    CampoPin* campoRepetir() const { return _repetir; }
    QString errorNombre() const;
    std::optional<NuevaPersona> valor() const { return _valor; }

private:
    void _aceptar();
    QLineEdit* _nombre;
    QLabel* _errorNombre;
    QComboBox* _rol;
    CampoPin* _pin;
    CampoPin* _repetir;
    std::optional<NuevaPersona> _valor;
};

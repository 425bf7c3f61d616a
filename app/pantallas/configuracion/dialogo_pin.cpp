/*
 * Asks for a new PIN twice and hands it over once validarPinNuevo raises no objection to the pair.
 * The action button and the second field's alEnviar both run _aceptar; the caller then reads
 * valor(), as nothing is saved here.
 */
#include "pantallas/configuracion/dialogo_pin.h"

#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/arranque/pin_olvidado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>


DialogoPin::DialogoPin(QWidget* contexto, const QString& titulo) : Dialogo(contexto, titulo, true, 360) {
    setObjectName(QStringLiteral("dialogoPin"));
    _pin = new CampoPin(QStringLiteral("PIN nuevo (4 a 6 números)"), true, tarjeta());
    _pin->setObjectName(QStringLiteral("pinNuevo"));
    cuerpo()->addWidget(_pin);
    _repetir = new CampoPin(QStringLiteral("Repite el PIN"), false, tarjeta());
    _repetir->setObjectName(QStringLiteral("pinRepetido"));
    _repetir->alEnviar = [this] { errores::proteger([this] { _aceptar(); }); };
    cuerpo()->addWidget(_repetir);
    configuracion::ponerAcciones(this, QStringLiteral("Guardar PIN"), [this] { _aceptar(); });
    ponerFocoInicial(_pin->entrada());
}

// An error is shown at the second field and leaves the dialog open with _valor untouched.
// Otherwise the PIN is stored before closing, so it is there when the caller looks.
void DialogoPin::_aceptar() {
    const std::optional<QString> e = pin_olvidado::validarPinNuevo(_pin->texto(), _repetir->texto());
    _repetir->ponerError(e);
    if (e)
        return;
    _valor = _pin->texto();
    cerrar(1);
}

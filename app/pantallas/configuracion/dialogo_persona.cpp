/*
 * Builds the form for a new person and checks it before handing over the data. The button and the
 * second PIN field's alEnviar both lead to _aceptar, which either shows the errors and leaves the
 * dialog open, or fills _valor and closes with 1. Nothing is saved here; the caller reads valor().
 */
#include "pantallas/configuracion/dialogo_persona.h"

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


namespace {
// Capitalises the first letter of every word as it is typed, keeping the caret where it was.
void capitalizarPalabras(QLineEdit* campo) {
    // textEdited fires for the user's edits and not for setText, so the correction below does not
    // call this handler again.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        QString t = texto;
        bool inicio = true;
        for (QChar& c : t) {
            // Only white space starts a new word: "ana maría" becomes "Ana María", but "ana-maría"
            // becomes "Ana-maría". Letters after the first stay as typed.
            if (c.isSpace()) {
                inicio = true;
            } else {
                if (inicio)
                    c = c.toUpper();
                inicio = false;
            }
        }
        if (t != texto) {
            // setText moves the caret to the end, so its position is read before. It stays valid
            // because each character is replaced by exactly one.
            const int pos = campo->cursorPosition();
            campo->setText(t);
            campo->setCursorPosition(pos);
        }
    });
}
}  // namespace

DialogoPersona::DialogoPersona(QWidget* contexto) : Dialogo(contexto, QStringLiteral("Agregar persona"), true, 380) {
    setObjectName(QStringLiteral("dialogoPersona"));
    auto* etiqueta = new QLabel(QStringLiteral("Nombre"), tarjeta());
    etiqueta->setProperty("estilo", "etiquetaCampo");
    cuerpo()->addWidget(etiqueta);
    _nombre = new QLineEdit(tarjeta());
    _nombre->setObjectName(QStringLiteral("campoNombrePersona"));
    _nombre->setAccessibleName(QStringLiteral("Nombre"));
    capitalizarPalabras(_nombre);
    cuerpo()->addWidget(_nombre);
    _errorNombre = new QLabel(tarjeta());
    _errorNombre->setObjectName(QStringLiteral("errorNombrePersona"));
    _errorNombre->setProperty("estilo", "error");
    _errorNombre->setWordWrap(true);
    _errorNombre->hide();
    cuerpo()->addWidget(_errorNombre);
    auto* etiquetaRol = new QLabel(QStringLiteral("Rol"), tarjeta());
    etiquetaRol->setProperty("estilo", "etiquetaCampo");
    cuerpo()->addWidget(etiquetaRol);
    _rol = new QComboBox(tarjeta());
    _rol->setObjectName(QStringLiteral("rolPersona"));
    _rol->setAccessibleName(QStringLiteral("Rol"));
    // _aceptar goes by the position in this list, where index 1 is the administrator, and not by
    // the item's data. A change of order here needs the same change there.
    _rol->addItem(QStringLiteral("Cajero"), QStringLiteral("cajero"));
    _rol->addItem(QStringLiteral("Administrador"), QStringLiteral("admin"));
    cuerpo()->addWidget(_rol);
    _pin = new CampoPin(QStringLiteral("PIN (4 a 6 números)"), false, tarjeta());
    _pin->setObjectName(QStringLiteral("pinPersona"));
    cuerpo()->addWidget(_pin);
    _repetir = new CampoPin(QStringLiteral("Repite el PIN"), false, tarjeta());
    _repetir->setObjectName(QStringLiteral("pinRepetidoPersona"));
    // This path does not pass through the action button, so it needs its own error guard.
    _repetir->alEnviar = [this] { errores::proteger([this] { _aceptar(); }); };
    cuerpo()->addWidget(_repetir);
    configuracion::ponerAcciones(this, QStringLiteral("Agregar"), [this] { _aceptar(); });
    ponerFocoInicial(_nombre);
    alAjustar(_rol, [this] { _rol->setMinimumHeight(px(44)); });
}

QString DialogoPersona::errorNombre() const {
    // isVisibleTo ignores whether the dialog itself is on screen and only asks whether the label
    // was hidden within it.
    return _errorNombre->isVisibleTo(this) ? _errorNombre->text() : QString();
}

// Both checks run before the return, so a bad name and a bad PIN are shown together. The name is
// trimmed, so one made only of spaces counts as empty.
void DialogoPersona::_aceptar() {
    const QString nombre = _nombre->text().trimmed();
    const std::optional<QString> eNombre =
        nombre.isEmpty() ? std::optional<QString>(QStringLiteral("Escribe el nombre.")) : std::nullopt;
    const std::optional<QString> ePin = pin_olvidado::validarPinNuevo(_pin->texto(), _repetir->texto());
    _errorNombre->setText(eNombre.value_or(QString()));
    _errorNombre->setVisible(eNombre.has_value());
    _nombre->setProperty("error", eNombre.has_value());
    // Qt does not reapply style sheet rules by itself when a dynamic property changes; this pair
    // makes it do so.
    _nombre->style()->unpolish(_nombre);
    _nombre->style()->polish(_nombre);
    _repetir->ponerError(ePin);
    if (eNombre || ePin)
        return;
    _valor = NuevaPersona{nombre, _rol->currentIndex() == 1 ? Rol(Rol::admin) : Rol(Rol::cajero), _pin->texto()};
    cerrar(1);
}

#pragma once
// Forgotten PIN: a cashier asks an administrator; an administrator sends the number of this computer to whoever
// installed the till and types back the signed recovery code, then chooses a new PIN.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <optional>

class EstadoApp;
class QPlainTextEdit;
class QComboBox;
class QLabel;
class QStackedWidget;

namespace pin_olvidado {
// The Spanish error of a new PIN and its repetition, or none.
std::optional<QString> validarPinNuevo(const QString& pin, const QString& repeticion);
// Records that a person chose a PIN of their own; once every active person has, the demonstration notices go.
void registrarPinCambiado(EstadoApp& estado, const std::optional<QString>& usuarioId);
// Opens the dialog over contexto (with the built-in key) and waits until it closes.
QCoro::Task<void> abrir(QWidget* contexto, EstadoApp& estado);
}  // namespace pin_olvidado

class DialogoPinOlvidado : public Dialogo {
    Q_OBJECT
public:
    DialogoPinOlvidado(QWidget* contexto, EstadoApp& estado, QByteArray clavePublica);

    QString numero() const { return _numero; }
    bool verificado() const { return _verificado; }
    QString error() const;
    QPlainTextEdit* campoClave() const { return _clave; }
    CampoPin* campoPin() const { return _pin; }
    CampoPin* campoRepetir() const { return _repetir; }
    QComboBox* quienEres() const { return _quien; }

private:
    QCoro::Task<void> _seguir();
    void _guardar();
    void _ponerError(std::optional<QString> e);
    void _paso2();
    EstadoApp& _estado;
    QByteArray _clavePublica;
    QString _numero;
    bool _verificado = false;
    bool _revisando = false;
    QList<Usuario> _admins;
    std::optional<Usuario> _admin;
    QStackedWidget* _pasos;
    QPlainTextEdit* _clave;
    QLabel* _errorClave;
    CampoPin* _pin = nullptr;
    CampoPin* _repetir = nullptr;
    QComboBox* _quien = nullptr;
    BotonPrincipal* _principal;
};

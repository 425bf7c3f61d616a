/*
 * Declares a form that keeps the customer it was opened with, the callbacks of its owner and
 * pointers to its fields. Saving and deleting report through the callbacks, and a refusal stays
 * readable in rechazo().
 */
#pragma once
// The customer form of the customers' section and of the register's picker.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;
class CampoTexto;
class FilaInterruptor;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The customer form: a new customer (none) or an existing one.
class EditorCliente : public QWidget {
    Q_OBJECT
public:
    // alBorrar given: the form offers deletion of an existing customer.
    EditorCliente(EstadoApp& estado, std::optional<Cliente> cliente, std::optional<QString> nombreInicial,
                  std::function<void(const Cliente&)> alGuardar, std::function<void()> alCerrar,
                  std::function<void(const Cliente&)> alBorrar = {}, QWidget* padre = nullptr);
    CampoTexto* nombre() const { return _nombre; }
    CampoTexto* rut() const { return _rut; }
    CampoTexto* telefono() const { return _telefono; }
    // Null for a new customer, which has no switch.
    FilaInterruptor* activo() const { return _activo; }
    QLabel* titulo() const { return _titulo; }
    // Null unless an existing customer and alBorrar were both given.
    QPushButton* borrar() const { return _borrar; }
    QPushButton* cancelar() const { return _cancelar; }
    BotonPrincipal* guardar() const { return _guardarBoton; }
    std::optional<QString> rechazo() const { return _rechazo; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void _guardar();
    QCoro::Task<void> _borrarCliente();
    void _mostrarRechazo(std::optional<QString> texto);

    EstadoApp& _estado;
    // Empty for a new customer. It is not updated after a save.
    std::optional<Cliente> _cliente;
    std::function<void(const Cliente&)> _alGuardar;
    std::function<void()> _alCerrar;
    std::function<void(const Cliente&)> _alBorrar;
    CampoTexto* _nombre;
    CampoTexto* _rut;
    CampoTexto* _telefono;
    FilaInterruptor* _activo = nullptr;
    QLabel* _titulo;
    QPushButton* _borrar = nullptr;
    QPushButton* _cancelar;
    BotonPrincipal* _guardarBoton;
    QVBoxLayout* _lugarRechazo;
    // Guarded, because the notice is deleted and built again at each refusal.
    QPointer<Aviso> _aviso;
    // The text of the refusal on show, or none after a successful save.
    std::optional<QString> _rechazo;
    // Set at the first showing, so the name takes the focus once.
    bool _enfocado = false;
};

#pragma once
// The register's modal choice of the sale's customer.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class EstadoApp;
class ListaLarga;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class DialogoElegirCliente : public Dialogo {
    Q_OBJECT
public:
    DialogoElegirCliente(QWidget* contexto, EstadoApp& estado);
    // Opens the picker and waits: the chosen customer, or none when it was cancelled or dismissed.
    static QCoro::Task<std::optional<Cliente>> elegir(QWidget* contexto, EstadoApp& estado);
    std::optional<Cliente> elegido() const { return _elegido; }
    QLineEdit* busqueda() const { return _busqueda; }
    ListaLarga* lista() const { return _lista; }
    QWidget* vacio() const { return _vacio; }
    QPushButton* crear() const { return _crear; }
    QPushButton* cancelar() const { return _cancelar; }
    const QList<Cliente>& mostrados() const { return _clientes; }
    // The form dialog while creating a customer.
    Dialogo* dialogoCrear() const { return _dialogoCrear; }

private:
    void refrescar();
    void _elegir(const Cliente& c);
    QCoro::Task<void> _crearCliente();
    void _ajustarAlto();

    EstadoApp& _estado;
    QLineEdit* _busqueda;
    ListaLarga* _lista;
    QPointer<QWidget> _vacio;
    QWidget* _caja;
    QVBoxLayout* _contenido;
    QPushButton* _crear = nullptr;
    QPushButton* _cancelar;
    QPointer<Dialogo> _dialogoCrear;
    bool creando = false;
    QList<Cliente> _clientes;
    std::optional<Cliente> _elegido;
};

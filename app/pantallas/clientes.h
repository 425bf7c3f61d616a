#pragma once
// Customers: the administrators' section to search, create, edit, deactivate and delete them, and the picker
// the register opens to put a customer on a sale. Both share the row and the form; every rule lives in
// RepoClientes, the views only collect input and show results.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;
class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class CampoTexto;
class FilaInterruptor;
class ListaLarga;

namespace clientes_ui {
// The first user-perceived character of the name in upper case, "?" for an empty name.
QString inicial(const QString& nombre);
// "RUT …", the telephone and "Desactivado", the present ones joined by " · ".
QString subtitulo(const Cliente& c);
// A search field with its icon and, while it holds text, a clear button.
QLineEdit* campoBusqueda(QWidget* padre, double tamanoTexto);
}  // namespace clientes_ui

// One customer in a list: initial in a circle, name, details; selected rows are tinted.
class FilaCliente : public QAbstractButton {
    Q_OBJECT
public:
    FilaCliente(const Cliente& cliente, std::function<void()> alTocar, bool seleccionado = false,
                QWidget* derecha = nullptr, QWidget* padre = nullptr);
    const Cliente& cliente() const { return _cliente; }
    bool seleccionado() const { return _seleccionado; }
    void ponerDivisor(bool divisor) { _divisor = divisor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Cliente _cliente;
    std::function<void()> _alTocar;
    bool _seleccionado;
    bool _divisor = false;
    QWidget* _derecha;
};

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
    FilaInterruptor* activo() const { return _activo; }
    QLabel* titulo() const { return _titulo; }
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
    QPointer<Aviso> _aviso;
    std::optional<QString> _rechazo;
    bool _enfocado = false;
};

class PantallaClientes : public QWidget {
    Q_OBJECT
public:
    explicit PantallaClientes(EstadoApp& estado, QWidget* padre = nullptr);
    QLineEdit* busqueda() const { return _busqueda; }
    QPushButton* filtroDesactivados() const { return _filtro; }
    BotonPrincipal* nuevo() const { return _nuevoBoton; }
    ListaLarga* lista() const { return _lista; }
    EditorCliente* editor() const { return _editor; }
    QWidget* vacio() const { return _vacio; }
    const QList<Cliente>& mostrados() const { return _clientes; }

private:
    void refrescar();
    void _nuevo();
    void _abrir(const QString& id);
    void _cerrarEditor();
    void _ponerEditor();

    EstadoApp& _estado;
    QLineEdit* _busqueda = nullptr;
    QPushButton* _filtro = nullptr;
    BotonPrincipal* _nuevoBoton = nullptr;
    ListaLarga* _lista = nullptr;
    QPointer<QWidget> _vacio;
    QVBoxLayout* _contenidoPanel = nullptr;
    QWidget* _lugarEditor = nullptr;
    QPointer<EditorCliente> _editor;
    QString _claveEditor;  // the open customer's id, "nuevo", or empty when closed
    bool creando = false;
    std::optional<QString> seleccionadoId;
    bool mostrarDesactivados = false;
    QList<Cliente> _clientes;
};

// The register's modal choice of the sale's customer.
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

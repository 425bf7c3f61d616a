#pragma once
// Customers: the administrators' section to search, create, edit, deactivate and delete them. The register's
// picker (DialogoElegirCliente) shares the row and the form; every rule lives in RepoClientes, the views only
// collect input and show results.
#include "modelos.h"
#include "pantallas/ventas/clientes_comun.h"
#include "pantallas/ventas/dialogo_elegir_cliente.h"
#include "pantallas/ventas/editor_cliente.h"
#include "pantallas/ventas/fila_cliente.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class EstadoApp;
class BotonPrincipal;
class ListaLarga;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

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

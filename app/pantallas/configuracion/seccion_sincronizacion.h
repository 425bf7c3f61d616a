#pragma once
// The panel of the connection to the owner's cloud project.
#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class BotonPrincipal;
class Dato;
class EstadoApp;
class QAction;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class SeccionSincronizacion : public QWidget {
    Q_OBJECT
public:
    explicit SeccionSincronizacion(EstadoApp& estado, QWidget* padre = nullptr);
    QLineEdit* campoUrl() const { return _url; }
    QLineEdit* campoClave() const { return _clave; }
    QLineEdit* campoCorreo() const { return _correo; }
    QLineEdit* campoContrasena() const { return _contrasena; }
    QAction* ojo() const { return _ojo; }
    BotonPrincipal* botonConectar() const { return _conectarBoton; }
    BotonPrincipal* botonSincronizar() const { return _sincronizarBoton; }
    QPushButton* botonDesconectar() const { return _desconectarBoton; }
    QWidget* vistaConectada() const { return _conectada; }
    QWidget* formulario() const { return _formulario; }
    Dato* pendientes() const { return _pendientes; }
    Dato* ultimoEnvio() const { return _ultimoEnvio; }
    // The texts of the notices shown now, top to bottom.
    QStringList avisos() const;
    std::optional<QString> error() const { return _error; }
    bool ocupado() const { return _ocupado; }

    // The connection itself with values that passed the checks (what "Conectar" runs after them). Tests reach
    // a plain-HTTP stand-in of the cloud through it, which the form's checks refuse.
    QCoro::Task<void> conectarCon(QString url, QString clave, QString correo, QString contrasena);

private:
    // "Conectar": the checks of the form, then the connection.
    QCoro::Task<void> _conectar();
    QCoro::Task<void> _ofrecerTraer();
    QCoro::Task<void> _sincronizar();
    QCoro::Task<void> _desconectar();
    void refrescar();
    void ponerOcupado(bool o);
    EstadoApp& _estado;
    bool _ocupado = false;
    bool _mostrarContrasena = false;
    std::optional<QString> _error;
    Dato* _pendientes;
    Dato* _ultimoEnvio;
    QWidget* _conectada;
    QVBoxLayout* _avisosConectada;
    BotonPrincipal* _sincronizarBoton;
    QPushButton* _desconectarBoton;
    QWidget* _formulario;
    QLineEdit* _url;
    QLineEdit* _clave;
    QLineEdit* _correo;
    QLineEdit* _contrasena;
    QAction* _ojo;
    QVBoxLayout* _avisoErrorCaja;
    BotonPrincipal* _conectarBoton;
};

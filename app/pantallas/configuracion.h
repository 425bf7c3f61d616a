#pragma once
// The settings section, for administrators only: the shop's name and cash rounding, the brand colour, the
// receipt, the people and their PINs, the backups and the connection to the owner's cloud project.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class EstadoApp;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QAction;
struct PaletaMarca;
class FilaInterruptor;
struct CatalogoNube;

namespace configuracion {
// Whether a key pasted as the project's public key is in fact a server key (secret or service_role).
bool esClaveDeServidor(const QString& texto);
// The logged-in person when an administrator; otherwise ErrorPos. Every change of this section asks, so a
// screen left open after a change of person cannot act with rights the person does not have.
Usuario exigirAdmin(EstadoApp& estado);
}  // namespace configuracion

// A panel's title with its description in grey under it.
class Titulo : public QWidget {
    Q_OBJECT
public:
    Titulo(const QString& titulo, const QString& descripcion, QWidget* padre = nullptr);
    QString titulo() const;
    QString descripcion() const;

private:
    QLabel* _titulo;
    QLabel* _descripcion;
};

class PantallaConfiguracion : public QWidget {
    Q_OBJECT
public:
    explicit PantallaConfiguracion(EstadoApp& estado, QWidget* padre = nullptr);
};

class SeccionTienda : public QWidget {
    Q_OBJECT
public:
    explicit SeccionTienda(EstadoApp& estado, QWidget* padre = nullptr);
    QLineEdit* campoNombre() const { return _nombre; }
    QPushButton* botonGuardar() const { return _guardar; }
    FilaInterruptor* interruptorRedondeo() const { return _redondeo; }
    QString error() const;

    void _guardarNombre();
    void _cambiarRedondeo(bool redondear);

private:
    void refrescar();
    void ponerError(std::optional<QString> e);
    EstadoApp& _estado;
    QLineEdit* _nombre;
    QLabel* _error;
    QPushButton* _guardar;
    FilaInterruptor* _redondeo;
};

// One palette's swatch: a circle of its brand colour, ringed and checked when it is the current one.
class Muestra : public QAbstractButton {
    Q_OBJECT
public:
    Muestra(const PaletaMarca& paleta, QWidget* padre = nullptr);
    QString paletaId() const { return _id; }
    void ponerActual(bool actual);
    bool actual() const { return _actual; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _id;
    QColor _color;
    bool _actual = false;
    double _check = 0;
    QVariantAnimation _anim;
};

class SeccionApariencia : public QWidget {
    Q_OBJECT
public:
    explicit SeccionApariencia(EstadoApp& estado, QWidget* padre = nullptr);
    QList<Muestra*> muestras() const { return _muestras; }
    QLabel* lineaColor() const { return _linea; }

    void _aplicar(const QString& paletaId);

private:
    void refrescar();
    EstadoApp& _estado;
    QLabel* _linea;
    QList<Muestra*> _muestras;
};

class SeccionBoleta : public QWidget {
    Q_OBJECT
public:
    explicit SeccionBoleta(EstadoApp& estado, QWidget* padre = nullptr);
    QPlainTextEdit* campoDatos() const { return _datos; }
    QPushButton* botonGuardar() const { return _guardar; }
    QComboBox* papel() const { return _papel; }
    QString error() const;

    void _guardarDatos();
    void _elegirPapel(int indice);

private:
    void refrescar();
    void ponerError(std::optional<QString> e);
    EstadoApp& _estado;
    QPlainTextEdit* _datos;
    QLabel* _error;
    QPushButton* _guardar;
    QComboBox* _papel;
};

// ------------------------------------------------------------------------------------------ People and PINs
struct NuevaPersona {
    QString nombre;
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

    void _aceptar();

private:
    QLineEdit* _nombre;
    QLabel* _errorNombre;
    QComboBox* _rol;
    CampoPin* _pin;
    CampoPin* _repetir;
    std::optional<NuevaPersona> _valor;
};

class DialogoPin : public Dialogo {
    Q_OBJECT
public:
    DialogoPin(QWidget* contexto, const QString& titulo);
    CampoPin* campoPin() const { return _pin; }
    CampoPin* campoRepetir() const { return _repetir; }
    std::optional<QString> valor() const { return _valor; }

    void _aceptar();

private:
    CampoPin* _pin;
    CampoPin* _repetir;
    std::optional<QString> _valor;
};

class SeccionPersonas : public QWidget {
    Q_OBJECT
public:
    explicit SeccionPersonas(EstadoApp& estado, QWidget* padre = nullptr);
    QPushButton* botonAgregar() const { return _agregarBoton; }
    Aviso* avisoDemo() const { return _avisoDemo; }

    QCoro::Task<void> _agregar();
    QCoro::Task<void> _cambiarPin(Usuario u);
    QCoro::Task<void> _quitar(Usuario u);

private:
    void refrescar();
    EstadoApp& _estado;
    QVBoxLayout* _filas;
    QPointer<Aviso> _avisoDemo;
    QPushButton* _agregarBoton;
    QWidget* _lista;
};

// ------------------------------------------------------------------------------------------ Sync connection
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

    // "Conectar": the checks of the form, then the connection.
    QCoro::Task<void> _conectar();
    // The connection itself with values that passed the checks (what "Conectar" runs after them).
    QCoro::Task<void> _conectarCon(QString url, QString clave, QString correo, QString contrasena);
    QCoro::Task<void> _ofrecerTraer();
    QCoro::Task<void> _sincronizar();
    QCoro::Task<void> _desconectar();

private:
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

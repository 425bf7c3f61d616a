#pragma once
// The PIN login: a person enters by PIN alone; the fifth wrong PIN in a row locks the screen for 30 s.
#include "modelos.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class EstadoApp;
class CampoPin;
class BotonPrincipal;
class QLabel;
class QPushButton;
class Aviso;
class InclinacionLogo;
class PatronTienda;
class Logo3D;

class PantallaLogin : public QWidget {
    Q_OBJECT
public:
    // How long the lock lasts (tests shorten it).
    static inline int msBloqueo = 30'000;

    explicit PantallaLogin(EstadoApp& estado, QWidget* padre = nullptr);

    CampoPin* campo() const { return _campo; }
    BotonPrincipal* botonEntrar() const { return _entrarBoton; }
    QPushButton* botonOlvide() const { return _olvide; }
    QString error() const;
    int fallidos() const { return _fallidos; }
    // Five wrong PINs in a row lock the screen for msBloqueo.
    bool bloqueado() const { return _bloqueo.isActive(); }
    // The demonstration notice, when shown.
    Aviso* avisoDemo() const { return _avisoDemo; }
    QWidget* tarjeta() const { return _tarjeta; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QCoro::Task<void> _entrar();
    void _fallido();
    void _ponerError(std::optional<QString> error);
    void refrescar();
    void colocarTarjeta();
    QCoro::Task<void> _olvidePin();
    EstadoApp& _estado;
    PatronTienda* _patron;
    QWidget* _zoom;
    QWidget* _tarjeta;
    Logo3D* _logo;
    QLabel* _nombre;
    CampoPin* _campo;
    BotonPrincipal* _entrarBoton;
    QPushButton* _olvide;
    QPointer<Aviso> _avisoDemo;
    InclinacionLogo* _inclinacion;
    int _fallidos = 0;
    QTimer _bloqueo;
    QVariantAnimation _sacudida, _entrada;
    double _desplazamientoX = 0, _desplazamientoY = 0;
    bool _mostrada = false;
    bool _ocupada = false;
};

// "¿Quién eres?": several active people share the typed PIN; returns the chosen one or none.
namespace login {
QCoro::Task<std::optional<Usuario>> quienEres(QWidget* contexto, QList<Usuario> usuarios);
}

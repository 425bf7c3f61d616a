/*
 * Declares a panel that holds a reference to the app state, which must outlive it, and pointers to
 * its child widgets; the name and rounding are not copied into members, so refrescar reads them
 * afresh.
 */
#pragma once
// The shop's panel of the settings: its name and the rounding of cash payments.
#include <QWidget>
#include <optional>

class EstadoApp;
class FilaInterruptor;
class QLabel;
class QLineEdit;
class QPushButton;

class SeccionTienda : public QWidget {
    Q_OBJECT
public:
    explicit SeccionTienda(EstadoApp& estado, QWidget* padre = nullptr);
    QLineEdit* campoNombre() const { return _nombre; }
    QPushButton* botonGuardar() const { return _guardar; }
    FilaInterruptor* interruptorRedondeo() const { return _redondeo; }
    QString error() const;

private:
    void _guardarNombre();
    void _cambiarRedondeo(bool redondear);
    void refrescar();
    void ponerError(std::optional<QString> e);
    EstadoApp& _estado;
    QLineEdit* _nombre;
    QLabel* _error;
    QPushButton* _guardar;
    FilaInterruptor* _redondeo;
};

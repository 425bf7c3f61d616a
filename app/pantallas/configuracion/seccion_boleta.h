#pragma once
// The receipt's panel of the settings: the shop's details printed on it and the paper width.
#include <QWidget>
#include <optional>

class EstadoApp;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class SeccionBoleta : public QWidget {
    Q_OBJECT
public:
    explicit SeccionBoleta(EstadoApp& estado, QWidget* padre = nullptr);
    QPlainTextEdit* campoDatos() const { return _datos; }
    QPushButton* botonGuardar() const { return _guardar; }
    QComboBox* papel() const { return _papel; }
    QString error() const;

private:
    void _guardarDatos();
    void _elegirPapel(int indice);
    void refrescar();
    void ponerError(std::optional<QString> e);
    EstadoApp& _estado;
    QPlainTextEdit* _datos;
    QLabel* _error;
    QPushButton* _guardar;
    QComboBox* _papel;
};

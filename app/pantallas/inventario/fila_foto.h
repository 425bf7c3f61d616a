#pragma once
// The photo row of the product editor: the product's picture (or its drawing), and the actions to choose,
// change or take off the photo. It keeps the chosen path and tells when it changes; nothing is stored here.
#include <QCoroTask>
#include <QWidget>
#include <optional>

class EstadoApp;
class QLabel;
class QPushButton;
class QVBoxLayout;

class FilaFoto : public QWidget {
    Q_OBJECT
public:
    FilaFoto(EstadoApp& estado, std::optional<QString> foto, QWidget* padre = nullptr);
    // The chosen photo's path (a copy in the data folder), or none.
    std::optional<QString> foto() const { return _foto; }
    // Draws the picture again: the photo when its file is there, else the drawing of this name and category.
    void redibujar(const QString& nombre, const QString& categoria);
    QPushButton* botonFoto() const { return _botonFoto; }
    QPushButton* botonQuitar() const { return _quitarFoto; }
    QLabel* nota() const { return _notaFoto; }

signals:
    // The photo was chosen or taken off by the person.
    void cambio();

private:
    QCoro::Task<void> _elegirFoto();
    std::optional<QString> _fotoDisponible() const;
    void _redibujar();

    EstadoApp& _estado;
    std::optional<QString> _foto;
    QString _nombre, _categoria;
    QWidget* _cajaFoto;
    QVBoxLayout* _filaIcono;
    QPushButton* _botonFoto;
    QPushButton* _quitarFoto;
    QLabel* _notaFoto;
};

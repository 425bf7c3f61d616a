#pragma once
// A marked catalogue item in the panel at the right of the catalogue.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class CampoPesos;
struct Eleccion;

// A marked item: its name, the price and quantity fields and a remove button.
class FilaElegida : public QWidget {
    Q_OBJECT
public:
    FilaElegida(Eleccion& eleccion, std::function<void()> alQuitar, QWidget* padre = nullptr);
    void mostrarErrores();
    CampoPesos* precio() const { return _precio; }
    QLineEdit* cantidad() const { return _cantidad; }
    QLabel* errorCantidad() const { return _errorCantidad; }
    QToolButton* quitar() const { return _quitar; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::function<void()> _colocarSufijo;
    Eleccion& _eleccion;
    CampoPesos* _precio;
    QLineEdit* _cantidad;
    QLabel* _errorCantidad;
    QToolButton* _quitar;
};

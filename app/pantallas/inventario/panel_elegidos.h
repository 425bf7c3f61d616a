#pragma once
// The panel at the right of the shop catalogue: the items marked to add, each with its price and quantity,
// and the button that adds them all.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class BotonPrincipal;
class FilaElegida;
struct Eleccion;

class PanelElegidos : public QWidget {
    Q_OBJECT
public:
    explicit PanelElegidos(QWidget* padre = nullptr);
    // Shows these marked items in their order (rows of items still marked stay, with what was typed and the
    // focus); while agregando, the button says so and does nothing.
    void actualizar(const std::vector<std::unique_ptr<Eleccion>>& elecciones, bool agregando);
    // Every row shows its item's errors of price and quantity.
    void mostrarErrores();
    FilaElegida* fila(const QString& codigo) const;
    QLabel* titulo() const { return _titulo; }
    QPushButton* botonQuitarTodos() const { return _quitarTodos; }
    QWidget* vacio() const { return _vacio; }
    BotonPrincipal* botonAgregar() const { return _agregar; }

signals:
    void quitar(const QString& codigo);
    void quitarTodos();
    void agregar();

private:
    QWidget* construirLista();
    QWidget* construirPie();
    void actualizarFilas(const std::vector<std::unique_ptr<Eleccion>>& elecciones);
    void actualizarBoton(qsizetype marcados, bool agregando);
    QLabel* _titulo = nullptr;
    QPushButton* _quitarTodos = nullptr;
    QWidget* _vacio = nullptr;
    QWidget* _desplazable = nullptr;
    QVBoxLayout* _columna = nullptr;
    std::map<QString, QPointer<FilaElegida>> _filas;
    QWidget* _pie = nullptr;
    BotonPrincipal* _agregar = nullptr;
};

/*
 * Declares the catalogue view, its two kinds of row and the record of a marked item that they
 * share. The view owns the marked items as Eleccion objects. A catalogue row holds no mark of its
 * own and reports touches through callbacks, while a row of the right panel refers straight to one
 * Eleccion. The lists and rows can be deleted and built again, so the view holds several of them
 * through guarded pointers.
 */
#pragma once
// The shop's catalogue of ready-made items inside the inventory section: search and filter it, mark what the
// shop sells, give each marked item a price and the quantity on hand and add them all at once; create, change
// and delete catalogue items.
#include "catalogo.h"
#include "estado.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Only pointers to these types appear below, so naming them is enough here; code that calls
// anything on what the accessors return must include their real headers.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class CampoPesos;
class ListaLarga;
class BotonPrincipal;
class IconoProducto;
class Etiqueta;
class Panel;

// One marked item with what was typed for it.
struct Eleccion {
    ItemCatalogo item;
    // Price and quantity are kept as text, not as numbers, so half-typed or invalid input can be
    // held as it stands. The quantity starts as "0", the price empty.
    QString precio;
    QString cantidad = QStringLiteral("0");
    // An error without a value means there is none for that field; the two fields carry theirs
    // separately.
    std::optional<QString> errorPrecio;
    std::optional<QString> errorCantidad;
    explicit Eleccion(ItemCatalogo i);
};

// A row of the catalogue list.
class FilaCatalogo : public QWidget {
    Q_OBJECT
public:
    // The mark is asked for through `marcado` by code, so the row needs no update of its own data
    // when the selection changes. `alModificar` and `alEliminar` have no field below, so the
    // constructor has to hand them on itself.
    FilaCatalogo(ItemCatalogo item, bool yaLoTiene, std::function<bool(const QString&)> marcado,
                  std::function<void(const ItemCatalogo&)> alTocar, std::function<void(const ItemCatalogo&)> alModificar,
                  std::function<void(const ItemCatalogo&)> alEliminar, QWidget* padre = nullptr);
    const ItemCatalogo& item() const { return _item; }
    bool yaLoTiene() const { return _yaLoTiene; }
    bool marcado() const;
    void actualizar();
    QToolButton* botonModificar() const { return _modificar; }
    QToolButton* botonEliminar() const { return _eliminar; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double derechaTexto() const;
    QString textoPrecio() const;
    bool precioBajoNombre() const;
    ItemCatalogo _item;
    // Fixed at construction and without a setter: when the shop gains or loses the item, the row
    // has to be built again to show it.
    bool _yaLoTiene;
    std::function<bool(const QString&)> _marcado;
    std::function<void(const ItemCatalogo&)> _alTocar;
    IconoProducto* _icono;
    // Starts null and may stay so, unlike the icon and the buttons, which have no initial value
    // here and must be set by the constructor.
    Etiqueta* _pildora = nullptr;
    QToolButton* _modificar;
    QToolButton* _eliminar;
};

// A marked item in the panel at the right: its name, the price and quantity fields and a remove button.
class FilaElegida : public QWidget {
    Q_OBJECT
public:
    // The row keeps a reference to `eleccion`, not a copy, so that object must outlive the row.
    // Remove the row before its Eleccion is destroyed.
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

class VistaCatalogo : public QWidget {
    Q_OBJECT
public:
    // `estado` is kept as a reference and must outlive the view.
    VistaCatalogo(EstadoApp& estado, std::function<void()> alVolver, std::function<void(int)> alAgregar,
                  QWidget* padre = nullptr);
    ~VistaCatalogo() override;

    CatalogoTienda _catalogo();
    void _alternar(const ItemCatalogo& item);
    void _marcarVisibles(const QList<ItemCatalogo>& items);
    void _quitarTodos();
    // The three coroutines below keep only `this` across a suspension, so the view must still
    // exist when one resumes and touches its members.
    QCoro::Task<void> _agregar();
    // The item is taken by value, so the coroutine has its own copy even if the list that supplied
    // it is rebuilt while it waits.
    QCoro::Task<void> _editar(std::optional<ItemCatalogo> item);
    QCoro::Task<void> _eliminar(ItemCatalogo item);
    void _recargar(std::optional<ItemCatalogo> cambiado, std::optional<QString> quitar);

    // What is shown (tests).
    QLineEdit* busqueda() const { return _busqueda; }
    QComboBox* comboCategoria() const { return _combo; }
    QPushButton* botonMarcar() const { return _marcar; }
    QPushButton* botonNuevo() const { return _nuevo; }
    QPushButton* botonVolver() const { return _volver; }
    QPushButton* botonQuitarTodos() const { return _quitarTodosBoton; }
    BotonPrincipal* botonAgregar() const { return _agregarBoton; }
    QLabel* conteo() const { return _conteo; }
    QLabel* tituloElegidos() const { return _tituloElegidos; }
    ListaLarga* lista() const;
    QWidget* vacio() const { return _vacio; }
    QWidget* vacioElegidos() const { return _vacioElegidos; }
    const std::vector<std::unique_ptr<Eleccion>>& elecciones() const { return _elecciones; }
    FilaElegida* filaElegida(const QString& codigo) const;
    void refrescarAhora() { refrescar(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void refrescar();
    void refrescarElegidos();
    bool marcado(const QString& codigo) const;

    EstadoApp& _estado;
    std::function<void()> _alVolver;
    std::function<void(int)> _alAgregar;
    // No value and an empty string are different states here, so test for the value before
    // comparing categories.
    std::optional<QString> _filtroCategoria;
    // Held through unique_ptr so that each Eleccion keeps its address when the vector grows or
    // shifts; the references inside the rows of the panel depend on that.
    std::vector<std::unique_ptr<Eleccion>> _elecciones;
    QSet<QString> _yaTiene;
    bool _agregando = false;
    bool _enfocado = false;
    int _version = 0;  // raised after every catalogue change, so the list reads its rows again

    QList<ItemCatalogo> _visibles;
    QLineEdit* _busqueda = nullptr;
    QAction* _borrarBusqueda = nullptr;
    QComboBox* _combo = nullptr;
    QStringList _comboCategorias;
    QPushButton* _marcar = nullptr;
    QPushButton* _nuevo = nullptr;
    QPushButton* _volver = nullptr;
    QLabel* _conteo = nullptr;
    QVBoxLayout* _zonaLista = nullptr;
    // Turns null by itself when the list widget is deleted, so check it before each use.
    QPointer<ListaLarga> _lista;
    QString _claveLista;
    QPointer<QWidget> _vacio;
    QString _claveVacio;
    QLabel* _tituloElegidos = nullptr;
    QPushButton* _quitarTodosBoton = nullptr;
    QWidget* _vacioElegidos = nullptr;
    QWidget* _desplazableElegidos = nullptr;
    QVBoxLayout* _columnaElegidos = nullptr;
    // Keyed by item code. An entry can outlive its widget, in which case its pointer is null;
    // finding the key does not prove that the row exists.
    std::map<QString, QPointer<FilaElegida>> _filasElegidas;
    QWidget* _pie = nullptr;
    BotonPrincipal* _agregarBoton = nullptr;
};

#pragma once
// The shop's catalogue of ready-made items inside the inventory section: search and filter it, mark what the
// shop sells, give each marked item a price and the quantity on hand and add them all at once; create, change
// and delete catalogue items.
#include "catalogo.h"
#include "estado.h"
#include "pantallas/inventario/eleccion_catalogo.h"
#include "rubros.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class BarraFiltros;
class BotonPrincipal;
class FilaElegida;
class ListaLarga;
class PanelElegidos;

class VistaCatalogo : public QWidget {
    Q_OBJECT
public:
    VistaCatalogo(EstadoApp& estado, std::function<void()> alVolver, std::function<void(int)> alAgregar,
                  QWidget* padre = nullptr);
    ~VistaCatalogo() override;

    // Marks the item to add, or unmarks it (an item the inventory already has is never marked).
    void alternar(const ItemCatalogo& item);

    // What is shown (tests).
    QLineEdit* busqueda() const;
    QComboBox* comboCategoria() const;
    QPushButton* botonMarcar() const { return _marcar; }
    QPushButton* botonNuevo() const { return _nuevo; }
    QPushButton* botonVolver() const { return _volver; }
    QPushButton* botonQuitarTodos() const;
    BotonPrincipal* botonAgregar() const;
    QLabel* conteo() const { return _conteo; }
    QLabel* tituloElegidos() const;
    ListaLarga* lista() const;
    QWidget* vacio() const { return _vacio; }
    QWidget* vacioElegidos() const;
    const std::vector<std::unique_ptr<Eleccion>>& elecciones() const { return _elecciones; }
    FilaElegida* filaElegida(const QString& codigo) const;
    void refrescarAhora() { refrescar(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void construirEncabezado(const std::optional<Rubro>& rubro);
    void construirFiltros(const std::optional<Rubro>& rubro);
    void construirContenido();
    void conectarElegidos();
    void refrescar();
    void refrescarConteo(qsizetype total, qsizetype k);
    void refrescarLista(bool catalogoVacio, qsizetype total);
    void refrescarElegidos();
    bool marcado(const QString& codigo) const;
    CatalogoTienda catalogo();
    void marcarVisibles(const QList<ItemCatalogo>& items);
    void quitarTodos();
    QCoro::Task<void> agregar();
    QCoro::Task<void> editar(std::optional<ItemCatalogo> item);
    QCoro::Task<void> eliminar(ItemCatalogo item);
    void recargar(std::optional<ItemCatalogo> cambiado, std::optional<QString> quitar);

    EstadoApp& _estado;
    std::function<void()> _alVolver;
    std::function<void(int)> _alAgregar;
    std::vector<std::unique_ptr<Eleccion>> _elecciones;
    QSet<QString> _yaTiene;
    bool _agregando = false;
    bool _enfocado = false;
    int _version = 0;  // raised after every catalogue change, so the list reads its rows again

    QList<ItemCatalogo> _visibles;
    QVBoxLayout* _columna = nullptr;
    BarraFiltros* _barra = nullptr;
    QPushButton* _marcar = nullptr;
    QPushButton* _nuevo = nullptr;
    QPushButton* _volver = nullptr;
    QLabel* _conteo = nullptr;
    QVBoxLayout* _zonaLista = nullptr;
    QPointer<ListaLarga> _lista;
    QString _claveLista;
    QPointer<QWidget> _vacio;
    QString _claveVacio;
    PanelElegidos* _elegidos = nullptr;
};

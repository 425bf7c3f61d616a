#pragma once
// The inventory's product table: a header row over a long list with one row per product.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ListaLarga;
class ListaProductos;

// The product table: a header row over a long list with one row per product of a ListaProductos.
class TablaProductos : public QWidget {
    Q_OBJECT
public:
    TablaProductos(std::shared_ptr<ListaProductos> productos, std::optional<QString> seleccionado,
                    std::function<void(const QString&)> accion, QWidget* padre = nullptr);
    // Same table, rows read again from another list of the same query (stored data changed).
    void ponerProductos(std::shared_ptr<ListaProductos> productos);
    void ponerSeleccionado(std::optional<QString> id);
    bool compacto() const { return _compacto; }
    ListaLarga* lista() const { return _lista; }
    // The narrowest width (logical pixels) at which a compact row still shows the product's name beside the
    // columns of fixed width.
    static double anchoMinimo();
    QString clave;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void construirLista();
    std::shared_ptr<ListaProductos> _productos;
    std::optional<QString> _seleccionado;
    std::function<void(const QString&)> _accion;
    bool _compacto = false;
    QWidget* _cabecera = nullptr;
    ListaLarga* _lista = nullptr;
};

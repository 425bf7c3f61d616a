#pragma once
// The row under the inventory's filters: the product table (or why there is none) in its panel, and the side
// panel beside it, which takes the row alone where the table would be too narrow to show a name.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class ListaProductos;
class Panel;
class TablaProductos;

class ContenidoInventario : public QWidget {
    Q_OBJECT
public:
    explicit ContenidoInventario(QWidget* padre = nullptr);
    TablaProductos* tabla() const;
    QWidget* vacio() const { return _vacio; }
    QWidget* panelLateral() const { return _panelLateral; }
    // The table's place shows an empty state, made by crear when clave differs from the one shown.
    void mostrarVacio(const QString& clave, const std::function<QWidget*()>& crear);
    // The table of these products. The table of the same clave stays (only stored data changed) and reads its
    // rows again when consulto; another clave makes a new one.
    void mostrarTabla(const std::shared_ptr<ListaProductos>& productos, const QString& clave, bool consulto,
                      const std::optional<QString>& elegido, std::function<void(const QString&)> accion);
    // The side panel for clave, made by crear when clave differs from the one shown; no crear, no panel.
    void mostrarPanel(const QString& clave, const std::function<QWidget*()>& crear);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void quitarTabla();
    void quitarVacio();
    void ajustarPanelLateral();
    QHBoxLayout* _fila = nullptr;
    Panel* _panelTabla = nullptr;
    QVBoxLayout* _zonaTabla = nullptr;
    QPointer<TablaProductos> _tabla;
    QPointer<QWidget> _vacio;
    QString _claveVacio;
    QPointer<QWidget> _panelLateral;
    QString _clavePanel;
};

#pragma once
// The inventory's line over its table: how many products the filters leave, and the order of the list.
#include "modelos.h"

#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;

class BarraConteo : public QWidget {
    Q_OBJECT
public:
    // actual: the stored order, marked in the menu when it opens.
    explicit BarraConteo(std::function<OrdenProductos()> actual, QWidget* padre = nullptr);
    void poner(qint64 productos, const OrdenProductos& orden);
    QLabel* conteo() const { return _conteo; }
    QPushButton* botonOrden() const { return _botonOrden; }
    QMenu* menuOrden() const { return _menuOrden; }

signals:
    void ordenElegido(OrdenProductos orden);

private:
    void llenarMenu();
    std::function<OrdenProductos()> _actual;
    QLabel* _conteo = nullptr;
    QPushButton* _botonOrden = nullptr;
    QMenu* _menuOrden = nullptr;
};

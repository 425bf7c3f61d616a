/*
 * Declares a catalogue row that shows one item, reports taps on it and on its two buttons through
 * callbacks, and reads its mark from outside instead of keeping it.
 */
#pragma once
// A row of the shop catalogue's list.
#include "catalogo.h"

#include <QWidget>
#include <functional>

class QToolButton;
class IconoProducto;
class Etiqueta;

class FilaCatalogo : public QWidget {
    Q_OBJECT
public:
    FilaCatalogo(ItemCatalogo item, bool yaLoTiene, std::function<bool(const QString&)> marcado,
                  std::function<void(const ItemCatalogo&)> alTocar, std::function<void(const ItemCatalogo&)> alModificar,
                  std::function<void(const ItemCatalogo&)> alEliminar, QWidget* padre = nullptr);
    const ItemCatalogo& item() const { return _item; }
    bool yaLoTiene() const { return _yaLoTiene; }
    bool marcado() const;
    // To be called after the mark changes, as the row gets no notice of it.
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
    bool _yaLoTiene;
    // Asked by item code at each paint, so what it captures must outlive the row.
    std::function<bool(const QString&)> _marcado;
    std::function<void(const ItemCatalogo&)> _alTocar;
    IconoProducto* _icono;
    // Stays null unless the product is already in the inventory.
    Etiqueta* _pildora = nullptr;
    QToolButton* _modificar;
    QToolButton* _eliminar;
};

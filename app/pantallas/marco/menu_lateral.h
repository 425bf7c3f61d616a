#pragma once
// The side menu: the shop's name and logo above one entry per section the person may use.
#include "pantallas/marco/item_menu.h"

#include <QList>
#include <QWidget>
#include <map>

class EstadoApp;
class QLabel;

class MenuLateral : public QWidget {
    Q_OBJECT
public:
    explicit MenuLateral(EstadoApp& estado, QWidget* padre = nullptr);
    void ponerCompacto(bool c);
    bool compacto() const { return _compacto; }
    void refrescar();
    // The entries shown now, in order.
    QList<ItemMenu*> entradas() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EstadoApp& _estado;
    bool _compacto = false;
    QWidget* _cabecera;
    QWidget* _logo;
    QLabel* _nombre;
    QLabel* _sub;
    std::map<Seccion, ItemMenu*> _items;
};

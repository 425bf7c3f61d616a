#pragma once
// The stock cell of the inventory's product table.
#include "modelos.h"

#include <QString>
#include <QWidget>

// The stock of a row: the quantity, with an icon and a colour when it is out or low.
class CeldaStock : public QWidget {
    Q_OBJECT
public:
    enum class Estado { sinStock, stockBajo, suficiente };
    explicit CeldaStock(QWidget* padre = nullptr);
    void poner(const Producto& p);
    Estado estado() const { return _estado; }
    QString texto() const { return _texto; }
    static Estado estadoDe(const Producto& p);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Estado _estado = Estado::suficiente;
    QString _texto;
};

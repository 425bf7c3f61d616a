#pragma once
// A card of the welcome's grid of kinds: the kind's picture, name and example, marked when chosen.
#include "rubros.h"

#include <QAbstractButton>

class TarjetaRubro : public QAbstractButton {
    Q_OBJECT
public:
    TarjetaRubro(const Rubro& rubro, QWidget* padre = nullptr);
    const Rubro& rubro() const { return _rubro; }
    void ponerElegida(bool e);
    bool elegida() const { return _elegida; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Rubro _rubro;
    bool _elegida = false;
};

#pragma once
// A square picture for every product: its photo, or a tile in its category's colours with an icon chosen by
// keywords of its name and category.
#include "widgets/iconos.h"
// The shop icons and their tiled pattern come along, for the screens that take them from here.
#include "widgets/icono_tienda.h"
#include "widgets/patron_tienda.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

namespace icono_producto {
struct Tono {
    QColor fondo;
    QColor trazo;
};

Icono iconoProducto(const QString& nombre, const QString& categoria);
Tono tonoRubro(const QString& categoria);
}  // namespace icono_producto

class IconoProducto : public QWidget {
    Q_OBJECT
public:
    IconoProducto(const QString& nombre, const QString& categoria, std::optional<QString> foto, double tamano,
                  QWidget* padre = nullptr);
    // Whether the photo is what is shown (false: the drawn tile).
    bool muestraFoto() const { return !_foto.isNull(); }
    Icono icono() const { return _icono; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void cargarFoto();
    QString _categoria;
    std::optional<QString> _ruta;
    double _tamano;
    Icono _icono;
    QPixmap _foto;
    int _fotoPara = -1;  // device edge the photo was decoded for
};

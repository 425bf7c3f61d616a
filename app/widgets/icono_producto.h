#pragma once
// A square picture for every product: its photo, or a tile in its category's colours with an icon chosen by
// keywords of its name and category. Also the shop icons and the faint tiled background made of one.
#include "widgets/iconos.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariantAnimation>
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

struct IconoTienda {
    QString id;
    QString nombre;
    Icono icono;

    static const QList<IconoTienda>& todos();
    // The entry with that id, or "tienda" when none (also for none).
    static const IconoTienda& porId(const std::optional<QString>& id);
};

// A faint pattern of a shop icon tiled over the space it is given.
class PatronTienda : public QWidget {
    Q_OBJECT
public:
    PatronTienda(Icono icono, double tamano = 88, QWidget* padre = nullptr);
    void ponerIcono(Icono icono);
    Icono icono() const { return _icono; }
    // Rows and columns of icons drawn for an area of this logical size.
    static QSize rejilla(QSizeF logico, double tamano = 88);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void dibujar(QPainter& p, Icono icono, double opacidad);
    Icono _icono;
    std::optional<Icono> _anterior;
    double _tamano;
    double _mezcla = 1.0;
    QVariantAnimation _anim;
};

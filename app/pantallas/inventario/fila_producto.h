#pragma once
// One row of the inventory's product table, painted with its own layout.
#include "modelos.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

class CeldaStock;
class IconoProducto;

// One row of the product table.
class FilaProducto : public QWidget {
    Q_OBJECT
public:
    FilaProducto(std::optional<Producto> producto, bool compacto, std::function<bool(const QString&)> seleccionado,
                  std::function<void(const QString&)> accion, QWidget* padre = nullptr);
    const std::optional<Producto>& producto() const { return _producto; }
    bool compacto() const { return _compacto; }
    // The grey line under the name ("Desactivado · Por kilo · Frutas"), empty when none is drawn.
    QString lineaBajoNombre() const;
    QString textoCodigo() const;
    CeldaStock* stock() const { return _stock; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    QRectF rectCategoria() const;
    void pintar(QPainter& p, bool elegido) const;
    // What the row's image was drawn for.
    struct ClaveImagen {
        QSize tamano;
        qreal dpr = 0;
        bool elegido = false;
        QRgb suave = 0;
        double escala = 0, texto = 0;
        bool operator==(const ClaveImagen&) const = default;
    };
    QPixmap _imagen;
    ClaveImagen _claveImagen;
    std::optional<Producto> _producto;
    bool _compacto;
    std::function<bool(const QString&)> _seleccionado;
    std::function<void(const QString&)> _accion;
    IconoProducto* _icono = nullptr;
    CeldaStock* _stock = nullptr;
};

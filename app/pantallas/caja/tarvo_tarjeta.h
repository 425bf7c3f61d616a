#pragma once
// The register's painted parts: the product card with its stock pill, the category chip, the quantity field of a
// cart line, the success mark of a registered sale and the page that takes Enter for itself.
#include "modelos.h"
#include "pantallas/caja/campo_cantidad_venta.h"
#include "pantallas/caja/check_venta.h"
#include "pantallas/caja/chip_categoria.h"
#include "pantallas/caja/vista_con_enter.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

// The stock pill of a product card.
struct EtiquetaStock {
    QString texto;
    QColor color;
    QColor fondo;
    static EtiquetaStock de(const Producto& producto);
};

// A product card: tapping it (or Enter / Space with the keyboard focus) adds its product to the sale.
class TarjetaProducto : public QWidget {
    Q_OBJECT
public:
    TarjetaProducto(const Producto& producto, std::function<void()> alTocar, std::optional<qint64> cantidad,
                     double k, QWidget* padre = nullptr);
    const Producto& producto() const { return _producto; }
    std::optional<qint64> cantidad() const { return _cantidad; }
    void ponerCantidad(std::optional<qint64> cantidad);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void aplicarDescripcion();
    double d(double n) const;
    Producto _producto;
    std::function<void()> _alTocar;
    std::optional<qint64> _cantidad;
    void animarEstado();
    double _k;
    bool _encima = false, _presionada = false;
    // Shadow (0..1), lift (0..1) and press scale, animated toward what the two flags ask for.
    double _sombra = 0, _alza = 0, _escala = 1.0;
    QVariantAnimation* _animSombra;
    QVariantAnimation* _animAlza;
    QVariantAnimation* _animEscala;
    QWidget* _icono;
};

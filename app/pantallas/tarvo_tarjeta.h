#pragma once
// The register's painted parts: the product card with its stock pill, the category chip, the quantity field of a
// cart line, the success mark of a registered sale and the page that takes Enter for itself.
#include "modelos.h"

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

// A category chip of the catalogue column.
class ChipCategoria : public QAbstractButton {
    Q_OBJECT
public:
    ChipCategoria(std::optional<QString> categoria, const QString& etiqueta, bool seleccionado, double k,
                   QWidget* padre = nullptr);
    const std::optional<QString>& categoria() const { return _categoria; }
    bool seleccionado() const { return _seleccionado; }
    void ponerSeleccionado(bool s);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> _categoria;
    bool _seleccionado;
    double _k;
};

// The quantity field of a cart line: applies what was typed when it loses the focus and on Enter.
class CampoCantidad : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> aplicar;

protected:
    void focusOutEvent(QFocusEvent*) override;
};

// The animated success mark of a registered sale.
class CheckVenta : public QWidget {
    Q_OBJECT
public:
    CheckVenta(double k, QWidget* padre = nullptr);
    double avance() const { return _avance; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double _tramo(double a, double b) const;
    double _k;
    double _avance = 0;
    bool _empezado = false;
};

// One page of the right panel that takes Enter for itself (payment: confirm; registered sale: new sale).
class VistaConEnter : public QWidget {
    Q_OBJECT
public:
    explicit VistaConEnter(std::function<void()> alEnter, QWidget* padre = nullptr);
    // A view to be read first: an Enter that comes right after the key that brought it up does nothing.
    void ponerParaLeer();

protected:
    void keyPressEvent(QKeyEvent*) override;

private:
    std::function<void()> _alEnter;
    std::optional<quint64> _teclaApertura;
};

/*
 * Declares a clickable row that holds its own copy of the customer, so it does not depend on the
 * list it came from.
 */
#pragma once
// One customer in a list: initial in a circle, name, details; selected rows are tinted.
#include "modelos.h"

#include <QAbstractButton>
#include <functional>

class FilaCliente : public QAbstractButton {
    Q_OBJECT
public:
    FilaCliente(const Cliente& cliente, std::function<void()> alTocar, bool seleccionado = false,
                QWidget* derecha = nullptr, QWidget* padre = nullptr);
    const Cliente& cliente() const { return _cliente; }
    bool seleccionado() const { return _seleccionado; }
    void ponerDivisor(bool divisor) { _divisor = divisor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Cliente _cliente;
    std::function<void()> _alTocar;
    bool _seleccionado;
    bool _divisor = false;
    // May be null; otherwise it is a child of this row, which places it at the right.
    QWidget* _derecha;
};

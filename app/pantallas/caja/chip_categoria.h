/*
 * Declares a button that paints itself and carries an optional category together with a selected
 * flag of its own.
 */
#pragma once
#include "modelos.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

// A category chip of the catalogue column.
class ChipCategoria : public QAbstractButton {
    Q_OBJECT
public:
    ChipCategoria(std::optional<QString> categoria, const QString& etiqueta, bool seleccionado, double k,
                   QWidget* padre = nullptr);
    // Refers to the chip's own member: copy it if it must outlive the chip.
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

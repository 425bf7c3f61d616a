#pragma once
#include "excel/importar.h"

#include <QWidget>
#include <functional>
#include <optional>

// An old-to-new value cell: the new value alone, or the old one in grey, an arrow and the new one.
class Cambio : public QWidget {
    Q_OBJECT
public:
    Cambio(std::optional<QString> antes, std::optional<QString> despues, QWidget* padre = nullptr);
    bool muestraAntes() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> _antes, _despues;
};

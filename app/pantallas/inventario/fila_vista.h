#pragma once
#include "excel/importar.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class BotonPrincipal;

// One row of the preview's table.
class FilaVista : public QWidget {
    Q_OBJECT
public:
    explicit FilaVista(const FilaImportacion& fila, QWidget* padre = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool _error;
};

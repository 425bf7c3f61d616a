#pragma once
#include "excel/importar.h"

#include <QWidget>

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

#pragma once
#include "excel/importar.h"

#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The table of the filtered rows: a header bar over the rows, which are built only as they scroll into view.
class Tabla : public QWidget {
    Q_OBJECT
public:
    explicit Tabla(std::vector<const FilaImportacion*> filas, QWidget* padre = nullptr);
    // Rows built so far (tests).
    int filasConstruidas() const;

private:
    void completar();
    std::vector<const FilaImportacion*> _filas;
    QScrollArea* _desplazable = nullptr;
    QVBoxLayout* _columna = nullptr;
    int _construidas = 0;
    QWidget* _lista = nullptr;
};

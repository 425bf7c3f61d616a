#pragma once
#include "modelos.h"

#include <QCoroTask>
#include <QMap>
#include <QStringList>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QScrollArea;
class BotonPrincipal;
class CampoCategoria;
class CampoPesos;
class CampoTexto;
class CampoUnidad;
class FilaFoto;
class FilaInterruptor;

// What a cashier sees in the side panel: the product without its purchase price, and its movements.
class FichaProducto : public QWidget {
    Q_OBJECT
public:
    FichaProducto(EstadoApp& estado, Producto producto, std::function<void()> alCerrar, QWidget* padre = nullptr);
    const Producto& producto() const { return _producto; }

private:
    Producto _producto;
};

#pragma once
#include "modelos.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class EstadoApp;
class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QStackedWidget;
class QVBoxLayout;
class ListaLarga;
class Dato;
class Dialogo;

// The detail of one sale.
class Detalle : public QWidget {
    Q_OBJECT
public:
    Detalle(EstadoApp& estado, const Venta& venta, bool puedeEliminar, std::function<void()> eliminar, QWidget* padre = nullptr);
    QPushButton* botonEliminar() const { return _eliminar; }

private:
    QPushButton* _eliminar = nullptr;
};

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

// The widest folio and total of the rows shown: the table's columns make room for them.
struct MuestraVentas {
    QString folio = QStringLiteral("000");
    QString total = QStringLiteral("$00.000");
    static MuestraVentas de(const QList<Venta>& ventas);
};

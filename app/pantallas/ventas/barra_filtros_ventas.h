#pragma once
// The filter bar of the sales history: the date range, the payment method, a folio or a customer, and "Hoy" to
// go back to today's sales. It keeps what is chosen and tells when it changes; the screen reads the sales.
#include "modelos.h"
#include "pantallas/ventas/boton_fecha.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QWidget>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

class BarraFiltrosVentas : public QWidget {
    Q_OBJECT
public:
    explicit BarraFiltrosVentas(QWidget* padre = nullptr);

    // The filter of what is shown now: a folio first, else a customer (any date), else the date range.
    FiltroVentas filtro() const;
    // The filter as the exports describe it.
    QString texto() const;
    // A date as the bar and the exports write it (dd-MM-yyyy).
    static QString fecha(const QDate& d);

    QDate desde() const { return _desde; }
    QDate hasta() const { return _hasta; }
    // A new end of the range; the other end follows when it would be left on the wrong side.
    void ponerDesde(const QDate& d);
    void ponerHasta(const QDate& d);
    // Draws the chosen dates and the clear buttons and hint of the search fields.
    void actualizar();

    BotonFecha* botonDesde() const { return _botonDesde; }
    BotonFecha* botonHasta() const { return _botonHasta; }
    QComboBox* medio() const { return _medio; }
    QLineEdit* campoFolio() const { return _folio; }
    QLineEdit* campoCliente() const { return _cliente; }
    QAction* borrarFolio() const { return _borrarFolio; }
    QAction* borrarCliente() const { return _borrarCliente; }
    QLabel* pistaCliente() const { return _pistaCliente; }
    QPushButton* botonHoy() const { return _hoy; }

signals:
    // Something of the filter changed: what is shown must be read again.
    void cambio();

private:
    QCoro::Task<void> _elegirFecha(bool esDesde);

    QDate _desde, _hasta;
    std::optional<MedioPago> _medioElegido;
    BotonFecha* _botonDesde;
    BotonFecha* _botonHasta;
    QComboBox* _medio;
    QLineEdit* _folio;
    QLineEdit* _cliente;
    QAction* _borrarFolio;
    QAction* _borrarCliente;
    QLabel* _pistaCliente;
    QPushButton* _hoy;
};

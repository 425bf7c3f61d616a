#pragma once
// The sales history: the confirmed sales of a day or a range, of one folio or one customer, with their totals;
// the detail of one sale with its receipt buttons; deleting a sale (administrators); exporting what the filter
// shows, plus the pending sales, as a workbook or a PDF report.
#include "modelos.h"
#include "pantallas/ventas/barra_filtros_ventas.h"
#include "pantallas/ventas/cabecera_ventas.h"
#include "pantallas/ventas/detalle_venta.h"
#include "pantallas/ventas/fila_venta.h"
#include "pantallas/ventas/muestra_ventas.h"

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

class PantallaVentas : public QWidget {
    Q_OBJECT
public:
    explicit PantallaVentas(EstadoApp& estado, QWidget* padre = nullptr);

    // The filter bar: what is shown now and how the exports describe it.
    BarraFiltrosVentas* filtros() const { return _filtros; }
    QDate desde() const { return _filtros->desde(); }
    QDate hasta() const { return _filtros->hasta(); }
    void ponerDesde(const QDate& d) { _filtros->ponerDesde(d); }
    void ponerHasta(const QDate& d) { _filtros->ponerHasta(d); }
    std::optional<QString> seleccion() const { return _seleccion; }
    void seleccionar(const QString& ventaId);

    BotonFecha* botonDesde() const { return _filtros->botonDesde(); }
    BotonFecha* botonHasta() const { return _filtros->botonHasta(); }
    QComboBox* medio() const { return _filtros->medio(); }
    QLineEdit* campoFolio() const { return _filtros->campoFolio(); }
    QLineEdit* campoCliente() const { return _filtros->campoCliente(); }
    QAction* borrarFolio() const { return _filtros->borrarFolio(); }
    QAction* borrarCliente() const { return _filtros->borrarCliente(); }
    QLabel* pistaCliente() const { return _filtros->pistaCliente(); }
    QPushButton* botonHoy() const { return _filtros->botonHoy(); }
    QPushButton* botonExcel() const { return _excel; }
    QPushButton* botonPdf() const { return _pdf; }
    Dato* total() const { return _total; }
    Dato* numero() const { return _numero; }
    Dato* promedio() const { return _promedio; }
    QLabel* nota() const { return _nota; }
    ListaLarga* lista() const { return _lista; }
    const QList<Venta>& ventas() const { return _ventas; }
    // The empty state's title and detail when the table is replaced by it, else empty texts.
    QStringList vacio() const;
    Detalle* detalle() const { return _detalle; }
    QStringList vacioDetalle() const;

protected:
    void showEvent(QShowEvent*) override;

private:
    // One builder per part of the screen, from top to bottom.
    QWidget* _construirEncabezado();
    QWidget* _construirCifras();
    QWidget* _construirTabla();
    QWidget* _construirDetalle();

    void refrescar();
    void refrescarDetalle();
    QCoro::Task<void> _eliminar();
    QCoro::Task<void> _exportar(bool pdf);

    EstadoApp& _estado;
    std::optional<QString> _seleccion;
    QList<Venta> _ventas;
    BarraFiltrosVentas* _filtros;
    QPushButton* _excel;
    QPushButton* _pdf;
    Dato* _total;
    Dato* _numero;
    Dato* _promedio;
    QLabel* _nota;
    QStackedWidget* _tablaOVacio;
    ListaLarga* _lista;
    CabeceraVentas* _cabecera;
    MuestraVentas _muestra;
    QVBoxLayout* _cajaVacio;
    QPointer<QWidget> _vacio;
    QString _claveVacio;
    QVBoxLayout* _cajaDetalle;
    QPointer<Detalle> _detalle;
    QPointer<QWidget> _vacioDetalle;
    QString _claveDetalle;
    QTimer _cada15s;
    bool _ocupado = false;
};

#pragma once
// The register: the catalogue column (search, category chips, product cards) on the left and, on the right, the
// sale being rung up, the payment or the sale just registered. A barcode scanner works whatever holds the focus.
#include "carrito.h"
#include "estado.h"
#include "modelos.h"
#include "pantallas/caja/tarvo_catalogo.h"
#include "pantallas/caja/tarvo_cobro.h"
#include "pantallas/caja/tarvo_lista.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pantallas/caja/tarvo_tarjeta.h"
#include "pantallas/caja/tarvo_turno.h"
#include "pantallas/caja/tarvo_venta.h"
#include "pantallas/marco/marco_comun.h"
#include "widgets/lector.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <limits>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QStackedWidget;

class PantallaTarvo : public QWidget, public PiezasPorConstruir, private PasoTarvo {
    Q_OBJECT
public:
    static constexpr double kPasos[] = {0.7, 0.8, 0.9, 1.0, 1.15, 1.3, 1.5};

    explicit PantallaTarvo(EstadoApp& estado, QWidget* padre = nullptr);
    // Made without its widgets, to be built a piece per call of construirPieza: a frame that waits for the
    // register keeps drawing between the pieces, and shows the register only once it is whole.
    struct PorPiezas {};
    PantallaTarvo(EstadoApp& estado, PorPiezas, QWidget* padre = nullptr);
    ~PantallaTarvo() override;
    // Builds the next piece; false once the register is whole (at once for one made whole).
    bool construirPieza() override;

    // --- view state (read by tests) ---
    Modo modo() const { return _modo; }
    MedioPago medio() const { return _cobro->medio(); }
    std::optional<qint64> montoRecibido() const { return _cobro->montoRecibido(); }
    const std::optional<Venta>& ventaLista() const { return _ventaLista; }
    const std::optional<QString>& categoria() const { return _catalogo->categoria(); }
    bool clientePreguntado() const { return _clientePreguntado; }
    bool guardando() const { return _cobro->guardando(); }
    double cabe() const { return _cabe; }
    QLineEdit* buscar() const { return _catalogo->buscar(); }
    QLineEdit* recibido() const;
    QLineEdit* fondo() const;
    QWidget* focoNuevaVenta() const { return _vistaListaActual ? _vistaListaActual->botonNuevaVenta() : nullptr; }
    QLineEdit* cantidadDe(const QString& productoId) const { return _venta->cantidadDe(productoId); }
    QList<TarjetaProducto*> tarjetas() const { return _catalogo->tarjetas(); }
    QList<ChipCategoria*> chips() const { return _catalogo->chips(); }
    QWidget* panelDerecho() const;  // the page of the right panel shown now

    // The size step in force: the stored one, or the largest that fits below it.
    double tamano();
    // The one way a line is added to the sale: a scan, Enter in the search, a card, a best seller, a product
    // just created.
    void agregar(const Producto& producto);

    // Redraw: queries again and updates the widgets in place.
    void refrescar();

protected:
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _nuevaVenta(bool enfocar = true);
    void _enfocarBuscar();
    void _enterBuscar(const QString& texto);
    std::optional<double> _otroTamano(int offset);
    void _cambiarTamano(int offset);
    bool _teclaGlobal(QKeyEvent* evento);
    bool _teclaDelLector(QKeyEvent* evento);
    bool _codigoLeido(const QString& codigo);
    // Where a code or name that matches no product ends; the new-product dialog hooks in here.
    QCoro::Task<void> _noEncontrado(QString texto);

    void _quitarCliente();
    void _dejarPendiente();
    QCoro::Task<void> _verPendientes();

    QCoro::Task<void> _irACobro();
    void _volverALaVenta();


    EstadoApp& _est() { return AlcanceApp::leer(_estado); }
    void _construir();
    void _desarmar();
    // One piece of the widgets: the catalogue, the sale, the payment, the shift, the right panel, then the data:
    // the catalogue's, the right panel's.
    static constexpr int kPiezas = 7;
    void _armar(int pieza);
    void _colocar();
    void _medir();
    void _refrescarPanel();
    void _refrescarVenta();
    void _ponerModo(Modo m);
    void _ventaRegistrada(const Venta& venta);
    void _avisarCarrito();
    void _refrescarLuego();

    EstadoApp& _estado;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);

    // View state.
    Modo _modo = Modo::venta;
    std::optional<Venta> _ventaLista;
    bool _clientePreguntado = false;
    LectorCodigos _lector;
    bool _preguntandoCliente = false;
    QPointer<QWidget> _dialogoCliente;
    double _cabe = std::numeric_limits<double>::infinity();
    double _escalaConstruida = 0;  // the interface scale they were built at
    bool _construyendo = false;
    int _piezasHechas = 0;  // of a register built by pieces; kPiezas once whole
    bool _lineasHechas = false;  // ahead of the last piece
    int _adelantos = 0;          // pieces of the catalogue's read ahead of its own piece
    bool _refrescoPendiente = false;
    quint64 _avisosVistos = 0;  // EstadoApp::avisos() at the last redraw
    quint64 _avisosPieza = 0;   // the same when the data pieces began

    // Widgets.
    QWidget* _contenido = nullptr;

    QStackedWidget* _pila = nullptr;
    QWidget* _paginaVenta = nullptr;
    QWidget* _paginaCobro = nullptr;
    QWidget* _paginaLista = nullptr;
    QWidget* _paginaSinTurno = nullptr;

    // The parts that keep their state while the widgets are built again.
    ColumnaCatalogo* _catalogo = nullptr;
    PanelVenta* _venta = nullptr;
    VistaCobro* _cobro = nullptr;
    PanelSinTurno* _sinTurno = nullptr;
    QPointer<VistaVentaLista> _vistaListaActual;
};

#pragma once
// The register: the catalogue column (search, category chips, product cards) on the left and, on the right, the
// sale being rung up, the payment or the sale just registered. A barcode scanner works whatever holds the focus.
#include "carrito.h"
#include "estado.h"
#include "modelos.h"
#include "widgets/iconos.h"
#include "widgets/lector.h"

#include <QCoroTask>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <limits>
#include <map>
#include <optional>

class QLabel;
class QToolButton;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;
class QGridLayout;
class BotonPrincipal;
class CampoPesos;
class MontoAnimado;
class TextoCifras;
class PantallaTarvo;
class FilaDeslizable;

enum class Modo { venta, cobro, lista };

namespace tarvo_iconos {
inline constexpr Icono lupa{0xe8b6, "search"};
inline constexpr Icono cerrar{0xe5cd, "close"};
inline constexpr Icono cuadricula{0xe5c3, "apps"};
inline constexpr Icono lupaTachada{0xea76, "search_off"};
inline constexpr Icono billetes{0xef63, "payments"};
inline constexpr Icono tarjeta{0xe870, "credit_card"};
inline constexpr Icono flechasCruzadas{0xe8d4, "swap_horiz"};
inline constexpr Icono pausa{0xe034, "pause"};
inline constexpr Icono basurero{0xe872, "delete"};
inline constexpr Icono personaContorno{0xe7ff, "person_outline"};
inline constexpr Icono personaAgregar{0xe7fe, "person_add"};
inline constexpr Icono persona{0xe7fd, "person"};
inline constexpr Icono menos{0xe15b, "remove"};
inline constexpr Icono mas{0xe145, "add"};
inline constexpr Icono letraMenor{0xeadd, "text_decrease"};
inline constexpr Icono letraMayor{0xeae2, "text_increase"};
inline constexpr Icono flechaAtras{0xe5c4, "arrow_back"};
inline constexpr Icono escaner{0xf206, "qr_code_scanner"};
inline constexpr Icono agregarAlCarro{0xe854, "add_shopping_cart"};
inline constexpr Icono inventario{0xe179, "inventory"};
inline constexpr Icono boleta{0xef6e, "receipt_long"};
}  // namespace tarvo_iconos

// The stock pill of a product card.
struct EtiquetaStock {
    QString texto;
    QColor color;
    QColor fondo;
    static EtiquetaStock de(const Producto& producto);
};

// A product card: tapping it (or Enter / Space with the keyboard focus) adds its product to the sale.
class TarjetaProducto : public QWidget {
    Q_OBJECT
public:
    TarjetaProducto(const Producto& producto, std::function<void()> alTocar, std::optional<qint64> cantidad,
                     double k, QWidget* padre = nullptr);
    const Producto& producto() const { return _producto; }
    std::optional<qint64> cantidad() const { return _cantidad; }
    void ponerCantidad(std::optional<qint64> cantidad);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void aplicarDescripcion();
    double d(double n) const;
    Producto _producto;
    std::function<void()> _alTocar;
    std::optional<qint64> _cantidad;
    void animarEstado();
    double _k;
    bool _encima = false, _presionada = false;
    // Shadow (0..1), lift (0..1) and press scale, animated toward what the two flags ask for.
    double _sombra = 0, _alza = 0, _escala = 1.0;
    QVariantAnimation* _animSombra;
    QVariantAnimation* _animAlza;
    QVariantAnimation* _animEscala;
    QWidget* _icono;
};

// A category chip of the catalogue column.
class ChipCategoria : public QAbstractButton {
    Q_OBJECT
public:
    ChipCategoria(std::optional<QString> categoria, const QString& etiqueta, bool seleccionado, double k,
                   QWidget* padre = nullptr);
    const std::optional<QString>& categoria() const { return _categoria; }
    bool seleccionado() const { return _seleccionado; }
    void ponerSeleccionado(bool s);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> _categoria;
    bool _seleccionado;
    double _k;
};

// The quantity field of a cart line: applies what was typed when it loses the focus and on Enter.
class CampoCantidad : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> aplicar;

protected:
    void focusOutEvent(QFocusEvent*) override;
};

// The animated success mark of a registered sale.
class CheckVenta : public QWidget {
    Q_OBJECT
public:
    CheckVenta(double k, QWidget* padre = nullptr);
    double avance() const { return _avance; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    double _tramo(double a, double b) const;
    double _k;
    double _avance = 0;
    bool _empezado = false;
};

// One page of the right panel that takes Enter for itself (payment: confirm; registered sale: new sale).
class VistaConEnter : public QWidget {
    Q_OBJECT
public:
    explicit VistaConEnter(std::function<void()> alEnter, QWidget* padre = nullptr);
    // A view to be read first: an Enter that comes right after the key that brought it up does nothing.
    void ponerParaLeer();

protected:
    void keyPressEvent(QKeyEvent*) override;

private:
    std::function<void()> _alEnter;
    std::optional<quint64> _teclaApertura;
};

class PantallaTarvo : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPasos[] = {0.7, 0.8, 0.9, 1.0, 1.15, 1.3, 1.5};

    explicit PantallaTarvo(EstadoApp& estado, QWidget* padre = nullptr);
    ~PantallaTarvo() override;

    // --- view state (read by tests) ---
    Modo modo() const { return _modo; }
    MedioPago medio() const { return _medio; }
    std::optional<qint64> montoRecibido() const { return _montoRecibido; }
    const std::optional<Venta>& ventaLista() const { return _ventaLista; }
    const std::optional<QString>& categoria() const { return _categoria; }
    bool clientePreguntado() const { return _clientePreguntado; }
    bool guardando() const { return _guardando; }
    double cabe() const { return _cabe; }
    QLineEdit* buscar() const { return _buscar; }
    QLineEdit* recibido() const;
    QLineEdit* fondo() const;
    QWidget* focoNuevaVenta() const { return _botonNuevaVenta; }
    QLineEdit* cantidadDe(const QString& productoId) const;
    QList<TarjetaProducto*> tarjetas() const;
    QList<ChipCategoria*> chips() const;
    QWidget* panelDerecho() const;  // the page of the right panel shown now

    // --- operations of the register ---
    void _agregar(const Producto& producto);
    void _nuevaVenta(bool enfocar = true);
    void _enfocarBuscar();
    void _enterBuscar(const QString& texto);
    double _tamano();
    std::optional<double> _otroTamano(int offset);
    void _cambiarTamano(int offset);
    bool _teclaGlobal(QKeyEvent* evento);
    bool _teclaDelLector(QKeyEvent* evento);
    bool _codigoLeido(const QString& codigo);
    void _reponerCantidades();
    void _elegirCategoria(const std::optional<QString>& categoria);
    // Where a code or name that matches no product ends; the new-product dialog hooks in here.
    QCoro::Task<void> _noEncontrado(QString texto);

    void _limpiarCantidades();
    void _quitarLinea(const QString& productoId);
    void _sumar(const QString& productoId, int signo);
    void _aplicarCantidad(const QString& productoId);
    QCoro::Task<void> _elegirCliente();
    void _quitarCliente();
    QCoro::Task<void> _vaciar();
    void _dejarPendiente();
    QCoro::Task<void> _verPendientes();
    void _abrirTurno();

    QCoro::Task<void> _irACobro();
    CalculoCobro _calculo();
    static QList<qint64> _billetesSugeridos(qint64 m);
    void _elegirMedio(MedioPago medio);
    void _volverALaVenta();
    QCoro::Task<void> _confirmar();
    QCoro::Task<bool> _vueltoCorrecto(CalculoCobro c);

    // Redraw: queries again and updates the widgets in place.
    void refrescar();

protected:
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct FilaLinea {
        QPointer<QWidget> raiz;
        QPointer<QWidget> destello;
        QPointer<TextoCifras> total;
        QPointer<QToolButton> menos;
        QPointer<QWidget> aviso;
        qint64 cantidad = 0;
        std::optional<qint64> stock;
    };
    EstadoApp& _est() { return AlcanceApp::leer(_estado); }
    double d(double n) const;  // a length of the register at the step in force, in window pixels
    QLabel* _texto(const QString& t, double tamano, int peso, QColor color, QWidget* padre);
    QToolButton* _botonIcono(Icono icono, double tamano, QColor color, const QString& ayuda, QWidget* padre);
    QPushButton* _botonContorno(const QString& t, std::optional<Icono> icono, QWidget* padre);
    void _construir();
    void _colocar();
    void _medir();
    QWidget* _catalogo();
    QWidget* _botonTamano(int offset, Icono icono, const QString& ayuda);
    void _refrescarCatalogo();
    void _refrescarPanel();
    void _refrescarVenta();
    void _refrescarLineas();
    FilaLinea _lineaVenta(const LineaVenta& linea);
    void _avisoStock(FilaLinea& fila, const LineaVenta& linea);
    void _refrescarCliente();
    QWidget* _ventaVacia();
    void _refrescarCobro();
    QWidget* _resultadoEfectivo(const CalculoCobro& c);
    QWidget* _vistaLista();
    QWidget* _vistaVenta();
    QWidget* _vistaCobro();
    QWidget* _sinTurno();
    void _ponerModo(Modo m);
    void _enfocarRecibidoLuego();
    void _avisarCarrito();
    void _refrescarLuego();
    void _borrarBusquedaSinRejilla();

    EstadoApp& _estado;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);

    // View state.
    std::optional<QString> _categoria;
    Modo _modo = Modo::venta;
    MedioPago _medio = MedioPago::efectivo;
    std::optional<qint64> _montoRecibido;
    bool _guardando = false;
    bool _revisandoVuelto = false;
    std::optional<Venta> _ventaLista;
    bool _clientePreguntado = false;
    LectorCodigos _lector;
    bool _preguntandoCliente = false;
    QPointer<QWidget> _dialogoCliente;
    std::optional<QString> _ultimoAgregado;
    double _cabe = std::numeric_limits<double>::infinity();
    double _k = 1.0;  // the step the widgets were built for
    double _escalaConstruida = 0;  // the interface scale they were built at
    bool _construyendo = false;
    bool _refrescoPendiente = false;
    bool _borrandoBusqueda = false;
    quint64 _avisosVistos = 0;  // EstadoApp::avisos() at the last redraw
    QTimer _rejillaTrasRafaga;  // the grid of a search typed in a scanner's burst, once the keys stop

    // Texts kept across a rebuild.
    QString _textoBuscar, _textoRecibido, _textoFondo;

    // Widgets.
    QWidget* _contenido = nullptr;
    QWidget* _columnaCatalogo = nullptr;
    QWidget* _derecha = nullptr;
    QLineEdit* _buscar = nullptr;
    QToolButton* _borrarBusqueda = nullptr;
    QLabel* _teclaF2 = nullptr;
    FilaDeslizable* _filaChips = nullptr;
    QStringList _chipsMostrados;
    bool _chipsHechos = false;
    QStackedWidget* _resultados = nullptr;
    QWidget* _rejilla = nullptr;
    QScrollArea* _scrollRejilla = nullptr;
    QList<Producto> _productosMostrados;
    bool _rejillaHecha = false;
    QWidget* _vacioCatalogo = nullptr;
    QString _claveVacio;

    QStackedWidget* _pila = nullptr;
    QWidget* _paginaVenta = nullptr;
    QWidget* _paginaCobro = nullptr;
    QWidget* _paginaLista = nullptr;
    QWidget* _paginaSinTurno = nullptr;

    // Sale panel.
    QPushButton* _botonPendientes = nullptr;
    QToolButton* _achicar = nullptr;
    QToolButton* _agrandar = nullptr;
    QWidget* _filaCliente = nullptr;
    std::optional<Cliente> _clienteMostrado;
    bool _clienteHecho = false;
    QStackedWidget* _areaLineas = nullptr;
    QWidget* _columnaLineas = nullptr;
    QVBoxLayout* _capaLineas = nullptr;
    std::map<QString, FilaLinea> _filasLineas;
    std::optional<bool> _filasAnchas;
    bool _anchoAlcanza = true;  // the panel is wide enough for lines of one row
    bool _lineasAnchas();
    std::map<QString, QPointer<CampoCantidad>> _cantidades;
    QWidget* _vacio = nullptr;
    QList<QString> _masVendidosMostrados;
    bool _vacioHecho = false;
    QLabel* _textoTotal = nullptr;
    MontoAnimado* _montoTotal = nullptr;
    BotonPrincipal* _botonCobrar = nullptr;
    QPushButton* _botonPendiente = nullptr;
    QPushButton* _botonVaciar = nullptr;

    // Payment view.
    TextoCifras* _totalCobrar = nullptr;
    QLabel* _clienteCobro = nullptr;
    QLabel* _lineaRedondeo = nullptr;
    QList<QPushButton*> _segmentos;
    QWidget* _zonaEfectivo = nullptr;
    CampoPesos* _campoRecibido = nullptr;
    QWidget* _sugeridos = nullptr;
    qint64 _sugeridosPara = -1;
    QWidget* _caja = nullptr;
    QVBoxLayout* _capaResultado = nullptr;
    QString _claveResultado;
    QWidget* _avisoMedio = nullptr;
    QString _claveAvisoMedio;
    QVBoxLayout* _capaAvisoMedio = nullptr;
    BotonPrincipal* _botonConfirmar = nullptr;

    // Registered-sale view.
    QPointer<QWidget> _vistaListaActual;
    QPointer<QWidget> _botonNuevaVenta;

    // No-shift panel.
    CampoPesos* _campoFondo = nullptr;
};

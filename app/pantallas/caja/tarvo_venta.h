#pragma once
// The sale panel of the register: the size buttons and parked sales in its header, the customer, the cart lines
// with their steppers and typed quantities (or, for an empty cart, the best sellers), the total and the actions.
// The lines live in the cart; the panel draws them in place and tells the register when it changed the cart.
#include "carrito.h"
#include "modelos.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pantallas/caja/tarvo_tarjeta.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

class BotonPrincipal;
class EstadoApp;
class QGridLayout;
class MontoAnimado;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TextoCifras;

class PanelVenta : public QWidget, private PasoTarvo {
    Q_OBJECT
public:
    explicit PanelVenta(EstadoApp& estado, QWidget* padre = nullptr);
    ~PanelVenta() override;

    // Gives up the panel's widgets before the register builds its own again, and builds them at step k.
    void desarmar();
    void construir(double k);
    // Draws the cart again, in place; the size buttons say whether a smaller or a larger step is there.
    void refrescar(bool puedeAchicar, bool puedeAgrandar);
    // The cart's lines (with an empty sale, the most sold) drawn again alone: a register built by pieces makes
    // them in a piece of their own, and the refresh right after finds them current.
    void refrescarLineas();
    // For a register built by pieces: with an empty sale refrescarLineas makes the empty sale's view and leaves
    // putting it in its place, then the most sold a few per call, to seguirVendidos (false once nothing was left).
    void ponerPorPartes(bool si) { _porPartes = si; }
    bool seguirVendidos();
    // Whether the panel is wide enough for lines of one row; true when the lines must be drawn again.
    bool ponerAnchoAlcanza(bool alcanza);

    // The line of that product was just added (it appears animated) with that quantity.
    void agregado(const LineaVenta& linea);
    // Quantity fields: the field of a product's line, which line a widget is the field of, the cart's figures put
    // back in every field (undoing what a scanner typed there), and all fields dropped with their lines.
    QLineEdit* cantidadDe(const QString& productoId) const;
    std::optional<QString> lineaDeCampo(const QWidget* campo) const;
    void reponerCantidades();
    void limpiarCantidades();

    QCoro::Task<void> elegirCliente();

signals:
    // The panel changed the cart in place: the register tells the others and draws again, at once or once the
    // current event is over.
    void carritoCambiado();
    void cantidadFijada();
    void pideBuscador();
    void pideCobro();
    void pidePendientes();
    void pideDejarPendiente();
    void pideQuitarCliente();
    void pideTamano(int offset);
    void productoElegido(const Producto& producto);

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
    QWidget* botonTamano(int offset, Icono icono, const QString& ayuda);
    bool lineasAnchas();
    FilaLinea lineaVenta(const LineaVenta& linea);
    void avisoStock(FilaLinea& fila, const LineaVenta& linea);
    void refrescarCliente();
    // The empty sale's content with these most sold (their tiles made by hacerVendidos), put in its scrolling
    // area by ponerVacio.
    QWidget* ventaVacia(const QList<Producto>& vendidos);
    void quitarLinea(const QString& productoId);
    void sumar(const QString& productoId, int signo);
    void aplicarCantidad(const QString& productoId);
    QCoro::Task<void> vaciar();

    EstadoApp& _estado;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
    std::optional<QString> _ultimoAgregado;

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
    std::map<QString, QPointer<CampoCantidad>> _cantidades;
    QWidget* _vacio = nullptr;
    QList<QString> _masVendidosMostrados;
    bool _vacioHecho = false;
    bool _porPartes = false;
    // The most sold still to be put in their grid (of a panel built by pieces).
    QPointer<QWidget> _contenidoVacio;
    QGridLayout* _rejillaVendidos = nullptr;
    QList<Producto> _vendidosPorHacer;
    int _vendidosHechos = 0;
    void hacerVendidos(qsizetype cuantos);
    // The empty sale's view made but not yet in its place (its scrolling area), and putting it there.
    QPointer<QWidget> _vacioPorPoner;
    void ponerVacio();

    QLabel* _textoTotal = nullptr;
    MontoAnimado* _montoTotal = nullptr;
    BotonPrincipal* _botonCobrar = nullptr;
    QPushButton* _botonPendiente = nullptr;
    QPushButton* _botonVaciar = nullptr;
};

#pragma once
// The payment view of the register: the total to charge, the payment method, the cash received with suggested
// amounts and the change, and the confirmation that stores the sale. It keeps what was chosen while the register
// builds its widgets again at another size step.
#include "carrito.h"
#include "modelos.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pantallas/caja/tarvo_tarjeta.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class BotonPrincipal;
class CampoPesos;
class EstadoApp;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TextoCifras;

class VistaCobro : public VistaConEnter, private PasoTarvo {
    Q_OBJECT
public:
    explicit VistaCobro(EstadoApp& estado, QWidget* padre = nullptr);
    ~VistaCobro() override;

    // Gives up the view's widgets before the register builds its own again (what was typed is kept), and builds
    // them at step k.
    void desarmar();
    void construir(double k);
    // Builds the next part of the widgets (the head and total, the method selector, the cash zone, the buttons),
    // for a register built by pieces; false once they are whole (nothing built). construir builds what is left.
    bool construirParte(double k);
    void refrescar();
    // A new payment: cash, nothing received yet.
    void empezar();
    // Whether the register shows the payment now (Enter and the late focus act only then).
    void ponerActiva(bool activa) { _activa = activa; }
    // The amount received is forgotten (a scan typed into the field is undone).
    void borrarRecibido();
    void enfocarRecibidoLuego();
    QCoro::Task<void> confirmar();

    MedioPago medio() const { return _medio; }
    std::optional<qint64> montoRecibido() const { return _montoRecibido; }
    bool guardando() const { return _guardando; }
    QLineEdit* recibido() const;
    CalculoCobro calculo();
    // The amounts offered as buttons for a total m: m itself and the next round notes above it.
    static QList<qint64> billetesSugeridos(qint64 m);

signals:
    // The register's figures changed here (the amount, the method, a failed storing): the screen is drawn again.
    void pideRefresco();
    void pideVolver();
    void ventaRegistrada(const Venta& venta);

private:
    void construirCabeza();
    void construirSelector();
    void construirEfectivo();
    void construirBotones();
    void elegirMedio(MedioPago medio);
    QWidget* resultadoEfectivo(const CalculoCobro& c);
    QCoro::Task<bool> vueltoCorrecto(CalculoCobro c);

    EstadoApp& _estado;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
    MedioPago _medio = MedioPago::efectivo;
    std::optional<qint64> _montoRecibido;
    bool _guardando = false;
    bool _revisandoVuelto = false;
    bool _activa = false;
    bool _construyendo = false;
    int _partesHechas = 0;  // of construirParte
    QWidget* _contenido = nullptr;  // while the parts are built
    QVBoxLayout* _columna = nullptr;

    QString _textoRecibido;  // kept across a rebuild
    TextoCifras* _totalCobrar = nullptr;
    QLabel* _clienteCobro = nullptr;
    QLabel* _lineaRedondeo = nullptr;
    QList<QPushButton*> _segmentos;
    QWidget* _zonaEfectivo = nullptr;
    CampoPesos* _campoRecibido = nullptr;
    QWidget* _sugeridos = nullptr;
    qint64 _sugeridosPara = -1;
    QVBoxLayout* _capaResultado = nullptr;
    QString _claveResultado;
    QWidget* _avisoMedio = nullptr;
    QString _claveAvisoMedio;
    QVBoxLayout* _capaAvisoMedio = nullptr;
    BotonPrincipal* _botonConfirmar = nullptr;
};

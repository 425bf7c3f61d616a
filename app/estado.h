#pragma once
// The one observable object every screen shares: the open till, the sync engine and its status, the backup
// store, the logged-in person, the section, the cart, the data revision, the palette and the zoom.
#include "actualizacion.h"
#include "carrito.h"
#include "modelos.h"
#include "sync/motor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Pos;
class DestinoSupabase;
class Respaldos;
class AlmacenSecretos;

// The sections of the main frame, in menu order.
enum class Seccion { tarvo = 0, inventario = 1, ventas = 2, clientes = 3, cierre = 4, configuracion = 5 };

class EstadoApp : public QObject {
    Q_OBJECT
public:
    static constexpr double kPasosZoom[] = {0.8, 0.9, 1.0, 1.1, 1.25, 1.4, 1.6};

    // Takes the open till; starts the sync engine. `secretos` holds the cloud session (none: the
    // system's credential store).
    EstadoApp(std::unique_ptr<Pos> pos, QString carpeta, QString codigoMaquina, Respaldos* respaldos,
              std::shared_ptr<AlmacenSecretos> secretos = nullptr, QObject* padre = nullptr);
    ~EstadoApp() override;

    Pos& pos() { return *_pos; }
    const QString& carpeta() const { return _carpeta; }
    DestinoSupabase& destino() { return *_destino; }
    MotorSync& motor() { return *_motor; }
    const InfoSync& infoSync() const { return _infoSync; }
    Respaldos* respaldos() const { return _respaldos; }
    const QString& codigoMaquina() const { return _codigoMaquina; }
    const std::optional<Actualizacion>& actualizacion() const { return _actualizacion; }
    bool actualizacionPostergada() const { return _actualizacionPostergada; }
    const std::optional<Usuario>& usuario() const { return _usuario; }
    Seccion seccion() const { return _seccion; }
    Carrito& carrito() { return _carrito; }
    void ponerCarrito(Carrito c);
    int revision() const { return _revision; }
    // How many times `cambio` has been emitted: a screen that redrew after the last one has nothing left to show.
    quint64 avisos() const { return _avisos; }
    double zoom() const { return _zoom; }
    bool desechado() const { return _desechado; }

    QString nombreTienda();
    std::optional<QString> iconoTiendaId();
    bool faltaRubro();

    // Restart callback set by the start-up screen (after a restore).
    std::function<QCoro::Task<void>()> reiniciar;

    // Every change of stored data ends here: revision + 1, status refreshed, observers told, a sync pass.
    void huboCambios();
    // Changes that stay on this computer (shop settings, people and PINs): observers are told, no sync pass.
    void avisarCambio() { _avisar(); }
    void entrar(const Usuario& u);
    void salir();
    void irA(Seccion s);
    void cambiarZoom(int paso);
    void cambiarApariencia(const std::optional<QString>& paletaId);
    void previsualizarPaleta(const std::optional<QString>& paletaId);
    // Whether the shop kind may be chosen without anyone logged in: only a fresh till (no products, no sales,
    // the demonstration PINs never changed).
    bool tarvoNueva();
    void elegirRubro(const QString& rubroId, const std::optional<QString>& paletaId, bool conEjemplos,
                     const QString& nombreTienda);
    // The same choice with its writes on a worker thread over a connection of its own, so the interface keeps
    // drawing while a large till's transaction runs; the palette and the notice follow here once it is stored.
    // A till that lives only in memory has no second connection: there it is done on this thread.
    QCoro::Task<void> elegirRubroAparte(QString rubroId, std::optional<QString> paletaId, bool conEjemplos,
                                        QString nombreTienda);
    QCoro::Task<void> respaldar();
    void hayActualizacion(const std::optional<Actualizacion>& a);
    void postergarActualizacion();
    // Stops the sync engine and the destination, then closes the till. Safe to call twice.
    void dispose();

signals:
    // The one change signal of the state.
    void cambio();
    void zoomCambio(double zoom);
    void temaCambio(int version);

private:
    void _avisar();
    void _aplicarPaleta();
    Usuario _actorRubro();
    void _rubroElegido();

    std::unique_ptr<Pos> _pos;
    QString _carpeta;
    std::unique_ptr<DestinoSupabase> _destino;
    std::unique_ptr<MotorSync> _motor;
    InfoSync _infoSync;
    Respaldos* _respaldos = nullptr;
    bool _desechado = false;
    QString _codigoMaquina;
    std::optional<Actualizacion> _actualizacion;
    bool _actualizacionPostergada = false;
    std::optional<Usuario> _usuario;
    Seccion _seccion = Seccion::tarvo;
    Carrito _carrito;
    int _revision = 0;
    quint64 _avisos = 0;
    int _versionTema = 0;
    double _zoom = 1.0;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
};

// How a screen reaches the state. Every screen gets the EstadoApp& in its constructor; `de` also subscribes the
// screen's refresh to the state's changes, coalesced to at most once per event-loop turn and dropped with the
// screen; `leer` only reads.
class AlcanceApp {
public:
    static EstadoApp& de(EstadoApp& estado, QObject* pantalla, std::function<void()> refrescar);
    static EstadoApp& leer(EstadoApp& estado) { return estado; }
    // A screen kept aside while another section is shown: while `apartada`, the refreshes subscribed by it and by
    // the widgets inside it wait; putting it back runs each of them once at once, so it is current before it is
    // painted again.
    static void apartar(QObject* pantalla, bool apartada);
    static bool apartada(const QObject* pantalla);
    // The refreshes subscribed by the screen and the widgets inside it that a change has asked for and that wait
    // for their turn, run now (each once).
    static void alDia(QObject* pantalla);
};

#include "estado.h"

#include "db/ajustes.h"
#include "errores.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "rubros.h"
#include "sync_supabase.h"
#include "tema.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>
#include <QTimer>
#include <cmath>

EstadoApp::EstadoApp(std::unique_ptr<Pos> pos, QString carpeta, QString codigoMaquina, Respaldos* respaldos,
                     std::shared_ptr<AlmacenSecretos> secretos, QObject* padre)
    : QObject(padre), _pos(std::move(pos)), _carpeta(std::move(carpeta)), _respaldos(respaldos),
      _codigoMaquina(std::move(codigoMaquina)) {
    _zoom = _pos->zoomPantalla();
    _aplicarPaleta();
    _destino = std::make_unique<DestinoSupabase>(_pos->base(), secretos ? secretos : std::make_shared<AlmacenKeychain>());
    _motor = std::make_unique<MotorSync>(_pos->cola(), *_destino);
    _motor->alFallarPasada = [](std::exception_ptr e) { errores::manejarNoCapturada(e, false); };
    connect(_motor.get(), &MotorSync::infoSync, this, [this](const InfoSync& info) {
        // The engine tells its state after every pass, every 15 seconds and after each change, mostly the same
        // as before: only a different one is a change (each one has every screen shown read itself again).
        if (_desechado || info == _infoSync)
            return;
        _infoSync = info;
        _avisar();
    });
    _infoSync = _motor->info();
    _motor->iniciar();
}

EstadoApp::~EstadoApp() { dispose(); }

void EstadoApp::_avisar() {
    if (_desechado)
        return;
    ++_avisos;
    emit cambio();
}

void EstadoApp::ponerCarrito(Carrito c) {
    _carrito = std::move(c);
    _avisar();
}

QString EstadoApp::nombreTienda() {
    return ajustes::nombreTienda.leer(_pos->base()).value_or(QStringLiteral("Mi tienda"));
}

std::optional<QString> EstadoApp::iconoTiendaId() { return _pos->iconoTienda(); }

bool EstadoApp::faltaRubro() { return !RubroDeLaTienda::rubro(*_pos).has_value(); }

void EstadoApp::huboCambios() {
    if (_desechado)
        return;
    ++_revision;
    _infoSync = _motor->info();
    _avisar();
    errores::lanzar(
        [](MotorSync* m) -> QCoro::Task<void> {
            co_await m->sincronizar();
        }(_motor.get()),
        false);
}

void EstadoApp::entrar(const Usuario& u) {
    _usuario = u;
    _seccion = Seccion::tarvo;
    _avisar();
}

void EstadoApp::salir() {
    _usuario.reset();
    _avisar();
}

void EstadoApp::irA(Seccion s) {
    _seccion = s;
    _avisar();
}

void EstadoApp::cambiarZoom(int paso) {
    constexpr int n = sizeof(kPasosZoom) / sizeof(kPasosZoom[0]);
    double destino = 1.0;
    if (paso != 0) {
        int indice = -1;
        for (int i = 0; i < n; ++i)
            if (std::abs(kPasosZoom[i] - _zoom) < 1e-9)
                indice = i;
        destino = kPasosZoom[std::clamp(indice + paso, 0, n - 1)];
    }
    if (std::abs(destino - _zoom) < 1e-9)
        return;
    _pos->setZoomPantalla(destino);
    _zoom = destino;
    emit zoomCambio(_zoom);
}

void EstadoApp::_aplicarPaleta() { Colores::poner(PaletaMarca::porId(_pos->colorMarca())); }

void EstadoApp::cambiarApariencia(const std::optional<QString>& paletaId) {
    if (!_usuario)
        throw ErrorPos(QStringLiteral("Solo un administrador puede cambiar la configuración."));
    _pos->cambiarApariencia(*_usuario, paletaId, std::nullopt);
    _aplicarPaleta();
    ++_versionTema;
    emit temaCambio(_versionTema);
    _avisar();
}

void EstadoApp::previsualizarPaleta(const std::optional<QString>& paletaId) {
    Colores::poner(PaletaMarca::porId(paletaId));
    ++_versionTema;
    emit temaCambio(_versionTema);
    _avisar();
}

bool EstadoApp::tarvoNueva() {
    return _pos->estaVacia() && !ajustes::pinDemoCambiado.puesta(_pos->base()) &&
           _pos->usuarios().pinesDemoSinCambiar();
}

Usuario EstadoApp::_actorRubro() {
    // Acting without a login is allowed only on a fresh till; anywhere else an administrator logs in first.
    if (_usuario)
        return *_usuario;
    if (tarvoNueva())
        for (const Usuario& u : _pos->usuarios().activos())
            if (u.rol == Rol::admin)
                return u;
    throw ErrorPos(QStringLiteral("Solo un administrador puede elegir el rubro de la tienda."));
}

void EstadoApp::_rubroElegido() {
    _aplicarPaleta();
    ++_versionTema;
    emit temaCambio(_versionTema);
    huboCambios();
}

void EstadoApp::elegirRubro(const QString& rubroId, const std::optional<QString>& paletaId, bool conEjemplos,
                            const QString& nombreTienda) {
    const Usuario actor = _actorRubro();
    RubroDeLaTienda::elegirRubro(*_pos, rubroId, actor, paletaId, conEjemplos, nombreTienda);
    _rubroElegido();
}

namespace {
// What the worker brings back: its failure as a value (a QFuture only carries QException subclasses), and the
// register's most sold as they stand after its writes, read there so that the register the choice leads to
// does not read a month of sales on the interface thread.
struct RubroEnHilo {
    std::exception_ptr falla;
    std::optional<RepoProductos::MasVendidosLeidos> masVendidos;
};

RubroEnHilo elegirRubroEnHilo(const QString& ruta, const QString& rubroId, const Usuario& actor,
                              const std::optional<QString>& paletaId, bool conEjemplos, const QString& nombreTienda) {
    RubroEnHilo r;
    try {
        std::unique_ptr<Pos> pos = Pos::abrir(ruta);
        RubroDeLaTienda::elegirRubro(*pos, rubroId, actor, paletaId, conEjemplos, nombreTienda);
        try {
            r.masVendidos = pos->productos().leerMasVendidos();
        } catch (...) {
            // Only a head start: the register reads them itself.
        }
        pos->cerrar();
    } catch (...) {
        r.falla = std::current_exception();
    }
    return r;
}
}  // namespace

QCoro::Task<void> EstadoApp::elegirRubroAparte(QString rubroId, std::optional<QString> paletaId, bool conEjemplos,
                                              QString nombreTienda) {
    if (_desechado)
        co_return;
    const Usuario actor = _actorRubro();
    const QString ruta = _pos->base().ruta();
    if (ruta.isEmpty() || ruta == QLatin1String(":memory:")) {
        elegirRubro(rubroId, paletaId, conEjemplos, nombreTienda);
        co_return;
    }
    std::weak_ptr<bool> vivo = _vivo;
    QPointer<EstadoApp> yo(this);
    const qint64 cambiosAntes = _pos->productos().cambiosPropios();
    QFuture<RubroEnHilo> futuro = QtConcurrent::run([ruta, rubroId, actor, paletaId, conEjemplos, nombreTienda] {
        return elegirRubroEnHilo(ruta, rubroId, actor, paletaId, conEjemplos, nombreTienda);
    });
    const RubroEnHilo r = co_await futuro;
    // The till closed meanwhile (the window went away): what was stored stays, nobody is left to tell.
    if (vivo.expired() || !yo || _desechado)
        co_return;
    if (r.falla)
        std::rethrow_exception(r.falla);
    if (r.masVendidos)
        _pos->productos().recordarMasVendidos(*r.masVendidos, cambiosAntes);
    _rubroElegido();
}

QCoro::Task<void> EstadoApp::respaldar() {
    if (!_respaldos || _desechado)
        co_return;
    std::weak_ptr<bool> vivo = _vivo;
    QPointer<EstadoApp> yo(this);
    co_await _respaldos->automatica(*_pos);
    if (vivo.expired() || !yo || _desechado)
        co_return;
    _avisar();
}

void EstadoApp::hayActualizacion(const std::optional<Actualizacion>& a) {
    if (!a)
        return;
    if (_actualizacion && _actualizacion->version == a->version)
        return;
    _actualizacion = a;
    _actualizacionPostergada = false;
    _avisar();
}

void EstadoApp::postergarActualizacion() {
    _actualizacionPostergada = true;
    _avisar();
}

void EstadoApp::dispose() {
    if (_desechado)
        return;
    _desechado = true;
    *_vivo = false;
    _vivo = std::make_shared<bool>(false);
    // The engine and the destination stop before the database closes, so nothing writes to it afterwards.
    if (_motor) {
        disconnect(_motor.get(), nullptr, this, nullptr);
        _motor->dispose();
        _motor.reset();
    }
    _destino.reset();
    _pos->cerrar();
}

namespace {
// A screen's subscription to the state's changes, owned by the screen (so it ends with it).
class EnlaceAlcance : public QObject {
public:
    EnlaceAlcance(QObject* pantalla, std::function<void()> r) : QObject(pantalla), refrescar(std::move(r)) {
        setObjectName(QStringLiteral("enlaceAlcance"));
    }
    std::function<void()> refrescar;
    bool pendiente = false;
    bool apartado = false;
    // The refresh run now, for every change told so far: a turn already asked for finds nothing left to do.
    void correr() {
        pendiente = false;
        const std::function<void()> r = refrescar;  // the refresh may take its own screen away
        errores::proteger(r, false);
    }
};

QList<EnlaceAlcance*> enlacesDe(const QObject* pantalla) {
    QList<EnlaceAlcance*> r;
    for (QObject* o : pantalla->findChildren<QObject*>(QStringLiteral("enlaceAlcance")))
        if (auto* e = dynamic_cast<EnlaceAlcance*>(o))
            r << e;
    return r;
}
}  // namespace

EstadoApp& AlcanceApp::de(EstadoApp& estado, QObject* pantalla, std::function<void()> refrescar) {
    // Coalesced: many changes in one turn of the event loop give one refresh.
    auto* enlace = new EnlaceAlcance(pantalla, std::move(refrescar));
    QObject::connect(&estado, &EstadoApp::cambio, enlace, [enlace] {
        if (enlace->pendiente || enlace->apartado)
            return;
        enlace->pendiente = true;
        QTimer::singleShot(0, enlace, [enlace] {
            if (!enlace->pendiente)
                return;  // run already (alDia, or back on screen)
            if (enlace->apartado)
                enlace->pendiente = false;
            else
                enlace->correr();
        });
    });
    return estado;
}

void AlcanceApp::apartar(QObject* pantalla, bool apartada) {
    if (!pantalla)
        return;
    const QList<EnlaceAlcance*> enlaces = enlacesDe(pantalla);
    for (EnlaceAlcance* e : enlaces)
        e->apartado = apartada;
    if (apartada)
        return;
    // Back on screen: whatever changed meanwhile is read now. A refresh may remove widgets of its own (and
    // their links), so each link is checked before it runs.
    QList<QPointer<EnlaceAlcance>> vivos;
    for (EnlaceAlcance* e : enlaces)
        vivos << e;
    for (const QPointer<EnlaceAlcance>& e : vivos)
        if (e)
            e->correr();
}

void AlcanceApp::alDia(QObject* pantalla) {
    if (!pantalla)
        return;
    QList<QPointer<EnlaceAlcance>> pendientes;
    for (EnlaceAlcance* e : enlacesDe(pantalla))
        if (e->pendiente && !e->apartado)
            pendientes << e;
    for (const QPointer<EnlaceAlcance>& e : pendientes)
        if (e && e->pendiente)
            e->correr();
}

bool AlcanceApp::apartada(const QObject* pantalla) {
    const QList<EnlaceAlcance*> enlaces = pantalla ? enlacesDe(pantalla) : QList<EnlaceAlcance*>();
    return !enlaces.isEmpty() && enlaces.first()->apartado;
}

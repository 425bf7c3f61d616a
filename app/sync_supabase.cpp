#include "sync_supabase.h"

#include "db/ajustes.h"
#include "tiempo.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <qt6keychain/keychain.h>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#if __has_include(<QDBusConnection>)
#define TARVO_ALMACEN_EN_DBUS 1
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif
#endif

namespace {
const char* const kFaltaSesion = "Falta iniciar sesión de sincronización en Configuración.";
const char* const kDestinoCerrado = "La conexión de sincronización se cerró.";
// The code with which pos_sync refuses what a cashier account may not do (nube/esquema.sql).
const char* const kProhibidoAlCajero = "42T01";
const char* const kClaveAjena = "La clave pública no corresponde a este proyecto. Cópiala de nuevo desde Supabase › "
                                "Project Settings › API.";

QString falloDelServidor(int estado) {
    return QStringLiteral("El servidor de la nube tuvo una falla (HTTP %1).").arg(estado);
}

QString desdeUtf8(const std::string& s) { return QString::fromStdString(s); }

struct BorrarLuego {
    void operator()(QObject* o) const { o->deleteLater(); }
};

// ------------------------------------------------------------------------------------------------ keychain
// A store failure whose text says the store lost our session with it: the next job must open a new one.
bool sesionPerdida(const QString& texto) {
    return texto.contains(QLatin1String("session"), Qt::CaseInsensitive) &&
           (texto.contains(QLatin1String("not exist"), Qt::CaseInsensitive) ||
            texto.contains(QLatin1String("NoSession"), Qt::CaseInsensitive));
}

// The Secret Service client library keeps one shared connection with the store for the whole process; after the
// store restarted, that connection names a session the store no longer has. Dropping it makes the next job
// open a new one. (Only when the library is already loaded: nothing is loaded here.)
void reabrirAlmacen() {
#ifdef Q_OS_LINUX
    if (void* lib = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        if (auto* desconectar = reinterpret_cast<void (*)()>(dlsym(lib, "secret_service_disconnect")))
            desconectar();
        dlclose(lib);
    }
#endif
}

// Whether a credential store answers on the session bus: a Secret Service or KWallet, running or startable on
// demand. (QtKeychain tells a missing one only as "Unknown error", or as whatever libsecret says.)
QCoro::Task<bool> hayAlmacenEnElBus() {
#ifdef TARVO_ALMACEN_EN_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QStringList nombres;
    for (const char* metodo : {"ListNames", "ListActivatableNames"}) {
        const QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(metodo));
        std::unique_ptr<QDBusPendingCallWatcher, BorrarLuego> w(new QDBusPendingCallWatcher(bus.asyncCall(m, 5000)));
        if (!w->isFinished())
            co_await qCoro(w.get(), &QDBusPendingCallWatcher::finished);
        const QDBusPendingReply<QStringList> r = *w;
        if (r.isValid())
            nombres += r.value();
    }
    for (const char* servicio : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5", "org.kde.kwalletd"})
        if (nombres.contains(QLatin1String(servicio)))
            co_return true;
    co_return false;
#else
    co_return true;  // Windows' Credential Manager is always there
#endif
}

QCoro::Task<ErrorServidor> errorAlmacen(const QKeychain::Job& job) {
    const int codigo = job.error();
    const QString texto = job.errorString();
    qWarning().noquote() << "Almacén de credenciales:" << codigo << texto;
    const bool hay = co_await hayAlmacenEnElBus();
    co_return ErrorServidor(secretos::mensajeFalla(codigo, texto, hay), false);
}

// Runs a job, and once more with a new connection when the store had lost our session with it.
template <class Hacer>
QCoro::Task<std::unique_ptr<QKeychain::Job, BorrarLuego>> correrTrabajo(Hacer hacer) {
    for (int intento = 0;; ++intento) {
        std::unique_ptr<QKeychain::Job, BorrarLuego> job(hacer());
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->start();  // finishes in a later event
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound || intento > 0 ||
            !sesionPerdida(job->errorString()))
            co_return job;
        reabrirAlmacen();
    }
}
}  // namespace

QString secretos::sinAlmacen() {
    return QStringLiteral("Este computador no tiene un almacén de credenciales donde guardar la sesión de "
                          "sincronización. Sin él no se puede conectar con la nube.");
}

QString secretos::mensajeFalla(int codigo, const QString& texto, bool hayAlmacen) {
    if (!hayAlmacen || codigo == QKeychain::NoBackendAvailable || codigo == QKeychain::NotImplemented)
        return sinAlmacen();
    if (sesionPerdida(texto))
        return QStringLiteral("Se perdió la conexión con el almacén de credenciales del sistema. Vuelve a intentarlo; "
                              "si sigue fallando, cierra y abre la tarvo.");
    if (texto.contains(QLatin1String("/collection/"), Qt::CaseInsensitive) ||
        texto.contains(QLatin1String("No such object"), Qt::CaseInsensitive))
        return QStringLiteral("El almacén de credenciales del sistema no tiene un llavero abierto donde guardar la "
                              "sesión. Abre o crea el llavero de inicio de sesión (en Linux, con «Contraseñas y "
                              "claves») y vuelve a conectar.");
    if (codigo == QKeychain::AccessDenied || codigo == QKeychain::AccessDeniedByUser ||
        texto.contains(QLatin1String("locked"), Qt::CaseInsensitive))
        return QStringLiteral("El almacén de credenciales del sistema no dio acceso a la sesión de sincronización. "
                              "Desbloquéalo (o acepta el permiso que pide) y vuelve a intentarlo.");
    return QStringLiteral("No se pudo usar el almacén de credenciales del sistema. Revisa que esté funcionando y "
                          "desbloqueado, y vuelve a intentarlo.");
}

QCoro::Task<std::optional<QString>> AlmacenKeychain::leer(QString clave) {
    const QString servicio = _servicio;
    auto job = co_await correrTrabajo([&] {
        auto* j = new QKeychain::ReadPasswordJob(servicio);
        j->setKey(clave);
        return j;
    });
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError) {
        // Awaited apart: GCC 12 frees the operand of "throw co_await …" twice.
        const ErrorServidor e = co_await errorAlmacen(*job);
        throw e;
    }
    co_return static_cast<QKeychain::ReadPasswordJob*>(job.get())->textData();
}

QCoro::Task<void> AlmacenKeychain::guardar(QString clave, QString valor) {
    const QString servicio = _servicio;
    auto job = co_await correrTrabajo([&] {
        auto* j = new QKeychain::WritePasswordJob(servicio);
        j->setKey(clave);
        j->setTextData(valor);
        return j;
    });
    if (job->error() != QKeychain::NoError) {
        // Awaited apart: GCC 12 frees the operand of "throw co_await …" twice.
        const ErrorServidor e = co_await errorAlmacen(*job);
        throw e;
    }
}

QCoro::Task<void> AlmacenKeychain::borrar(QString clave) {
    const QString servicio = _servicio;
    auto job = co_await correrTrabajo([&] {
        auto* j = new QKeychain::DeletePasswordJob(servicio);
        j->setKey(clave);
        return j;
    });
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        // Awaited apart: GCC 12 frees the operand of "throw co_await …" twice.
        const ErrorServidor e = co_await errorAlmacen(*job);
        throw e;
    }
}

QCoro::Task<std::optional<QString>> AlmacenMemoria::leer(QString clave) {
    if (sinAlmacen)
        throw ErrorServidor(secretos::sinAlmacen(), false);
    auto it = datos.constFind(clave);
    co_return it == datos.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> AlmacenMemoria::guardar(QString clave, QString valor) {
    if (sinAlmacen)
        throw ErrorServidor(secretos::sinAlmacen(), false);
    datos.insert(clave, valor);
    co_return;
}

QCoro::Task<void> AlmacenMemoria::borrar(QString clave) {
    if (sinAlmacen)
        throw ErrorServidor(secretos::sinAlmacen(), false);
    datos.remove(clave);
    co_return;
}

// ---------------------------------------------------------------------------------------------- the client
namespace supabase {
namespace {
QNetworkAccessManager* red() {
    // One manager for the process: a reply never outlives the manager that made it.
    static QPointer<QNetworkAccessManager> m;
    if (!m)
        m = new QNetworkAccessManager(QCoreApplication::instance());
    return m;
}

QCoro::Task<Respuesta> solicitar(QNetworkRequest req, bool get, QByteArray cuerpo, int limiteMs) {
    std::unique_ptr<QNetworkReply, BorrarLuego> r(get ? red()->get(req) : red()->post(req, cuerpo));
    QNetworkReply* reply = r.get();
    QTimer::singleShot(limiteMs, reply, [reply] {
        reply->setProperty("tarvoVencida", true);
        reply->abort();
    });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    if (reply->property("tarvoVencida").toBool())
        throw ErrorTransporte(QStringLiteral("Tiempo de espera agotado"));
    const int estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (estado == 0)
        throw ErrorTransporte(reply->errorString());
    // A status line followed by a broken connection is an answer cut short: its body must not be read as
    // the result (a truncated "12345" is still a number).
    // (Qt reports HTTP statuses as errors from 200 up; below are the connection's own failures.)
    const int falla = reply->error();
    if (falla > 0 && falla < 200)
        throw ErrorTransporte(reply->errorString());
    co_return Respuesta{estado, reply->readAll()};
}

QNetworkRequest pedidoSupabase(const QString& url, const QString& clave, const QString& portador) {
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("apikey", clave.toUtf8());
    req.setRawHeader("Authorization", "Bearer " + portador.toUtf8());
    req.setRawHeader("Accept", "application/json");
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return req;
}

}  // namespace

QCoro::Task<Sesion> Cliente::iniciarSesion(QString correo, QString contrasena, int limiteMs) const {
    const Json cuerpo = {{"email", correo.toStdString()}, {"password", contrasena.toStdString()}};
    const Respuesta r = co_await solicitar(pedidoSupabase(_url + QStringLiteral("/auth/v1/token?grant_type=password"), _clave, _clave),
                                           false, QByteArray::fromStdString(cuerpo.dump()), limiteMs);
    co_return leerSesion(r);
}

QCoro::Task<Sesion> Cliente::refrescar(QString refreshToken, int limiteMs) const {
    const Json cuerpo = {{"refresh_token", refreshToken.toStdString()}};
    const Respuesta r =
        co_await solicitar(pedidoSupabase(_url + QStringLiteral("/auth/v1/token?grant_type=refresh_token"), _clave, _clave),
                           false, QByteArray::fromStdString(cuerpo.dump()), limiteMs);
    co_return leerSesion(r);
}

QCoro::Task<void> Cliente::cerrarSesion(QString accessToken, int limiteMs) const {
    const Respuesta r = co_await solicitar(pedidoSupabase(_url + QStringLiteral("/auth/v1/logout?scope=local"), _clave, accessToken),
                                           false, QByteArray(), limiteMs);
    leerCierre(r);
}

QCoro::Task<Json> Cliente::rpc(QString funcion, QByteArray cuerpo, QString accessToken, int limiteMs) const {
    const Respuesta r =
        co_await solicitar(pedidoSupabase(_url + QStringLiteral("/rest/v1/rpc/") + funcion, _clave, accessToken), false, cuerpo, limiteMs);
    co_return leerRpc(r);
}

QCoro::Task<std::vector<Json>> Cliente::leer(QString tabla, QString columnas, QString orden, qint64 desde, qint64 limite,
                                             QString accessToken, int limiteMs) const {
    QUrl url(_url + QStringLiteral("/rest/v1/") + tabla);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("select"), columnas);
    q.addQueryItem(QStringLiteral("order"), orden);
    q.addQueryItem(QStringLiteral("offset"), QString::number(desde));
    q.addQueryItem(QStringLiteral("limit"), QString::number(limite));
    url.setQuery(q);
    const Respuesta r = co_await solicitar(pedidoSupabase(url.toString(QUrl::FullyEncoded), _clave, accessToken), true,
                                           QByteArray(), limiteMs);
    co_return leerPagina(r);
}
}  // namespace supabase

// ------------------------------------------------------------------------------------------ the destination
// The client preparation in flight, shared by every send of a batch.
class PreparacionSupabase : public QObject {
    Q_OBJECT
public:
    bool lista = false;
    std::exception_ptr falla;
signals:
    void terminada();
};

DestinoSupabase::DestinoSupabase(BaseLocal& base, std::shared_ptr<AlmacenSecretos> secretos)
    : _base(base), _secretos(std::move(secretos)) {}

DestinoSupabase::~DestinoSupabase() { *_vivo = false; }

QString DestinoSupabase::claveSecreto(const QString& url, const QString& correo) {
    return QStringLiteral("sesion-supabase ") + url + QLatin1Char(' ') + correo.toLower();
}

namespace {
std::optional<QString> noVacio(std::optional<QString> v) {
    if (v && v->isEmpty())
        return std::nullopt;
    return v;
}
}  // namespace

std::optional<QString> DestinoSupabase::url() { return noVacio(ajustes::supabaseUrl.leer(_base)); }
std::optional<QString> DestinoSupabase::claveAnon() {
    return noVacio(ajustes::supabaseAnonKey.leer(_base));
}
std::optional<QString> DestinoSupabase::correoSesion() {
    return noVacio(ajustes::supabaseCorreo.leer(_base));
}
std::optional<QString> DestinoSupabase::rolRemoto() { return ajustes::supabaseRol.leer(_base); }

bool DestinoSupabase::configurado() { return url() && claveAnon() && correoSesion(); }

std::exception_ptr DestinoSupabase::traducir(std::exception_ptr falla, bool inicioSesion) {
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorRed&) {
        return falla;
    } catch (const ErrorServidor&) {
        return falla;
    } catch (const supabase::ErrorTransporte&) {
        return std::make_exception_ptr(ErrorRed());
    } catch (const supabase::ErrorDatos& e) {
        if (e.codigo == QLatin1String("42501"))
            return std::make_exception_ptr(
                ErrorServidor(QStringLiteral("Permiso denegado en el servidor: ") + e.mensaje(), false));
        // What the project forbids to a cashier account: set aside like a refused datum, so that the rest goes on.
        if (e.codigo == QLatin1String(kProhibidoAlCajero))
            return std::make_exception_ptr(
                ErrorServidor(QStringLiteral("Permiso denegado en el servidor: ") + e.mensaje(), true));
        if (e.codigo.isEmpty()) {
            // A gateway that answers for an unreachable project is no answer from the data interface.
            if (e.estado == 502 || e.estado == 503 || e.estado == 504)
                return std::make_exception_ptr(ErrorRed());
            // Nor is a "200" whose body is none of its answers: a captive portal's page, a proxy's empty body.
            if (e.estado >= 200 && e.estado < 300)
                return std::make_exception_ptr(ErrorRed());
            if (e.estado >= 500)
                return std::make_exception_ptr(ErrorServidor(falloDelServidor(e.estado), false));
            if (e.estado == 401 && e.mensaje() == QLatin1String("Invalid API key"))
                return std::make_exception_ptr(ErrorServidor(QString::fromUtf8(kClaveAjena), false));
        }
        static const QRegularExpression datos(QStringLiteral("^2[23]"));
        return std::make_exception_ptr(ErrorServidor(QStringLiteral("El servidor rechazó el cambio: ") + e.mensaje(),
                                                     datos.match(e.codigo).hasMatch()));
    } catch (const supabase::ErrorAuth& e) {
        if (e.estado == 502 || e.estado == 503 || e.estado == 504)
            return std::make_exception_ptr(ErrorRed());
        // Only a refused password sign-in means a wrong e-mail or password; an expired or revoked session
        // must not send the user to retype a password that was right.
        const bool credenciales = e.codigo == QLatin1String("invalid_credentials") ||
                                  (e.codigo == QLatin1String("invalid_grant") &&
                                   e.mensaje() == QLatin1String("Invalid login credentials"));
        if (inicioSesion && credenciales)
            return std::make_exception_ptr(ErrorServidor(QStringLiteral("Correo o contraseña incorrectos."), false));
        if (e.codigo == QLatin1String("email_not_confirmed"))
            return std::make_exception_ptr(ErrorServidor(
                QStringLiteral("La cuenta de la tarvo aún no tiene su correo confirmado. Confírmalo con el mensaje que "
                               "envió Supabase, o márcala como confirmada en Authentication › Users, y vuelve a "
                               "conectar."),
                false));
        if (e.estado == 429 || e.codigo == QLatin1String("over_request_rate_limit") ||
            e.codigo == QLatin1String("over_email_send_rate_limit"))
            return std::make_exception_ptr(ErrorServidor(
                QStringLiteral("El servidor recibió demasiados intentos seguidos. Espera unos minutos y vuelve a "
                               "intentarlo."),
                false));
        if (e.estado >= 500)
            return std::make_exception_ptr(ErrorServidor(falloDelServidor(e.estado), false));
        if (e.estado == 401 && e.codigo.isEmpty() && e.mensaje() == QLatin1String("Invalid API key"))
            return std::make_exception_ptr(ErrorServidor(QString::fromUtf8(kClaveAjena), false));
        return std::make_exception_ptr(ErrorServidor(QStringLiteral("Sesión de sincronización no válida: ") + e.mensaje() +
                                                         QStringLiteral(". Vuelve a iniciar sesión en Configuración."),
                                                     false));
    } catch (const ErrorBase& e) {
        return std::make_exception_ptr(ErrorServidor(e.mensaje(), false));
    } catch (const std::exception& e) {
        return std::make_exception_ptr(ErrorServidor(QString::fromUtf8(e.what()), false));
    } catch (...) {
        return std::make_exception_ptr(ErrorServidor(QStringLiteral("Error desconocido"), false));
    }
}

QCoro::Task<void> DestinoSupabase::_clienteListo() {
    auto p = _preparacion;
    if (!p) {
        p = std::make_shared<Preparacion>();
        _preparacion = p;
        _correrPreparacion(this, _vivo, p);  // may finish before returning
    }
    if (!p->lista)
        co_await qCoro(p.get(), &Preparacion::terminada);
    if (p->falla)
        std::rethrow_exception(p->falla);
}

QCoro::Task<void> DestinoSupabase::_correrPreparacion(DestinoSupabase* yo, std::shared_ptr<bool> vivo,
                                                      std::shared_ptr<Preparacion> p) {
    try {
        co_await yo->_prepararCliente();
    } catch (...) {
        p->falla = traducir(std::current_exception());
    }
    p->lista = true;
    // The next call prepares again, and so checks the session's expiry again.
    if (*vivo && yo->_preparacion == p)
        yo->_preparacion.reset();
    emit p->terminada();
}

QCoro::Task<void> DestinoSupabase::_prepararCliente() {
    auto vivo = _vivo;
    auto secretos = _secretos;
    const quint64 generacion = _generacion;
    const auto u = url(), k = claveAnon();
    if (!u || !k)
        throw ErrorServidor(QStringLiteral("Sincronización no configurada."), false);
    const auto correo = correoSesion();
    if (!correo)
        throw ErrorServidor(QString::fromUtf8(kFaltaSesion), false);
    if (!_cliente)
        _cliente = std::make_shared<supabase::Cliente>(*u, *k);
    const QString clave = claveSecreto(*u, *correo);
    if (!_sesion) {
        const auto texto = co_await secretos->leer(clave);
        if (!*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        if (generacion != _generacion)
            co_return;  // a connect or disconnect came meanwhile and decided
        std::optional<supabase::Sesion> s;
        if (texto)
            s = supabase::Sesion::desdeJson(texto->toUtf8());
        if (!s)
            throw ErrorServidor(QString::fromUtf8(kFaltaSesion), false);
        _sesion = *s;
    }
    if (!_sesion->vencida(HoraChile::ahoraMs()))
        co_return;
    auto cliente = _cliente;
    const supabase::Sesion nueva = co_await cliente->refrescar(_sesion->refreshToken, limiteAuthMs);
    if (!*vivo)
        throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
    if (generacion != _generacion)
        co_return;
    // The server has already revoked the refresh token just used: the new session is kept before anything
    // else, in memory first, so that a failing credential store does not lose it.
    _sesion = nueva;
    co_await secretos->guardar(clave, nueva.aJson());
    if (!*vivo)
        throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
}

QCoro::Task<Json> DestinoSupabase::_rpc(QString funcion, QByteArray cuerpo) {
    auto vivo = _vivo;
    for (int intento = 0;; ++intento) {
        co_await _clienteListo();
        if (!*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        if (!_cliente || !_sesion)
            throw ErrorServidor(QString::fromUtf8(kFaltaSesion), false);
        auto cliente = _cliente;
        const QString token = _sesion->accessToken;
        bool reintentar = false;
        try {
            co_return co_await cliente->rpc(funcion, cuerpo, token, limiteRpcMs);
        } catch (const supabase::ErrorDatos& e) {
            // A token the server no longer takes (our clock may be behind): refresh once and try again.
            if (e.estado == 401 && e.codigo.startsWith(QLatin1String("PGRST30")) && intento == 0)
                reintentar = true;
            else
                std::rethrow_exception(traducir(std::current_exception()));
        } catch (...) {
            std::rethrow_exception(traducir(std::current_exception()));
        }
        if (!reintentar || !*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        if (_sesion && _sesion->accessToken == token)
            _sesion->expiraEn = 0;
    }
}

QCoro::Task<void> DestinoSupabase::enviar(QString payload) {
    QString opId;
    const Json sobre = Json::parse(payload.toStdString(), nullptr, false);
    if (sobre.is_object() && sobre.contains("op_id") && sobre["op_id"].is_string())
        opId = desdeUtf8(sobre["op_id"].get<std::string>());
    // The envelope goes out exactly as it was stored.
    QByteArray cuerpo = QByteArrayLiteral("{\"op\":") + payload.toUtf8() + '}';
    const Json recibo = co_await _rpc(QStringLiteral("pos_sync"), std::move(cuerpo));
    // Delivered only when the server names the operation back: a proxy's or a portal's "200" with anything else
    // may never have reached it. Sent again later, the operation is applied once all the same.
    if (!supabase::esRecibo(recibo, opId))
        throw ErrorRed();
}

namespace {
// Ends a session on the auth server, which serves the sign-out only with a valid access token: an expired one is
// renewed first (so the refresh token does not stay usable). Failures are logged: the till forgets the session
// anyway.
QCoro::Task<void> cerrarSesionRemota(std::shared_ptr<supabase::Cliente> cliente, supabase::Sesion sesion, int limiteMs) {
    bool renovada = false;
    try {
        for (int intento = 0;; ++intento) {
            if (!renovada && (intento > 0 || sesion.vencida(HoraChile::ahoraMs()))) {
                sesion = co_await cliente->refrescar(sesion.refreshToken, limiteMs);
                renovada = true;
            }
            try {
                co_await cliente->cerrarSesion(sesion.accessToken, limiteMs);
                co_return;
            } catch (const supabase::ErrorAuth& e) {
                // Our clock may be behind the server's: the token it refuses is renewed once.
                if (renovada || intento > 0 || (e.estado != 401 && e.codigo != QLatin1String("bad_jwt")))
                    throw;
            }
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "No se pudo cerrar la sesión en el servidor:" << e.what();
    }
}
}  // namespace

QCoro::Task<QString> DestinoSupabase::conectar(QString url, QString clave, QString correo, QString contrasena) {
    auto vivo = _vivo;
    auto secretos = _secretos;
    const int limiteAuth = limiteAuthMs, limiteRpc = limiteRpcMs;  // read before this may be gone
    url = url.trimmed();
    clave = clave.trimmed();
    correo = correo.trimmed();
    // Only a web address: the network layer would also read local files or other schemes.
    const QUrl direccion(url, QUrl::StrictMode);
    if (!direccion.isValid() || direccion.host().isEmpty() ||
        (direccion.scheme() != QLatin1String("https") && direccion.scheme() != QLatin1String("http")))
        throw ErrorServidor(QStringLiteral("La URL del proyecto no es válida. Cópiala desde Supabase, por ejemplo "
                                           "https://abcdefgh.supabase.co."),
                            false);
    // The project is its origin: a pasted API address ("…/rest/v1") would otherwise sit in front of every path.
    url = direccion
              .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                        QUrl::StripTrailingSlash)
              .toString(QUrl::FullyEncoded);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    // The account connected until now, signed out on the server once the new one is in.
    const auto urlAntes = this->url(), claveAntes = claveAnon(), correoAntes = correoSesion();
    auto clienteAntes = _cliente;
    auto sesionAntes = _sesion;

    auto cliente = std::make_shared<supabase::Cliente>(url, clave);
    supabase::Sesion sesion;
    try {
        sesion = co_await cliente->iniciarSesion(correo, contrasena, limiteAuth);
    } catch (...) {
        std::rethrow_exception(traducir(std::current_exception(), true));
    }

    // From here on a failure signs the new session out again and forgets it, so that no session is left
    // beside another project's settings.
    const QString claveNueva = claveSecreto(url, correo);
    std::optional<QString> claveAnterior;
    bool secretoGuardado = false;
    std::exception_ptr falla;
    QString rol;
    try {
        const Json r = co_await cliente->rpc(QStringLiteral("mi_rol"), QByteArrayLiteral("{}"), sesion.accessToken,
                                             limiteRpc);
        if (!*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        if (r.is_null())
            throw ErrorServidor(
                QStringLiteral("El usuario no tiene un rol asignado (cajero o admin) en la tabla perfiles."), false);
        rol = r.is_string() ? desdeUtf8(r.get<std::string>()) : BaseLocal::aTexto(r);
        if (urlAntes && correoAntes && claveSecreto(*urlAntes, *correoAntes) != claveNueva)
            claveAnterior = claveSecreto(*urlAntes, *correoAntes);
        if (!sesionAntes && urlAntes && correoAntes) {
            // Read before the new session may take its place in the store (the same account again).
            try {
                if (auto t = co_await secretos->leer(claveSecreto(*urlAntes, *correoAntes)))
                    sesionAntes = supabase::Sesion::desdeJson(t->toUtf8());
            } catch (const std::exception& e) {
                qWarning().noquote() << "No se pudo leer la sesión anterior:" << e.what();
            }
            if (!*vivo)
                throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        }
        co_await secretos->guardar(claveNueva, sesion.aJson());
        secretoGuardado = true;
        if (!*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        _base.transaccion([&] {
            ajustes::supabaseUrl.guardar(_base, url);
            ajustes::supabaseAnonKey.guardar(_base, clave);
            ajustes::supabaseCorreo.guardar(_base, correo);
            ajustes::supabaseRol.guardar(_base, rol);
            ajustes::supabaseSesion.guardar(_base, std::nullopt);  // never a token in the file
        });
    } catch (...) {
        falla = traducir(std::current_exception());
    }
    if (falla) {
        try {
            co_await cliente->cerrarSesion(sesion.accessToken, limiteAuth);
        } catch (...) {
        }
        if (secretoGuardado) {
            try {
                co_await secretos->borrar(claveNueva);
            } catch (const std::exception& e) {
                qWarning().noquote() << "No se pudo borrar la sesión nueva:" << e.what();
            }
        }
        std::rethrow_exception(falla);
    }
    if (!*vivo)
        co_return rol;
    _cliente = cliente;
    _sesion = sesion;
    ++_generacion;
    if (sesionAntes && sesionAntes->refreshToken != sesion.refreshToken) {
        if (!clienteAntes && urlAntes && claveAntes)
            clienteAntes = std::make_shared<supabase::Cliente>(*urlAntes, *claveAntes);
        if (clienteAntes)
            co_await cerrarSesionRemota(clienteAntes, *sesionAntes, limiteAuth);
    }
    if (claveAnterior) {
        // The previous account's session is of no use any more.
        try {
            co_await secretos->borrar(*claveAnterior);
        } catch (const std::exception& e) {
            qWarning().noquote() << "No se pudo borrar la sesión anterior:" << e.what();
        }
    }
    co_return rol;
}

QCoro::Task<void> DestinoSupabase::desconectar() {
    auto vivo = _vivo;
    auto secretos = _secretos;
    const int limiteAuth = limiteAuthMs;  // read before this may be gone
    const auto u = url(), k = claveAnon(), c = correoSesion();
    ++_generacion;
    auto cliente = _cliente;
    auto sesion = _sesion;
    _cliente.reset();
    _sesion.reset();
    const std::optional<QString> clave = (u && c) ? std::optional<QString>(claveSecreto(*u, *c)) : std::nullopt;
    if (!sesion && clave) {
        try {
            if (auto t = co_await secretos->leer(*clave))
                sesion = supabase::Sesion::desdeJson(t->toUtf8());
        } catch (...) {
        }
    }
    if (sesion && (cliente || (u && k))) {
        if (!cliente)
            cliente = std::make_shared<supabase::Cliente>(*u, *k);
        co_await cerrarSesionRemota(cliente, *sesion, limiteAuth);
    }
    if (clave) {
        try {
            co_await secretos->borrar(*clave);
        } catch (const std::exception& e) {
            qWarning().noquote() << "No se pudo borrar la sesión guardada:" << e.what();
        }
    }
    if (!*vivo)
        co_return;
    for (const ajustes::Texto& a : {ajustes::supabaseSesion, ajustes::supabaseCorreo, ajustes::supabaseRol})
        a.guardar(_base, std::nullopt);
}

QCoro::Task<std::vector<Json>> DestinoSupabase::_todas(QString tabla, QString columnas, QString orden) {
    auto vivo = _vivo;
    std::vector<Json> filas;
    for (;;) {
        if (!*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        if (!_cliente || !_sesion)
            throw ErrorServidor(QString::fromUtf8(kFaltaSesion), false);
        auto cliente = _cliente;
        auto pagina = co_await cliente->leer(tabla, columnas, orden + QStringLiteral(".desc.nullslast"),
                                             static_cast<qint64>(filas.size()), kPagina, _sesion->accessToken,
                                             limitePaginaMs);
        if (pagina.empty())
            break;
        for (auto& f : pagina)
            filas.push_back(std::move(f));
    }
    co_return filas;
}

QCoro::Task<CatalogoNube> DestinoSupabase::leerCatalogo() {
    auto vivo = _vivo;
    CatalogoNube r;
    try {
        co_await _clienteListo();
        auto productos = co_await _todas(QStringLiteral("productos"), QStringLiteral("*"), QStringLiteral("id"));
        std::vector<Json> costos;
        try {
            costos = co_await _todas(QStringLiteral("productos_costos"), QStringLiteral("producto_id,costo"),
                                     QStringLiteral("producto_id"));
        } catch (const supabase::ErrorDatos& e) {
            // A project made before costs were kept apart has no such table.
            if (e.codigo != QLatin1String("PGRST205") && e.codigo != QLatin1String("42P01"))
                throw;
        }
        auto clientes = co_await _todas(QStringLiteral("clientes"), QStringLiteral("*"), QStringLiteral("id"));
        if (!*vivo)
            throw ErrorEstado(QString::fromUtf8(kDestinoCerrado));
        if (!_cliente || !_sesion)
            throw ErrorServidor(QString::fromUtf8(kFaltaSesion), false);
        auto cliente = _cliente;
        const auto folio = co_await cliente->leer(QStringLiteral("ventas"), QStringLiteral("folio"),
                                                  QStringLiteral("folio.desc.nullslast"), 0, 1, _sesion->accessToken,
                                                  limitePaginaMs);
        r = supabase::armarCatalogo(std::move(productos), costos, std::move(clientes), folio);
    } catch (...) {
        std::rethrow_exception(traducir(std::current_exception()));
    }
    co_return r;
}

#include "sync_supabase.moc"

#pragma once
// The shop's Supabase project as the sync destination, over a small client of our own on
// QNetworkAccessManager: password sign-in, token refresh, sign-out, RPC calls and paged table reads.
#include "db/base_local.h"
#include "sync/motor.h"
#include "sync_supabase_respuestas.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// ----------------------------------------------------------------------------------------------------------
// Where the session secret lives: the operating system's credential store. Tests use the in-memory one.
class AlmacenSecretos {
public:
    virtual ~AlmacenSecretos() = default;
    virtual QCoro::Task<std::optional<QString>> leer(QString clave) = 0;
    virtual QCoro::Task<void> guardar(QString clave, QString valor) = 0;
    virtual QCoro::Task<void> borrar(QString clave) = 0;  // a missing entry is not an error
};

// QtKeychain: Windows Credential Manager, the Secret Service on Linux. Never falls back to a plain file.
class AlmacenKeychain : public AlmacenSecretos {
public:
    explicit AlmacenKeychain(QString servicio = QStringLiteral("Tarvo POS")) : _servicio(std::move(servicio)) {}
    QCoro::Task<std::optional<QString>> leer(QString clave) override;
    QCoro::Task<void> guardar(QString clave, QString valor) override;
    QCoro::Task<void> borrar(QString clave) override;

private:
    QString _servicio;
};

class AlmacenMemoria : public AlmacenSecretos {
public:
    QHash<QString, QString> datos;
    bool sinAlmacen = false;  // behaves like a computer without a credential store
    QCoro::Task<std::optional<QString>> leer(QString clave) override;
    QCoro::Task<void> guardar(QString clave, QString valor) override;
    QCoro::Task<void> borrar(QString clave) override;
};

namespace secretos {
// The message when the computer has no credential store.
QString sinAlmacen();
// The Spanish sentence for a failure of the store (a QKeychain::Error and the library's own text, which is never
// shown: it is in English and names the store's internals); hayAlmacen: a store answers on this computer.
QString mensajeFalla(int codigo, const QString& texto, bool hayAlmacen);
}  // namespace secretos

// ----------------------------------------------------------------------------------------------------------
namespace supabase {
// One project: its URL and public key. Every call copies what it needs before its first wait, so a client
// may be dropped while a request is on the wire.
class Cliente {
public:
    Cliente(QString url, QString claveAnon) : _url(std::move(url)), _clave(std::move(claveAnon)) {}
    const QString& url() const { return _url; }

    QCoro::Task<Sesion> iniciarSesion(QString correo, QString contrasena, int limiteMs) const;
    // The server revokes the refresh token used; the answer carries the one to use next time.
    QCoro::Task<Sesion> refrescar(QString refreshToken, int limiteMs) const;
    QCoro::Task<void> cerrarSesion(QString accessToken, int limiteMs) const;  // scope local
    QCoro::Task<Json> rpc(QString funcion, QByteArray cuerpo, QString accessToken, int limiteMs) const;
    QCoro::Task<std::vector<Json>> leer(QString tabla, QString columnas, QString orden, qint64 desde,
                                        qint64 limite, QString accessToken, int limiteMs) const;

private:
    QString _url;
    QString _clave;
};
}  // namespace supabase

// ----------------------------------------------------------------------------------------------------------
class PreparacionSupabase;

class DestinoSupabase : public DestinoSync {
public:
    static constexpr int kLimiteRpcMs = 20000;
    static constexpr int kLimiteAuthMs = 20000;
    static constexpr int kLimitePaginaMs = 30000;
    static constexpr int kPagina = 1000;
    // The waits for an answer (operations, sign-in, refresh and sign-out, catalogue pages). Tests shorten the
    // first to provoke time-outs without waiting 20 s, and lengthen them all where a slow answer of a busy machine
    // must not count as a fault.
    int limiteRpcMs = kLimiteRpcMs;
    int limiteAuthMs = kLimiteAuthMs;
    int limitePaginaMs = kLimitePaginaMs;

    DestinoSupabase(BaseLocal& base, std::shared_ptr<AlmacenSecretos> secretos);
    ~DestinoSupabase() override;
    DestinoSupabase(const DestinoSupabase&) = delete;
    DestinoSupabase& operator=(const DestinoSupabase&) = delete;

    // URL, key and the signed-in account's e-mail are stored. A lost session is then a failure of the pass.
    bool configurado() override;
    QCoro::Task<void> enviar(QString payload) override;

    // Signs in, checks the role and stores the connection; returns the role.
    QCoro::Task<QString> conectar(QString url, QString clave, QString correo, QString contrasena);
    QCoro::Task<void> desconectar();
    QCoro::Task<CatalogoNube> leerCatalogo();

    std::optional<QString> url();
    std::optional<QString> claveAnon();
    std::optional<QString> correoSesion();
    std::optional<QString> rolRemoto();

    // Any failure as ErrorRed or ErrorServidor with its Spanish message. inicioSesion: the failure came
    // from a password sign-in, where invalid credentials mean a wrong e-mail or password.
    static std::exception_ptr traducir(std::exception_ptr falla, bool inicioSesion = false);
    // The credential-store entry of an account of a project.
    static QString claveSecreto(const QString& url, const QString& correo);

private:
    using Preparacion = PreparacionSupabase;
    QCoro::Task<void> _clienteListo();
    QCoro::Task<void> _prepararCliente();
    static QCoro::Task<void> _correrPreparacion(DestinoSupabase* yo, std::shared_ptr<bool> vivo,
                                                std::shared_ptr<Preparacion> p);
    QCoro::Task<Json> _rpc(QString funcion, QByteArray cuerpo);
    QCoro::Task<std::vector<Json>> _todas(QString tabla, QString columnas, QString orden);

    BaseLocal& _base;
    std::shared_ptr<AlmacenSecretos> _secretos;
    std::shared_ptr<supabase::Cliente> _cliente;
    std::optional<supabase::Sesion> _sesion;
    std::shared_ptr<Preparacion> _preparacion;
    quint64 _generacion = 0;  // moves on with every connect and disconnect
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
};

#pragma once
// The cloud peer of the sync tests: a throw-away PostgreSQL cluster with nube/esquema.sql and the HTTP
// stand-in that speaks Supabase's wire format (app/tests/nube/servidor_nube.py).
#include "db/base_local.h"
#include "esperar.h"
#include "sync_supabase.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class NubePrueba {
public:
    static inline const QString kClaveAnon = QStringLiteral("clave-anon-de-prueba");

    // Starts the cluster with nube/esquema.sql (or the given schema file). Null when PostgreSQL cannot run on
    // this computer (why says it); a schema that does not load is a failure and throws.
    static std::unique_ptr<NubePrueba> iniciar(QString* porque, const QString& esquema = QString());
    ~NubePrueba();

    // Starts the HTTP stand-in (on the given port, or any free one) and waits until it listens.
    void iniciarHttp(int puerto = 0, const QStringList& opciones = {});
    void matarHttp();
    // Lines "PEDIDO <method> <path> <status>" printed so far (with the option --registro).
    QStringList pedidos();
    // Every output line of the stand-in so far that starts with the prefix (e.g. "FALLA "). With `almenos`, waits
    // (up to the tests' one ceiling) for that many: a line printed just before the answer can still be in the pipe.
    QStringList lineas(const QString& prefijo, int almenos = 0);

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_puerto); }
    int puerto() const { return _puerto; }
    QString crearUsuario(const QString& correo, const QString& clave, const QString& rol, bool confirmado = true);
    // One statement as the owner; the rows as JSON arrays.
    Json sql(const QString& sentencia);
    qint64 numero(const QString& sentencia);  // first column of the first row

private:
    NubePrueba() = default;
    QStringList correr(const QStringList& args);
    QString _socket;
    std::unique_ptr<QProcess> _cluster;
    std::unique_ptr<QProcess> _http;
    QByteArray _salidaHttp;
    int _puerto = 0;
};

// A destination that waits for every answer (operations, sign-in, pages) as long as the tests wait for
// anything: on a busy machine the stand-in may answer slowly, and a slow answer is not the fault under test.
inline DestinoSupabase& sinApuro(DestinoSupabase& d) {
    d.limiteRpcMs = d.limiteAuthMs = d.limitePaginaMs = pruebas::limiteEsperaMs;
    return d;
}

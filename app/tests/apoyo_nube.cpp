#include "apoyo_nube.h"
#include "esperar.h"
#include "rutas.h"

#include <QElapsedTimer>
#include <stdexcept>

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
// Creating and starting the cluster is the heaviest step (initdb alone took over two minutes at load 75 on eight
// cores): the stand-in gives initdb and the start 15 minutes each, as a hang guard only; this covers both.
constexpr int kLimiteClusterMs = 2 * 16 * 60 * 1000;
QString guion() { return pruebas::fuentes() + QStringLiteral("/app/tests/nube/servidor_nube.py"); }

// Reads the process's output until a line starts with one of the prefixes; returns that line.
QString esperarLinea(QProcess& p, const QStringList& prefijos, int limiteMs, QByteArray* resto = nullptr) {
    QElapsedTimer t;
    t.start();
    QByteArray visto;
    while (t.elapsed() < limiteMs) {
        if (p.canReadLine()) {
            const QString linea = QString::fromUtf8(p.readLine()).trimmed();
            visto += linea.toUtf8() + '\n';
            for (const auto& pre : prefijos)
                if (linea.startsWith(pre)) {
                    if (resto)
                        *resto = visto;
                    return linea;
                }
            continue;
        }
        if (p.state() == QProcess::NotRunning && !p.canReadLine()) {
            p.waitForReadyRead(100);
            if (!p.canReadLine())
                break;
            continue;
        }
        p.waitForReadyRead(200);
    }
    throw std::runtime_error(("el servidor de prueba no respondió: " + visto + p.readAllStandardError()).toStdString());
}
}  // namespace

std::unique_ptr<NubePrueba> NubePrueba::iniciar(QString* porque, const QString& esquema) {
    std::unique_ptr<NubePrueba> n(new NubePrueba);
    n->_cluster = std::make_unique<QProcess>();
    n->_cluster->setProcessChannelMode(QProcess::SeparateChannels);
    n->_cluster->start(kPython, {guion(), QStringLiteral("cluster"), QStringLiteral("--auth"),
                                 pruebas::fuentes() + QStringLiteral("/app/tests/nube/auth_prueba.sql"),
                                 QStringLiteral("--esquema"),
                                 esquema.isEmpty() ? pruebas::fuentes() + QStringLiteral("/nube/esquema.sql")
                                                    : esquema});
    if (!n->_cluster->waitForStarted(pruebas::limiteEsperaMs)) {
        *porque = QStringLiteral("no se pudo ejecutar ") + kPython;
        return nullptr;
    }
    const QString linea = esperarLinea(*n->_cluster, {QStringLiteral("LISTO "), QStringLiteral("NO_DISPONIBLE"),
                                                      QStringLiteral("ERROR")},
                                       kLimiteClusterMs);
    if (linea.startsWith(QLatin1String("NO_DISPONIBLE"))) {
        *porque = linea;
        return nullptr;
    }
    if (linea.startsWith(QLatin1String("ERROR")))
        throw std::runtime_error(linea.toStdString());
    n->_socket = linea.mid(6);
    return n;
}

NubePrueba::~NubePrueba() {
    matarHttp();
    if (_cluster) {
        _cluster->closeWriteChannel();  // the guardian removes the cluster when its input closes
        if (!_cluster->waitForFinished(pruebas::limiteEsperaMs))
            _cluster->kill();
    }
}

void NubePrueba::iniciarHttp(int puerto, const QStringList& opciones) {
    matarHttp();
    _http = std::make_unique<QProcess>();
    _salidaHttp.clear();
    QStringList args{guion(), QStringLiteral("http"), QStringLiteral("--socket"), _socket, QStringLiteral("--clave-anon"),
                     kClaveAnon, QStringLiteral("--puerto"), QString::number(puerto), QStringLiteral("--registro")};
    _http->start(kPython, args + opciones);
    if (!_http->waitForStarted(pruebas::limiteEsperaMs))
        throw std::runtime_error("no partió el servidor http de prueba");
    const QString linea = esperarLinea(*_http, {QStringLiteral("PUERTO ")}, pruebas::limiteEsperaMs);
    _puerto = linea.mid(7).toInt();
}

void NubePrueba::matarHttp() {
    if (!_http)
        return;
    _http->kill();
    _http->waitForFinished(pruebas::limiteEsperaMs);
    _salidaHttp += _http->readAllStandardOutput();
    _http.reset();
}

QStringList NubePrueba::pedidos() {
    QStringList r;
    for (const auto& l : lineas(QStringLiteral("PEDIDO ")))
        r << l.mid(7).trimmed();
    return r;
}

QStringList NubePrueba::lineas(const QString& prefijo, int almenos) {
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        if (_http)
            _salidaHttp += _http->readAllStandardOutput();
        QStringList r;
        for (const auto& l : QString::fromUtf8(_salidaHttp).split(QLatin1Char('\n')))
            if (l.startsWith(prefijo))
                r << l;
        if (r.size() >= almenos || !_http || reloj.elapsed() > pruebas::limiteEsperaMs)
            return r;
        _http->waitForReadyRead(100);
    }
}

QStringList NubePrueba::correr(const QStringList& args) {
    QProcess p;
    p.start(kPython, QStringList{guion()} + args);
    if (!p.waitForFinished(pruebas::limiteEsperaMs) || p.exitCode() != 0)
        throw std::runtime_error(("falló " + args.join(' ') + ": " + p.readAllStandardError()).toStdString());
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString NubePrueba::crearUsuario(const QString& correo, const QString& clave, const QString& rol, bool confirmado) {
    QStringList args{QStringLiteral("usuario"), QStringLiteral("--socket"), _socket, QStringLiteral("--correo"), correo,
                     QStringLiteral("--clave"), clave};
    if (!rol.isEmpty())
        args << QStringLiteral("--rol") << rol;
    if (!confirmado)
        args << QStringLiteral("--sin-confirmar");
    return correr(args).value(0).trimmed();
}

Json NubePrueba::sql(const QString& sentencia) {
    const QStringList l = correr({QStringLiteral("sql"), QStringLiteral("--socket"), _socket, sentencia});
    return Json::parse(l.join(QString()).toStdString());
}

qint64 NubePrueba::numero(const QString& sentencia) {
    const Json j = sql(sentencia);
    const Json& v = j.at(0).at(0);
    return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<qint64>();
}

#include "guardia.h"

#include "instancia.h"
#include "plataforma_linux.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace anfitrion {
namespace {

constexpr char kPeticion[] = "activar\n";
constexpr char kSi[] = "si\n";
constexpr char kNo[] = "no\n";
constexpr int kEsperaRespuestaMs = 1000;

// Asks the copy listening on `ruta` to bring its window forward. True only on its explicit yes.
bool pedirActivacion(const QByteArray& ruta) {
    sockaddr_un dir{};
    if (ruta.size() >= static_cast<int>(sizeof(dir.sun_path)))
        return false;
    dir.sun_family = AF_UNIX;
    std::memcpy(dir.sun_path, ruta.constData(), ruta.size());
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    bool si = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&dir), sizeof(dir)) == 0
        && ::send(s, kPeticion, sizeof(kPeticion) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kPeticion) - 1)) {
        QByteArray respuesta;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaRespuestaMs);
        while (!respuesta.contains('\n') && respuesta.size() < 16) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                limite - std::chrono::steady_clock::now()).count();
            pollfd p{s, POLLIN, 0};
            if (resta <= 0 || ::poll(&p, 1, static_cast<int>(resta)) <= 0)
                break;
            char buf[16];
            const ssize_t n = ::recv(s, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            respuesta.append(buf, n);
        }
        si = respuesta == kSi;
    }
    ::close(s);
    return si;
}

QString carpetaPorDefecto() {
    // Per user and 0700; Qt falls back to a private folder under /tmp when XDG_RUNTIME_DIR is not set.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace

GuardiaInstancia::GuardiaInstancia(QString carpeta)
    : _carpeta(carpeta.isEmpty() ? carpetaPorDefecto() : std::move(carpeta)) {
    _propia = LowercaseImagePath();
    // The session-wide "Local\" prefix is what the runtime folder already gives; the rest names the files.
    const std::string nombre = MutexName(std::u16string_view(reinterpret_cast<const char16_t*>(_propia.utf16()),
                                                             static_cast<size_t>(_propia.size())));
    _nombre = QString::fromStdString(nombre.substr(nombre.find('\\') + 1));
}

GuardiaInstancia::~GuardiaInstancia() {
    if (_servidor)
        _servidor->close();
    if (_fd >= 0)
        ::close(_fd);
}

bool GuardiaInstancia::ActivateRunningInstance() {
    if (_carpeta.isEmpty())
        return false;
    const QByteArray candado = QFile::encodeName(_carpeta + QLatin1Char('/') + _nombre + QStringLiteral(".lock"));
    _fd = ::open(candado.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0)
        return false;  // no lock to be had: start, as when the name could not be created
    if (::flock(_fd, LOCK_EX | LOCK_NB) == 0)
        return false;  // the first copy: the lock stays held until the process ends
    const int error = errno;
    ::close(_fd);
    _fd = -1;
    if (error != EWOULDBLOCK)
        return false;
    const QByteArray socket = QFile::encodeName(_carpeta + QLatin1Char('/') + _nombre + QStringLiteral(".sock"));
    for (int intento = 0; intento < kIntentosActivar; ++intento) {
        if (pedirActivacion(socket))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPausaActivarMs));
    }
    // The first copy may still be loading or already closing: starting beats doing nothing.
    return false;
}

void GuardiaInstancia::atender(QWidget* ventana) {
    _ventana = ventana;
    if (_fd < 0 || _servidor)
        return;
    const QString ruta = _carpeta + QLatin1Char('/') + _nombre + QStringLiteral(".sock");
    // We hold the lock, so a socket file left there belongs to a copy that died.
    QLocalServer::removeServer(ruta);
    _servidor = std::make_unique<QLocalServer>();
    _servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_servidor->listen(ruta)) {
        qWarning("No se pudo escuchar en %s: %s", qPrintable(ruta), qPrintable(_servidor->errorString()));
        _servidor.reset();
        return;
    }
    QObject::connect(_servidor.get(), &QLocalServer::newConnection, _servidor.get(), [this] {
        while (QLocalSocket* s = _servidor->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] { responder(s); });
            // A peer that never finishes its request is dropped.
            QTimer::singleShot(2000, s, [s] { s->abort(); });
        }
    });
}

void GuardiaInstancia::responder(QLocalSocket* s) {
    if (s->bytesAvailable() < static_cast<qint64>(sizeof(kPeticion) - 1))
        return;
    const QByteArray peticion = s->read(sizeof(kPeticion) - 1);
    bool activada = false;
    if (peticion == kPeticion) {
        // Only a copy of this same executable, run by this same user, may bring the window forward.
        ucred cred{};
        socklen_t largo = sizeof(cred);
        const bool mismo = ::getsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                                        &largo) == 0
            && cred.uid == ::getuid() && !_propia.isEmpty() && LowercaseImagePath(cred.pid) == _propia;
        if (mismo && _ventana && _ventana->isVisible()) {
            if (_ventana->isMinimized())
                _ventana->setWindowState(_ventana->windowState() & ~Qt::WindowMinimized);
            _ventana->raise();
            _ventana->activateWindow();
            activada = true;
        }
    }
    s->write(activada ? kSi : kNo);
    s->disconnectFromServer();
}

}  // namespace anfitrion

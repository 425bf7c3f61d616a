/*
 * Gets what the host must know about its process and desktop straight from the kernel, argv and
 * the environment. Executable paths come from the links under /proc, and arguments pass through a
 * checked conversion that keeps their positions. The display check turns Qt's list of platform
 * names into local socket paths and tries a real connection, so a stale variable or a leftover
 * socket file does not count as a display. Failure comes back as an empty string or false, and it
 * is the caller who decides whether to end.
 */
#include "plataforma_linux.h"

#include "instancia.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace anfitrion {
namespace {
// readlink neither ends the text with a zero nor reports that it was cut, so a result that fills
// the buffer is taken as cut and read again with twice the room. The sizes go 4096, 8192 and so on
// up to 65536; a link that fills even that gives "".
QString destinoEnlace(const QByteArray& enlace) {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = ::readlink(enlace.constData(), buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return QString::fromUtf8(buf.data(), n);
        if (buf.size() >= (1u << 16))
            return {};
        buf.resize(buf.size() * 2);
    }
}

// Connects to a local socket by path (abstract when the path begins with '@'); true when something listens.
bool escucha(const QByteArray& ruta) {
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    // The longest path accepted is one byte less than sun_path, which leaves the zero from the
    // initialiser as its terminator.
    if (ruta.isEmpty() || static_cast<size_t>(ruta.size()) >= sizeof(dir.sun_path))
        return false;
    std::memcpy(dir.sun_path, ruta.constData(), static_cast<size_t>(ruta.size()));
    // An abstract name is compared over its exact length, so no final zero may be counted; a file
    // path counts its terminator. "@/tmp/.X11-unix/X0" has 18 bytes and passes 18 after the
    // offset, while the same path without '@' has 17 and passes 17 + 1.
    socklen_t largo = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + ruta.size());
    if (ruta.startsWith('@'))
        dir.sun_path[0] = '\0';
    else
        largo += 1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&dir), largo) == 0;
    ::close(fd);
    return ok;
}

bool hayX(const QByteArray& display) {
    if (display.isEmpty())
        return false;
    // ":N", ":N.S" or "unix:N" is a local server: its socket must answer. A remote one ("host:N") is left to Qt.
    static const QRegularExpression local(QStringLiteral("^(?:unix)?:([0-9]+)(?:\\.[0-9]+)?$"));
    const auto m = local.match(QString::fromLocal8Bit(display));
    if (!m.hasMatch())
        return true;
    // The screen number is dropped: ":1.0" captures "1" and gives "/tmp/.X11-unix/X1". A server
    // may listen on the abstract name, the file or both, so either one is enough.
    const QByteArray ruta = "/tmp/.X11-unix/X" + m.captured(1).toLatin1();
    return escucha('@' + ruta) || escucha(ruta);
}

bool hayWayland() {
    QByteArray nombre = qgetenv("WAYLAND_DISPLAY");
    // These are the Wayland client's own rules: "wayland-0" by default, an absolute path as it
    // stands, and any other name inside XDG_RUNTIME_DIR.
    if (nombre.isEmpty())
        nombre = "wayland-0";
    if (nombre.startsWith('/'))
        return escucha(nombre);
    const QByteArray carpeta = qgetenv("XDG_RUNTIME_DIR");
    return !carpeta.isEmpty() && escucha(carpeta + '/' + nombre);
}
}  // namespace

bool hayPantalla(int argc, const char* const* argv) {
    QByteArray nombres;
    // The last option on the line wins, as each match overwrites the one before. An option at the
    // very end has no value and is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            nombres = argv[i + 1];
    if (nombres.isEmpty())
        nombres = qgetenv("QT_QPA_PLATFORM");
    if (nombres.isEmpty())
        nombres = qgetenv("XDG_SESSION_TYPE") == "wayland" ? QByteArray("wayland;xcb") : QByteArray("xcb");
    // Qt tries the names in order; the first that can start wins.
    for (QByteArray n : nombres.split(';')) {
        n = n.trimmed();
        const int dosPuntos = n.indexOf(':');
        if (dosPuntos >= 0)
            n.truncate(dosPuntos);  // platform options ("xcb:foo=1")
        if (n == "xcb") {
            if (hayX(qgetenv("DISPLAY")))
                return true;
        } else if (n.startsWith("wayland")) {
            // The prefix also takes in variants such as "wayland-egl".
            if (hayWayland())
                return true;
        } else if (!n.isEmpty()) {
            return true;  // offscreen, a framebuffer, VNC...: nothing to check beforehand
        }
    }
    return false;
}

QString LowercaseImagePath(pid_t pid) {
    return destinoEnlace("/proc/" + QByteArray::number(pid) + "/exe").toLower();
}

QString LowercaseImagePath() { return LowercaseImagePath(::getpid()); }

QString carpetaPrograma() {
    const QString exe = destinoEnlace("/proc/self/exe");
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

std::vector<std::string> CommandLineArgumentsUtf8(int argc, const char* const* argv) {
    std::vector<std::string> r;
    for (int i = 1; i < argc; ++i) {
        // An argument that fails the conversion still adds an entry, so the ones after it keep
        // their positions.
        const auto u16 = argv[i] ? Utf8AUtf16(argv[i]) : std::nullopt;
        r.push_back(u16 ? WideToUtf8(u16->c_str()) : std::string());
    }
    return r;
}

}  // namespace anfitrion

#include "plataforma_linux.h"

#include "instancia.h"

#include <QFileInfo>
#include <unistd.h>

namespace anfitrion {
namespace {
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
}  // namespace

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
        const auto u16 = argv[i] ? Utf8AUtf16(argv[i]) : std::nullopt;
        r.push_back(u16 ? WideToUtf8(u16->c_str()) : std::string());
    }
    return r;
}

}  // namespace anfitrion

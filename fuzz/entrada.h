#pragma once
// The fuzzer's bytes as the program would receive them.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace entrada {
inline QByteArray bytes(const uint8_t* d, size_t n) {
    return QByteArray(reinterpret_cast<const char*>(d), static_cast<qsizetype>(n));
}
// Typed text arrives as UTF-8 (invalid sequences become replacement characters, as QString does).
inline QString texto(const uint8_t* d, size_t n) { return QString::fromUtf8(bytes(d, n)); }
}  // namespace entrada

#include "carrito.h"

#include <cstring>
#include <sodium.h>

namespace carrito {
QString nuevoId() {
    static const bool listo = sodium_init() >= 0;
    (void)listo;
    // Random bytes are drawn a few thousand at a time: one system call per id was a visible share of a large
    // import's time. Each thread keeps its own reserve, and a byte is handed out once.
    thread_local unsigned char reserva[4096];
    thread_local std::size_t usados = sizeof reserva;
    if (usados + 16 > sizeof reserva) {
        randombytes_buf(reserva, sizeof reserva);
        usados = 0;
    }
    unsigned char b[16];
    std::memcpy(b, reserva + usados, sizeof b);
    sodium_memzero(reserva + usados, sizeof b);
    usados += sizeof b;
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    QString s;
    s.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s += QLatin1Char('-');
        s += QLatin1Char(hex[b[i] >> 4]);
        s += QLatin1Char(hex[b[i] & 15]);
    }
    return s;
}
}  // namespace carrito

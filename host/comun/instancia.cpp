/*
 * Turns paths, arguments and window measures into the forms a host program needs. The instance
 * name runs from UTF-16 units through bytes to a hash, so equal paths give equal names. The two
 * text converters work in opposite directions and give up on the whole input at the first
 * malformed sequence, never returning a partial result. Nothing here keeps state between calls.
 */
#include "instancia.h"

namespace anfitrion {

std::uint64_t fnv1a64(const unsigned char* datos, std::size_t largo) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < largo; ++i) {
        h ^= datos[i];
        // Unsigned overflow wraps modulo 2^64, which the hash relies on. With no bytes the result
        // is the starting value.
        h *= 1099511628211ull;
    }
    return h;
}

std::string MutexName(std::u16string_view rutaMinusculas) {
    std::vector<unsigned char> bytes;
    bytes.reserve(rutaMinusculas.size() * 2);
    for (char16_t u : rutaMinusculas) {
        // Shifts fix the byte order whatever the machine's own: U+0041 gives 41 00.
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>((u >> 8) & 0xFF));
    }
    return "Local\\TarvoPOS_" + std::to_string(fnv1a64(bytes.data(), bytes.size()));
}

namespace {
// Expects a valid code point, since nothing is checked here; U+00E9 becomes C3 A9.
void agregarUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
bool esAlta(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool esBaja(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

std::string WideToUtf8(const char16_t* texto) {
    if (!texto)
        return {};
    constexpr std::size_t kMaximo = 32767;
    std::size_t largo = 0;
    // The limit is tested first, so a text without a terminator is never read past that many
    // units.
    while (largo < kMaximo && texto[largo] != 0)
        ++largo;
    std::string r;
    // Three bytes per unit always suffice: a surrogate pair takes four for its two units.
    r.reserve(largo * 3);
    for (std::size_t i = 0; i < largo; ++i) {
        const char16_t u = texto[i];
        if (esAlta(u)) {
            if (i + 1 >= largo || !esBaja(texto[i + 1]))
                return {};
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            agregarUtf8(r, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(texto[i + 1]) - 0xDC00));
            // Without this skip the low half would be met alone and refuse the text.
            ++i;
        } else if (esBaja(u)) {
            return {};
        } else {
            agregarUtf8(r, u);
        }
    }
    return r;
}

std::optional<std::u16string> Utf8AUtf16(std::string_view texto) {
    std::u16string r;
    r.reserve(texto.size());
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
    while (i < texto.size()) {
        const unsigned char b = byte(i);
        char32_t c;
        std::size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            n = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            n = 4;
        } else {
            return std::nullopt;
        }
        if (i + n > texto.size())
            return std::nullopt;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char t = byte(i + k);
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (t & 0x3F);
        }
        // Two-byte forms need no check, because C2 already starts at 0x80. E0 80 80 decodes to 0
        // and is refused.
        const bool corta = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
        if (corta || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return std::nullopt;
        if (c >= 0x10000) {
            r.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            r.push_back(static_cast<char16_t>(c));
        }
        i += n;
    }
    return r;
}

Rectangulo RectanguloEscalado(int x, int y, int ancho, int alto, unsigned dpi) {
    // The floating divisor keeps fractions: 120 dpi gives 1.25, and 1366 becomes 1707.
    const double escala = dpi / 96.0;
    const auto escalar = [escala](int v) { return static_cast<int>(v * escala); };
    return {escalar(x), escalar(y), escalar(ancho), escalar(alto)};
}

EngineProject ProyectoEn(const std::filesystem::path& carpetaPrograma) {
    EngineProject p;
    // Paths are only composed, not checked for existence; the arguments stay empty for the caller
    // to fill.
    p.carpetaDatos = carpetaPrograma / "data";
    p.bibliotecaApp = p.carpetaDatos / "app.so";
    p.puntoEntrada = "tarvo_app_iniciar";
    return p;
}

}  // namespace anfitrion

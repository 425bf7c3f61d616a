#pragma once
// Pure pieces of the host program shared by its Linux and Win32 forms: the single-instance name, the argument
// conversion, the DPI-scaled window rectangle and the engine project. Standard C++ only, so that the Win32 form
// compiles them with the cross compiler too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace anfitrion {

// 64-bit FNV-1a with the published offset basis and prime.
std::uint64_t fnv1a64(const unsigned char* datos, std::size_t largo);

// "Local\TarvoPOS_" + the unsigned decimal FNV-1a hash of the path's UTF-16LE bytes (two bytes per code unit,
// low byte first, no terminator). The caller lower-cases the path with the system's case mapping first.
std::string MutexName(std::u16string_view rutaMinusculas);

// UTF-16 to UTF-8. None gives "". At most the first 32767 units are converted; input with an unpaired surrogate
// (also one left unpaired by that cut) is refused and gives "".
std::string WideToUtf8(const char16_t* texto);

// Strict UTF-8 to UTF-16 (no overlong forms, no encoded surrogates, nothing above U+10FFFF); none when invalid.
std::optional<std::u16string> Utf8AUtf16(std::string_view texto);

struct Rectangulo {
    int x = 0;
    int y = 0;
    int ancho = 0;
    int alto = 0;
    bool operator==(const Rectangulo&) const = default;
};

// A window's origin and size in logical pixels turned into device pixels for a monitor of `dpi` (96 = 100 %),
// each value truncated to a whole pixel.
Rectangulo RectanguloEscalado(int x, int y, int ancho, int alto, unsigned dpi);

// What the engine needs to start the app library, found beside the program, never in the working directory.
struct EngineProject {
    std::filesystem::path carpetaDatos;   // <program folder>/data
    std::filesystem::path bibliotecaApp;  // <program folder>/data/app.so
    std::string puntoEntrada;             // the app's entry symbol
    std::vector<std::string> argumentos;  // UTF-8, without the program's path
};

EngineProject ProyectoEn(const std::filesystem::path& carpetaPrograma);

// The program window's title, origin and size in logical pixels.
inline constexpr const char* kTituloVentana = "Tarvo POS";
inline constexpr int kOrigenX = 10;
inline constexpr int kOrigenY = 10;
inline constexpr int kAncho = 1366;
inline constexpr int kAlto = 800;

// The single-instance guard's patience: tries and the pause between them.
inline constexpr int kIntentosActivar = 20;
inline constexpr int kPausaActivarMs = 250;

}  // namespace anfitrion

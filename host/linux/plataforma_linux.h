#pragma once
// The Linux side of the host's platform layer: process image paths and the command line.
#include <QString>
#include <string>
#include <sys/types.h>
#include <vector>

namespace anfitrion {

// The full path of a process's executable, lower-cased; "" when it cannot be read.
QString LowercaseImagePath(pid_t pid);
QString LowercaseImagePath();  // this process

// The folder that holds this program's executable ("" when unknown); never the working directory.
QString carpetaPrograma();

// Whether the window system Qt is about to use can be reached: the platform named by "-platform" or
// QT_QPA_PLATFORM (else the desktop session's), with an X server answering on DISPLAY or a Wayland socket.
// Qt itself aborts with a message when it cannot open one; the program ends quietly instead.
bool hayPantalla(int argc, const char* const* argv);

// The arguments after the program's path as UTF-8; an argument that is not valid UTF-8 becomes "" in its place.
std::vector<std::string> CommandLineArgumentsUtf8(int argc, const char* const* argv);

}  // namespace anfitrion

#pragma once
// Where the tests find the checkout's files (scripts, schemas) and where they leave their own (figures,
// screenshots). Only pruebas/rutas.cpp knows the two folders: a path compiled into every test source would make
// each of them differ between two clones, and none would be a compiler cache hit in the other.
#include <QString>

namespace pruebas {
// The root of the checkout the tests were built from.
QString fuentes();
// The build folder of the tests.
QString binarios();
// A file of the build folder, given by its path within it.
QString enBinarios(const char* relativa);
}  // namespace pruebas

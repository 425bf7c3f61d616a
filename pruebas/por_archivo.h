#pragma once
// The tests of an area are one executable; ctest runs it once per test file with "--archivo=<file>.cpp", so
// each file stays its own entry (run in parallel, reported by name). Call after InitGoogleTest: it takes the
// option out and narrows the run to the tests written in that file. An empty result, or a test of that file
// whose full name another file of the area also uses (the filter could not tell them apart), is an error,
// never a run of everything.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace pruebas {
// False when "--archivo" named a file without tests or one sharing a test's name (the caller then fails).
inline bool soloDelArchivo(int& argc, char** argv) {
    const char* prefijo = "--archivo=";
    std::string archivo;
    int j = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefijo, std::strlen(prefijo)) == 0)
            archivo = argv[i] + std::strlen(prefijo);
        else
            argv[j++] = argv[i];
    }
    argc = j;
    argv[argc] = nullptr;
    if (archivo.empty())
        return true;
    const auto terminaEn = [&](const char* ruta) {
        const std::string r = ruta ? ruta : "";
        return r.size() >= archivo.size() && r.compare(r.size() - archivo.size(), archivo.size(), archivo) == 0 &&
               (r.size() == archivo.size() || r[r.size() - archivo.size() - 1] == '/');
    };
    std::string filtro;
    std::set<std::string> propias, ajenas;
    auto* unidad = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unidad->total_test_suite_count(); ++s) {
        const auto* suite = unidad->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const auto* info = suite->GetTestInfo(t);
            const std::string nombre = std::string(info->test_suite_name()) + '.' + info->name();
            if (!terminaEn(info->file())) {
                ajenas.insert(nombre);
                continue;
            }
            propias.insert(nombre);
            if (!filtro.empty())
                filtro += ':';
            filtro += nombre;
        }
    }
    if (filtro.empty()) {
        std::fprintf(stderr, "Ninguna prueba escrita en %s\n", archivo.c_str());
        return false;
    }
    for (const auto& nombre : propias)
        if (ajenas.count(nombre)) {
            std::fprintf(stderr, "La prueba %s tiene el mismo nombre en otro archivo\n", nombre.c_str());
            return false;
        }
    GTEST_FLAG_SET(filter, filtro);
    return true;
}
}  // namespace pruebas

// Test entry for widget tests (run with QT_QPA_PLATFORM=offscreen). Uses the till's own application object,
// so a failure thrown by a handler is caught at the event loop's edge as in the real program.
#include "errores.h"
#include "por_archivo.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    errores::AplicacionTarvo app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!pruebas::soloDelArchivo(argc, argv))
        return 1;
    return RUN_ALL_TESTS();
}

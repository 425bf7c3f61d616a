// Test entry of the host's tests: a plain QApplication, as the host never links the app library (whose own
// application object the shared widget-test entry uses).
#include "por_archivo.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!pruebas::soloDelArchivo(argc, argv))
        return 1;
    return RUN_ALL_TESTS();
}

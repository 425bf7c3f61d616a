// Test entry for code that needs an event loop but no widgets.
#include "por_archivo.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!pruebas::soloDelArchivo(argc, argv))
        return 1;
    return RUN_ALL_TESTS();
}

// Test entry of the host's tests: a plain QApplication, as the host never links the app library (whose own
// application object the shared widget-test entry uses).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

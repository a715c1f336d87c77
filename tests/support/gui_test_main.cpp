#include <gtest/gtest.h>
#include <QApplication>

// The window tests need a QApplication. They run on the offscreen platform unless the test
// command names another (the xcb runs under Xvfb).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

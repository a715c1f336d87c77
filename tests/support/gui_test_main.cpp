#include <gtest/gtest.h>
#include <QApplication>

// The window tests need a QApplication. They run on the offscreen platform unless the test
// command names another (the xcb runs under Xvfb). The user's settings are those of the build
// directory, never the user's own.
int main(int argc, char** argv) {
    qputenv("XDG_CONFIG_HOME", TARN_TEST_CONFIG_HOME);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

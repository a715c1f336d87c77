#include <gtest/gtest.h>
#include <QCoreApplication>

#include "support/warm_start.h"

// Shared main: a QCoreApplication exists for the QtCore file and serial classes. The user's
// settings are those of the build directory, never the user's own.
int main(int argc, char** argv) {
    qputenv("XDG_CONFIG_HOME", TARN_TEST_CONFIG_HOME);
    QCoreApplication app(argc, argv);
    if (int status = 0; tarn::test::serveWarmStarts(argc, argv, status)) {
        return status;
    }
    // A served case has its client's environment.
    qputenv("XDG_CONFIG_HOME", TARN_TEST_CONFIG_HOME);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

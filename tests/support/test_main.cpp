#include <QCoreApplication>
#include <gtest/gtest.h>

// Shared main: a QCoreApplication exists for the QtCore file and serial classes.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

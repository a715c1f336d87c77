#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryFile>

#include "support/warm_start.h"

namespace {

// What the first window of a case loads: the style, the fonts and the glyphs of a painted text,
// the image plugins and the SVG icon engine (the window icon).
void loadWhatWindowsLoad() {
    QLabel label("Tarn 0123456789");
    QLineEdit edit("ABC abc");
    QLabel bold("<b>Tarn</b>");
    label.grab();
    edit.grab();
    bold.grab();
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='8' "
        "height='8'/></svg>";
    QImage::fromData(svg);  // probes every image plugin
    QTemporaryFile file(QDir::tempPath() + "/warm-XXXXXX.svg");
    if (file.open() && file.write(svg) == svg.size() && file.flush()) {
        QIcon(file.fileName()).pixmap(16);
    }
}

}  // namespace

// The window tests need a QApplication. They run on the offscreen platform unless the test
// command names another (the xcb runs under Xvfb). The user's settings are those of the build
// directory, never the user's own.
int main(int argc, char** argv) {
    qputenv("XDG_CONFIG_HOME", TARN_TEST_CONFIG_HOME);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Only an application object of its own display-less platform can be copied for each case.
    const bool copyable = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (int status = 0;
        tarn::test::serveWarmStarts(argc, argv, status, copyable, loadWhatWindowsLoad)) {
        return status;
    }
    // A served case has its client's environment.
    qputenv("XDG_CONFIG_HOME", TARN_TEST_CONFIG_HOME);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The About box and the three programs' --version name one version, the one CMake generated
// from project(VERSION); the package test (tests/desktop/package_test.sh) checks that the
// Debian package and its metainfo carry it too.

#include <gtest/gtest.h>
#include <QLabel>
#include <QProcess>

#include "app/about_dialog.h"
#include "ui_AboutBox.h"
#include "version/version.h"

namespace tarn::e2e {
namespace {

// What `program --version` prints, or why it printed nothing.
QString versionOf(const QString& program) {
    QProcess p;
    p.start(program, {"--version"});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit) {
        return program + " did not finish";
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ProgramVersions, TheAboutBoxAndEveryProgramsVersionAgree) {
    AboutDialog about(nullptr);
    const QString shown = about.form().programVersionLabel->text();
    ASSERT_TRUE(shown.startsWith("tarn-frame-editor ")) << shown.toStdString();
    const QString version = shown.mid(QString("tarn-frame-editor ").size());
    EXPECT_EQ(version, kVersion);
    const std::pair<const char*, const char*> programs[] = {
        {"tarn-frame-editor", TARN_EDITOR_PATH},
        {"tarn-frame", TARN_FRAME_PATH},
        {"tarn-sim", TARN_SIM_PATH},
    };
    for (const auto& [name, path] : programs) {
        EXPECT_EQ(versionOf(path).toStdString(), std::string(name) + " " + kVersion + "\n");
    }
}

}  // namespace
}  // namespace tarn::e2e

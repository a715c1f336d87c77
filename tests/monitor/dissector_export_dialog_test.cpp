// File > Export Wireshark dissector...: the save dialog (Qt's own, a Lua file beside the
// frame file), the dissector written whole, and what the user is told.

#include "monitor/dissector_export_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include "monitor/wireshark_dissector.h"
#include "support/file_faults.h"
#include "support/frame_specs.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"

namespace tarn::test {
namespace {

// Exercises the export of a Wireshark dissector, from the settings of the save dialog to the
// written Lua file and the message that follows. The fixture holds one frame with a header and one
// without, because the second earns its own line in the success message. exportDissector does not
// return until its dialog is closed, so the tests that call it first register a handler that
// accepts or rejects the dialog while it is open. A RecordingUi collects the messages for
// comparison.
class DissectorExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        putFrame(doc, 3, {"POLL", 1, "[STX][P]", {{SegmentKind::ArrayConvert, "SD1", 2}}, "[ETX]"});
        putFrame(doc, 9, {"BARE", 1, "", {{SegmentKind::ConstAscii, "Q"}}, "[ETX]"});
    }
    // No frame file is ever created here; only the folder and name are used, so a directory
    // listing shows just what the export wrote.
    QString framePath() const { return dir.filePath("plant.frm"); }

    QTemporaryDir dir;
    FrameDocument doc;
    RecordingUi ui;
};

TEST_F(DissectorExportTest, TheDialogOffersALuaFileBesideTheFrameFile) {
    QFileDialog dialog;
    configureDissectorDialog(dialog, framePath());
    EXPECT_EQ(dialog.windowTitle(), "Export Wireshark Dissector");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix(), "lua");
    EXPECT_EQ(dialog.selectedNameFilter(), "Lua scripts (*.lua)");
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(DissectorExportTest, WritesTheDissectorAndSaysHowToLoadIt) {
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(d, nullptr);
        // The suggested name is taken as it stands.
        EXPECT_EQ(d->findChild<QLineEdit*>("fileNameEdit")->text(), "tarn_frames.lua");
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    ASSERT_TRUE(exportDissector(nullptr, doc, framePath(), ui));
    const QString written = dir.filePath("tarn_frames.lua");
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script is given the bare file name, not the path, and the file must match it byte for
    // byte.
    EXPECT_EQ(file.readAll().toStdString(), dissectorScript(doc, "plant.frm"));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string shown = QDir::toNativeSeparators(written).toStdString();
    EXPECT_EQ(
        ui.messages[0],
        (RecordedMessage{"The Wireshark dissector is written to " + shown +
                             ".\nOpen a pcap capture with it: wireshark -X lua_script:" + shown +
                             " capture.pcap\nFrame 9 BARE has no header: it cannot "
                             "be found in a capture.",
                         "Export Wireshark Dissector", Icon::Information, Buttons::Ok}));
}

TEST_F(DissectorExportTest, CancelWritesNothingAndAFailureSaysWhy) {
    whenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(exportDissector(nullptr, doc, framePath(), ui));
    // Cancelling returns false like a failure does, but it is the user's own choice and brings no
    // message.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // A disk that takes only four bytes: nothing is left behind.
    whenModalOpens([](QWidget* modal) {
        QMetaObject::invokeMethod(qobject_cast<QFileDialog*>(modal), "accept");
    });
    {
        // The limit lives only inside these braces, so the checks after them run without it.
        FileSizeLimit limit(4);
        EXPECT_FALSE(exportDissector(nullptr, doc, framePath(), ui));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Export Wireshark Dissector");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    // rfind with position 0 tests for a prefix, which leaves the reason on the following line
    // open.
    EXPECT_EQ(ui.messages[0].text.rfind("Can't save the dissector.\n", 0), 0u)
        << ui.messages[0].text;
}

}  // namespace
}  // namespace tarn::test

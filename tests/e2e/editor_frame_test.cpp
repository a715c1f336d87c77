// A frame defined in the editor as a user does it, from the keyboard and the mouse: Enter on
// frame 5, the segment editor and BCC Setting, OK, Save. tarn-frame then reads the saved file:
// export shows exactly those values and compile gives the download image they imply.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/editor_assembly.h"
#include "app/file_dialogs.h"
#include "e2e/sim_process.h"
#include "editing/bcc_dialog.h"
#include "editing/segment_editor_dialog.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "ui_BCCSET.h"
#include "ui_RoDodozi.h"
#include "ui_SgEditor.h"

namespace tarn::e2e {
namespace {

// Save As gives `path`.
class SaveAsDialogs : public FileDialogs {
  public:
    explicit SaveAsDialogs(QString path) : path_(std::move(path)) {}
    QString openPath(const QString&) override { return {}; }
    QString saveAsPath(const QString&) override { return path_; }

  private:
    QString path_;
};

// The frame as the user types it.
void typeTheFrame(QWidget* modal) {
    auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
    ASSERT_NE(editor, nullptr);
    ::Ui::SgEditor& f = editor->form();
    QTest::keyClicks(f.frameNameEdit, "READ");
    QTest::keyClicks(f.headerEdit, "[ENQ][0][1]");
    // Segment 1: CONST, hexadecimal (the first button, checked from the start).
    QTest::keyClick(f.segment1TypeList, Qt::Key_Down);
    QTest::keyClicks(f.segment1TextEdit, "5253");
    // Segment 2: ARRAY; the text becomes "SD" and the user goes on typing.
    QTest::keyClick(f.segment2TypeList, Qt::Key_Down);
    QTest::keyClick(f.segment2TypeList, Qt::Key_Down);
    f.segment2TextEdit->end(false);
    QTest::keyClicks(f.segment2TextEdit, "1");
    QTest::keyClicks(f.segment2SizeEdit, "10");
    QTest::keyClicks(f.tailEdit, "[EOT][BCC]");
    EXPECT_EQ(f.layoutView->toPlainText(),
              "H 05[ENQ] {30 31 | SG1 52 53 | SG2 <SD1 \u00D710 Convert: 20 bytes> | T 04[EOT]} <BCC "
              "Default, ASCII: 2 bytes>");

    test::whenModalOpens([](QWidget* bccModal) {
        auto* bcc = qobject_cast<BccDialog*>(bccModal);
        ASSERT_NE(bcc, nullptr);
        ::Ui::BCCSET& b = bcc->form();
        // On the button's circle: a radio button takes clicks on its circle and its text.
        QTest::mouseClick(b.ruleSum2Radio, Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, b.ruleSum2Radio->height() / 2));
        EXPECT_EQ(b.rangeEdit->text(), "H[1]~T[0]");
        b.maskEdit->selectAll();
        QTest::keyClicks(b.maskEdit, "^7F");
        QTest::keyClick(b.maskEdit, Qt::Key_Return);
    });
    QTest::mouseClick(f.bccSettingButton, Qt::LeftButton);
    EXPECT_EQ(f.layoutView->toPlainText(),
              "H 05[ENQ] {30 31 | SG1 52 53 | SG2 <SD1 \u00D710 Convert: 20 bytes> | T 04[EOT]} <BCC "
              "SUM 2, ASCII: 2 bytes, ^7f>");
    QTest::mouseClick(f.okButton, Qt::LeftButton);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Appends a text field: the text, then zero bytes up to `width`.
void text(QByteArray& out, const char* s, int width) {
    QByteArray field(s);
    field.append(QByteArray(width - field.size(), '\0'));
    out.append(field);
}

void word(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

TEST(EditorFrame, TypedInTheEditorSavedAndReadByTheTool) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("typed.frm");
    ProgramState state;
    state.filesDir = dir.path();
    test::RecordingUi ui;
    SaveAsDialogs files(file);
    // The port is never opened: the frame is typed and saved offline.
    QSerialLinkPort port;
    SteadyClock clock;
    EditorAssembly editor({state, ui, files, port, clock});
    MainWindow& window = editor.window();
    window.initialise();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a window manager (Xvfb) nothing activates a new window by itself.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QListWidget* list = window.form().frameList;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int k = 0; k < 5; ++k) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    ASSERT_EQ(window.selectedFrame(), 5);
    test::whenModalOpens(typeTheFrame);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(list->item(5)->text(), "5 READ");
    EXPECT_EQ(window.form().bccLabel->text(), "BCC: SUM 2");

    window.command(cmd::kSave);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    ASSERT_TRUE(QFile::exists(file));

    const ToolResult exported = runTool({"export", file}, dir.path());
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, R"({
  "version": 1,
  "channel": 232,
  "comPort": "COM1",
  "station": 0,
  "lineType": "Null Modem",
  "baud": 9600,
  "dataBits": 8,
  "parity": "None",
  "stopBits": 1,
  "initCommand": "ATZ",
  "monitorEntry": "4x32",
  "frames": [
    {
      "record": 5,
      "name": "READ",
      "direction": "Send",
      "header": "[ENQ][0][1]",
      "tail": "[EOT][BCC]",
      "segments": [
        {
          "slot": 1,
          "hex": "5253"
        },
        {
          "slot": 2,
          "array": "SD1",
          "dataType": "Convert",
          "size": 10
        }
      ],
      "bcc": {
        "rule": "SUM 2",
        "dataType": "ASCII",
        "range": "H[1]~T[0]",
        "mask": "^7f"
      },
      "response": ""
    }
  ]
}
)");

    const QString imagePath = dir.filePath("typed.dwn");
    const ToolResult compiled = runTool({"compile", file, "-o", imagePath}, dir.path());
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    // One frame of two slots: 4 + 72 + 2 * 38 bytes.
    QByteArray image;
    word(image, 150);  // the image's length after this word
    word(image, 1);    // frames
    word(image, 1);    // Send
    word(image, 0);    // the last frame: no next one
    text(image, "READ", 16);
    image.append("\x05\x30\x31\xFD\xFD\xFD\xFD\xFD", 8);
    word(image, 2);  // segments
    word(image, 1);  // arrays
    word(image, 0);  // slot index 0
    word(image, 5);  // ConstHex
    text(image, "RS", 32);
    word(image, 2);
    word(image, 1);  // slot index 1
    word(image, 2);  // ArrayConvert
    text(image, "SD1", 32);
    word(image, 10);
    image.append("\x04\xFE\xFD\xFD\xFD\xFD\xFD\xFD", 8);
    image.append("\x03\x03\x7F\x01H[\x01]~T[\x00]\x00\x00\x00", 16);  // SUM 2, XOR 7F, ASCII
    text(image, "", 16);
    EXPECT_EQ(fileBytes(imagePath).toHex(' '), image.toHex(' '));
    window.hide();
}

}  // namespace
}  // namespace tarn::e2e

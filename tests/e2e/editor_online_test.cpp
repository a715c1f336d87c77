// The editor's online windows against tarn-sim over a pseudo-terminal and the real serial
// adapter: a document written, started, read back into a new document and verified; a frame
// changed behind the editor's back is named by Verify.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>
#include <functional>

#include "app/command_ids.h"
#include "app/editor_assembly.h"
#include "app/file_dialogs.h"
#include "app/main_window.h"
#include "document/frame_file.h"
#include "e2e/document_maker.h"
#include "e2e/sim_test.h"
#include "link/read_write_dialog.h"
#include "link/run_stop_dialog.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "ui_COMMOCHANGE.h"
#include "ui_COMMREAD.h"
#include "ui_RoDodozi.h"

namespace tarn::e2e {
namespace {

// Open gives the path a test set; Save As is never wanted here.
class OpenOneFile : public FileDialogs {
  public:
    // Hands the path out once and leaves `next` empty, so a test has to set `next` again before
    // another Open; otherwise that Open gets an empty path.
    QString openPath(const QString&) override { return std::exchange(next, QString()); }
    QString saveAsPath(const QString&) override { return {}; }
    QString next;
};

// Records every message, and runs `onMessage` as each one appears.
class WatchingUi : public test::RecordingUi {
  public:
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        if (onMessage) {
            onMessage();
        }
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }
    std::function<void()> onMessage;
};

class EditorOnline : public SimTest {
  protected:
    void SetUp() override { startEditor(); }
    // The simulator with `simArgs`, and the editor connected to it through its COM1.
    void startEditor(QStringList simArgs = {}) {
        startSim(std::move(simArgs));
        state.filesDir = dir.path();
        port = std::make_unique<QSerialLinkPort>(
            std::array<std::string, 4>{sim->device().toStdString(), "", "", ""});
        editor = std::make_unique<EditorAssembly>(EditorParts{state, ui, files, *port, clock});
        window = &editor->window();
        window->initialise();
    }
    void TearDown() override {
        if (editor->link().connected()) {
            window->command(cmd::kDisconnect);
        }
        SimTest::TearDown();
    }

    // A frame file of the filled document, with frame 2's first segment text `text`.
    QString frameFile(const QString& name, const char* text) {
        // A separate set of documents, so that making a file leaves the one open in the editor
        // alone.
        Documents docs;
        resetDocument(docs);
        fillDocument(docs.working, 6, 4);
        docs.working.record(2).slot(0).setText(text);
        // Its own recorder keeps the messages of this save out of `ui`, where the tests search and
        // count what the editor said.
        test::RecordingUi quiet;
        const QString file = dir.filePath(name);
        EXPECT_TRUE(saveFrameFileAt(file, docs, 0, quiet));
        return file;
    }

    // Runs command `id`; `inside` works the window it opens, which is then closed.
    template <typename Dialog>
    void work(int id, std::function<void(Dialog&)> inside) {
        // Stays false when no window opens or when it is not a `Dialog`, so the check at the end
        // catches a command that opens the wrong window as well as one that opens none.
        bool opened = false;
        test::whenModalOpens([&](QWidget* modal) {
            if (auto* d = qobject_cast<Dialog*>(modal)) {
                opened = true;
                inside(*d);
            }
            qobject_cast<QDialog*>(modal)->reject();
        });
        // The handler above is registered first because the window is opened, worked and closed
        // within this call.
        window->command(id);
        EXPECT_TRUE(opened);
    }
    // Read, Write or Verify of everything in `slot`.
    void transfer(int id, int slot) {
        work<ReadWriteDialog>(id, [slot](ReadWriteDialog& d) {
            // The list index serves as the slot number: index 9 here is the slot the command line
            // tool reaches with `--slot 9`.
            d.form().slotList->setCurrentIndex(slot);
            d.form().allRadio->click();
            d.form().okButton->click();
        });
    }
    // One line per message in the form "Caption: text", so a message "OK !!" with the caption
    // "Start" becomes "Start: OK !!".
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) {
            out.push_back(m.caption + ": " + m.text);
        }
        return out;
    }
    // Compares whole lines, not parts of them: the caption, the punctuation and any second line of
    // the message have to match.
    bool said(const std::string& text) const {
        for (const std::string& t : texts()) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }
    std::string all() const {
        std::string s;
        for (const std::string& t : texts()) {
            s += t + "\n";
        }
        return s;
    }

    ProgramState state;
    SteadyClock clock;
    std::unique_ptr<QSerialLinkPort> port;
    WatchingUi ui;
    OpenOneFile files;
    std::unique_ptr<EditorAssembly> editor;
    MainWindow* window = nullptr;
};

TEST_F(EditorOnline, WriteRunReadBackAndVerify) {
    files.next = frameFile("plant.frm", "C02-0");
    window->command(cmd::kOpen);
    window->command(cmd::kConnect);
    ASSERT_TRUE(editor->link().connected()) << all();

    transfer(cmd::kWrite, 4);
    EXPECT_TRUE(said("Transfer Basic Parameters: Completed.")) << all();
    EXPECT_TRUE(said("Transfer Frame Data: Completed.")) << all();

    work<RunStopDialog>(cmd::kRunStop, [](RunStopDialog& d) {
        d.form().slotList->setCurrentIndex(4);
        d.form().rs232Radio->click();
        d.form().runButton->click();
    });
    EXPECT_TRUE(said("Start: OK !!")) << all();

    window->command(cmd::kNew);
    ASSERT_EQ(state.docs.working.record(0).name(), "");  // a new, empty document
    ui.messages.clear();
    transfer(cmd::kRead, 4);
    EXPECT_TRUE(said("Receive Basic Parameters: Completed.")) << all();
    EXPECT_TRUE(said("Receive Frame Data: Completed.")) << all();
    EXPECT_EQ(state.docs.working.record(2).name(), "FRAME02");
    EXPECT_EQ(state.docs.working.station(), 7);

    ui.messages.clear();
    transfer(cmd::kVerify, 4);
    EXPECT_TRUE(said("Verify: The module holds what the file describes.")) << all();

    window->command(cmd::kDisconnect);
    sim::ModuleState module = stopSim();
    EXPECT_TRUE(module.slot[4].sides[0].running);
}

TEST_F(EditorOnline, VerifyNamesTheFrameChangedFromTheCommandLine) {
    files.next = frameFile("plant.frm", "C02-0");
    window->command(cmd::kOpen);
    window->command(cmd::kConnect);
    ASSERT_TRUE(editor->link().connected()) << all();
    transfer(cmd::kWrite, 9);
    ASSERT_TRUE(said("Transfer Frame Data: Completed.")) << all();
    // The line is the editor's while it is connected: the tool gets it in between.
    window->command(cmd::kDisconnect);

    const QString other = frameFile("other.frm", "X02-0");
    ToolResult w = runTool(
        {"write", other, "--slot", "9", "--what", "frames", "--device", sim->device(), "--yes"},
        dir.path());
    ASSERT_EQ(w.exitCode, 0) << w.err;

    window->command(cmd::kConnect);
    ASSERT_TRUE(editor->link().connected()) << all();
    ui.messages.clear();
    transfer(cmd::kVerify, 9);
    ASSERT_EQ(ui.messages.size(), 1u) << all();
    EXPECT_EQ(ui.messages[0].caption, "Verify");
    EXPECT_EQ(ui.messages[0].text,
              "The module differs from the file:\n"
              "Frame 2 \"FRAME02\": segment 1 differs (file constant (ASCII) \"C02-0\", module "
              "constant (ASCII) \"X02-0\")")
        << all();
}

// The module's line ends during a Write All (the simulator closes it and exits, as an
// unplugged adapter would): the one message says the device is gone, and when it appears the
// port is closed and the menu no longer connected: no CPU status, no Disconnect.
class EditorOnlineUnplugged : public EditorOnline {
  protected:
    void SetUp() override { startEditor({"--fault", "write.22#3:close"}); }
};

TEST_F(EditorOnlineUnplugged, ADeviceGoneDuringAWriteEndsTheConnectionWithOneMessage) {
    files.next = frameFile("plant.frm", "C02-0");
    window->command(cmd::kOpen);
    window->command(cmd::kConnect);
    ASSERT_TRUE(editor->link().connected()) << all();
    ASSERT_EQ(window->form().statusLabel->text(), "CPU : Single");
    ui.messages.clear();
    struct AtMessage {
        bool connected;
        bool disconnectOffered;
        bool connectOffered;
        QString status;
    };
    std::vector<AtMessage> seen;
    ui.onMessage = [&] {
        seen.push_back({editor->link().connected(),
                        window->commandAction(cmd::kDisconnect)->isEnabled(),
                        window->commandAction(cmd::kConnect)->isEnabled(),
                        window->form().statusLabel->text()});
    };
    transfer(cmd::kWrite, 3);
    ui.onMessage = nullptr;
    // The question, the basic parameters, then the one message of the frames.
    ASSERT_EQ(ui.messages.size(), 3u) << all();
    EXPECT_EQ(ui.messages[1].text, "Completed.");
    const test::RecordedMessage& gone = ui.messages[2];
    EXPECT_EQ(gone.caption, "No Response");
    EXPECT_EQ(gone.text.rfind(
                  "Time Out Error.\n" + sim->device().toStdString() + ": the device is gone (", 0),
              0u)
        << all();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].connected);
    EXPECT_FALSE(seen[2].connected);
    EXPECT_FALSE(seen[2].disconnectOffered);
    EXPECT_TRUE(seen[2].connectOffered);
    EXPECT_EQ(seen[2].status, "");
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(sim->waitForExit(5000), 0);
    // Nothing more is said afterwards.
    EXPECT_EQ(ui.messages.size(), 3u) << all();
}

}  // namespace
}  // namespace tarn::e2e

// The online windows as the editor opens them: captions, the choice each window remembers
// for the run, the main window following a read, Open Lib enabling Flash Write, and the
// working dialog in front of the window during a transfer, where only its Cancel takes input.

#include <QAction>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

#include "app/editor_ui.h"
#include "editing/control_names.h"
#include "editing/frame_layout.h"
#include "editing/segment_editor_dialog.h"
#include "editor_fixture.h"
#include "link/read_write.h"
#include "link/read_write_dialog.h"
#include "link/run_stop_dialog.h"
#include "link/working_dialog.h"
#include "maintenance/library_chooser.h"
#include "maintenance/library_write_dialog.h"
#include "maintenance/mode_dialog.h"
#include "maintenance/system_info_dialog.h"
#include "seams/forwarding_ui.h"
#include "support/frame_fixtures.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"
#include "ui_COMMOCHANGE.h"
#include "ui_COMMREAD.h"
#include "ui_DlgSetMode.h"
#include "ui_DlgSysInfo.h"
#include "ui_DlgWriteLib.h"
#include "ui_RoDodozi.h"
#include "ui_SgEditor.h"
#include "ui_WorkingState.h"

namespace tarn::test {
namespace {

class OnlineWindowsTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        start();
        window->show();
        port.answer(ack("y79"));
        window->command(cmd::kConnect);
        ASSERT_TRUE(link().connected());
        ui.messages.clear();
    }
    // Runs command `id`; `inside` works the window it opens, which is closed afterwards.
    template <typename Dialog>
    void openAndWork(int id, std::function<void(Dialog&)> inside) {
        bool opened = false;
        whenModalOpens([&](QWidget* modal) {
            auto* d = qobject_cast<Dialog*>(modal);
            if (d != nullptr) {
                opened = true;
                inside(*d);
            }
            qobject_cast<QDialog*>(modal)->reject();
        });
        window->command(id);
        EXPECT_TRUE(opened);
    }
};

TEST_F(OnlineWindowsTest, CaptionsNameTheFrameFile) {
    openAndWork<ReadWriteDialog>(cmd::kRead, [](ReadWriteDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Read (untitled.frm)");
        EXPECT_EQ(d.form().okButton->text(), "Read");
    });
    state.history.setPath("/home/user/x.frm");
    state.history.setTitle("x.frm");
    openAndWork<ReadWriteDialog>(cmd::kWrite, [](ReadWriteDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Write (/home/user/x.frm)");
        EXPECT_EQ(d.form().okButton->text(), "Write");
    });
    openAndWork<ReadWriteDialog>(cmd::kVerify, [](ReadWriteDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Verify (/home/user/x.frm)");
    });
}

// Read, Write, Verify and Run/Stop each remember their own side and option for the run; the
// slot is one for every online window: each opens on the slot the last one ran anything on,
// and the bottom line shows it beside the CPU.
TEST_F(OnlineWindowsTest, TheOnlineWindowsShareOneSlotAndEachRemembersItsSideAndOption) {
    EXPECT_EQ(form().statusLabel->text(), "CPU : Single");
    EXPECT_EQ(form().slotStatusLabel->text(), "SLOT 0");
    ui.answers = {Answer::Cancel, Answer::Cancel, Answer::Cancel};
    openAndWork<ReadWriteDialog>(cmd::kRead, [](ReadWriteDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 0);  // slot 0 at start
        d.form().slotList->setCurrentIndex(5);
        d.form().rs422Radio->click();
        d.form().framesRadio->click();
        d.form().okButton->click();  // the question is cancelled
    });
    EXPECT_EQ(form().slotStatusLabel->text(), "SLOT 5");
    openAndWork<ReadWriteDialog>(cmd::kWrite, [this](ReadWriteDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 5);
        EXPECT_TRUE(d.form().basicRadio->isChecked());
        d.form().slotList->setCurrentIndex(9);
        d.form().allRadio->click();
        d.form().okButton->click();
        // Shown while the window is still open.
        EXPECT_EQ(form().slotStatusLabel->text(), "SLOT 9");
    });
    openAndWork<RunStopDialog>(cmd::kRunStop, [](RunStopDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 9);
        d.form().slotList->setCurrentIndex(12);
        d.form().rs422Radio->click();
        d.form().runButton->click();
    });
    EXPECT_TRUE(port.bodies().size() == 1u);  // only the connect frame: every question cancelled
    // Choosing a slot without running anything on it changes nothing.
    openAndWork<ReadWriteDialog>(
        cmd::kVerify, [](ReadWriteDialog& d) { d.form().slotList->setCurrentIndex(30); });

    openAndWork<ReadWriteDialog>(cmd::kRead, [](ReadWriteDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 12);
        EXPECT_TRUE(d.form().rs422Radio->isChecked());
        EXPECT_TRUE(d.form().framesRadio->isChecked());
    });
    openAndWork<ReadWriteDialog>(cmd::kWrite, [](ReadWriteDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 12);
        EXPECT_TRUE(d.form().allRadio->isChecked());
        EXPECT_TRUE(d.form().rs232Radio->isChecked());  // the document's side
    });
    openAndWork<ReadWriteDialog>(
        cmd::kVerify, [](ReadWriteDialog& d) { EXPECT_EQ(d.form().slotList->currentIndex(), 12); });
    openAndWork<RunStopDialog>(cmd::kRunStop, [](RunStopDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 12);
        EXPECT_TRUE(d.form().rs422Radio->isChecked());
    });
    // System Information and Write Library open with it selected, not with none.
    openAndWork<ModeDialog>(cmd::kOnlineChangeMode, [](ModeDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 12);
    });
    openAndWork<SystemInfoDialog>(cmd::kFlashInfo, [](SystemInfoDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 12);
    });
    state.library.loaded = true;
    state.library.path = "/libs/x.lib";
    state.library.image.assign(100, 0);
    state.library.length = 100;
    ui.answers = {Answer::No};
    openAndWork<LibraryWriteDialog>(cmd::kFlashWrite, [](LibraryWriteDialog& d) {
        EXPECT_EQ(d.form().slotList->currentIndex(), 12);
        d.form().slotList->setCurrentIndex(3);
        d.form().writeButton->click();  // the question is answered No
    });
    EXPECT_EQ(form().slotStatusLabel->text(), "SLOT 3");
    openAndWork<ReadWriteDialog>(
        cmd::kRead, [](ReadWriteDialog& d) { EXPECT_EQ(d.form().slotList->currentIndex(), 3); });

    // Not connected: no CPU, no slot.
    port.answer(ack("y79"));
    window->command(cmd::kDisconnect);
    EXPECT_EQ(form().statusLabel->text(), "");
    EXPECT_EQ(form().slotStatusLabel->text(), "");
}

// After a read whose basic parameters arrived the pane shows them, with their side, even when
// the frame data then failed; the next copy of the pane into the working copy keeps them.
TEST_F(OnlineWindowsTest, PaneShowsBasicParametersThatArrivedBeforeAFailure) {
    std::vector<std::uint8_t> basic(30, 0);
    basic[0] = 7;     // station "07"
    basic[2] = 2;     // "RS 485"
    basic[4] = 0x18;  // 76800 baud, 8 data bits
    port.answer(dataResponseText(false, 0, basic));
    port.answer(nak("DCxx"));
    openAndWork<ReadWriteDialog>(cmd::kRead, [this](ReadWriteDialog& d) {
        d.form().rs422Radio->click();
        d.form().allRadio->click();
        d.form().okButton->click();
        // The main window shows it while the window is still open.
        EXPECT_TRUE(form().rs422Radio->isChecked());
        EXPECT_EQ(form().stationList->currentText(), "07");
    });
    EXPECT_EQ(ui.messages.back().text, "Invalid Slot Number!");
    EXPECT_EQ(form().typeList->currentText(), "RS 485");
    EXPECT_EQ(form().baudList->currentText(), "76800");
    window->readPane();
    EXPECT_TRUE(std::ranges::equal(state.docs.working.basicBlock(), basic));
    EXPECT_EQ(state.docs.working.channel(), 422);
}

// A read clears every record before the frames that arrive fill theirs, and the clear leaves
// the old frames' bytes behind; a record the read left undefined opens as a new one.
TEST_F(OnlineWindowsTest, ARecordAReadLeftUndefinedOpensAsANewOne) {
    RecordView three = state.docs.working.record(3);
    three.setName("OLD");
    std::ranges::copy(parseHeader("[STX]").bytes, three.header().begin());
    std::ranges::copy(parseTail("[ETX][CR][LF]").bytes, three.tail().begin());
    window->showDocument();
    const std::vector<std::uint8_t> image = smallImage();  // one frame, which goes to record 0
    auto served = std::make_shared<std::size_t>(0);
    port.responder = [image, served](const std::vector<std::uint8_t>&) {
        const std::size_t n = std::min<std::size_t>(60, image.size() - *served);
        std::span<const std::uint8_t> data(image.data() + *served, n);
        *served += n;
        return std::optional<Reply>(Reply{{2, dataResponseText(*served < image.size(), 0, data)}});
    };
    ui.answers = {Answer::Ok};
    openAndWork<ReadWriteDialog>(cmd::kRead, [](ReadWriteDialog& d) {
        d.form().framesRadio->click();
        d.form().okButton->click();
    });
    ASSERT_EQ(ui.messages.back().text, "Completed.");
    ASSERT_FALSE(three.isDefined());
    ASSERT_EQ(three.tail()[1], '\r');  // what the clear left behind

    form().frameList->setCurrentRow(3);
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: Send");
    EXPECT_EQ(form().headerLabel->text(), "Header:");
    EXPECT_EQ(form().tailLabel->text(), "Tailer:");
    form().frameList->setFocus();
    QString header, tail, txRx;
    whenModalOpens([&](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        ASSERT_NE(editor, nullptr);
        ::Ui::SgEditor& f = editor->form();
        header = f.headerEdit->text();
        tail = f.tailEdit->text();
        txRx = f.txRxList->currentText();
        QTest::keyClicks(f.frameNameEdit, "NEW");
        f.okButton->click();
        if (editor->isVisible()) {
            editor->reject();  // OK refused the frame
        }
    });
    QTest::keyClick(form().frameList, Qt::Key_Return);
    EXPECT_EQ(header, "");
    EXPECT_EQ(tail, "");
    EXPECT_EQ(txRx, "Send");
    EXPECT_EQ(three.name(), "NEW");
    EXPECT_EQ(three.txRx(), 1);
    EXPECT_EQ(layoutLine(recordLayout(three)).text, "(no bytes)");
}

// Frames with warnings are asked about before the Write's own question; Cancel sends nothing,
// and a Write of the basic parameters alone carries no frames to ask about.
TEST_F(OnlineWindowsTest, WriteAsksAboutFramesWithWarningsFirst) {
    RecordView r = state.docs.working.record(7);  // a receive frame with an empty header
    r.setName("ANY");
    r.setTxRx(2);
    window->showDocument();
    port.written.clear();
    ui.answers = {Answer::Cancel};
    openAndWork<ReadWriteDialog>(cmd::kWrite, [](ReadWriteDialog& d) {
        d.form().framesRadio->click();
        d.form().okButton->click();
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Frame Warnings");
    EXPECT_EQ(ui.messages[0].text,
              "The frames to be written have warnings:\n"
              "Frame 7: A receive frame with an empty header: the module cannot tell where it "
              "begins.\n"
              "Write them anyway?");
    EXPECT_TRUE(port.written.empty());

    ui.messages.clear();
    ui.answers = {Answer::Cancel};
    openAndWork<ReadWriteDialog>(cmd::kWrite, [](ReadWriteDialog& d) {
        d.form().basicRadio->click();
        d.form().okButton->click();
    });
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, "Write");
    EXPECT_TRUE(port.written.empty());
}

TEST_F(OnlineWindowsTest, OpenLibEnablesFlashWrite) {
    QTemporaryDir libs;
    std::vector<char> file(100, 0);
    std::memcpy(file.data(), "QX&R SYS TARN", 14);
    std::memcpy(file.data() + 22, "Sample", 6);
    QFile f(libs.filePath("s.lib"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file.data(), static_cast<qint64>(file.size()));
    f.close();
    EXPECT_FALSE(window->commandAction(cmd::kFlashWrite)->isEnabled());
    whenModalOpens([&](QWidget* modal) {
        auto* chooser = qobject_cast<LibraryChooser*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->setDirectory(libs.path());
        chooser->findChild<QLineEdit*>("fileNameEdit")->setText("s.lib");
        static_cast<QDialog*>(chooser)->accept();
    });
    window->command(cmd::kOpenLib);
    EXPECT_TRUE(state.library.loaded);
    EXPECT_TRUE(window->commandAction(cmd::kFlashWrite)->isEnabled());
}

// A click as the window system delivers it, queued until the exchange serves its messages.
void postClick(QWidget* widget) {
    const QPoint at = widget->rect().center();
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonPress, at, widget->mapToGlobal(at),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The editor's Ui; the user's clicks arrive just before the exchange serves its messages, as
// window-system input waits in the queue until then.
class ClickingUi : public ForwardingUi {
  public:
    using ForwardingUi::ForwardingUi;
    void serveMessages() override {
        ++served;
        if (beforeServe) {
            beforeServe(served);
        }
        ForwardingUi::serveMessages();
    }
    std::function<void(int)> beforeServe;
    int served = 0;
};

// The editor's own Ui: message boxes and the working dialog are real windows.
TEST(OnlineWindowsInTheEditor, WorkingDialogIsInFrontAndOnlyItsCancelTakesInput) {
    QTemporaryDir dir;
    ProgramState state;
    state.filesDir = dir.path();
    VirtualClock clock{1000};
    ScriptedPort port(clock);
    EditorUi editorUi;
    ClickingUi ui(editorUi);
    ScriptedFileDialogs files;
    EditorAssembly editor({state, ui, files, port, clock});
    MainWindow& window = editor.window();
    LinkController& link = editor.link();
    // The editor's own Ui behind the clicking one stands in front of the window too.
    editorUi.setOwner(&window);
    window.initialise();
    window.show();
    for (int r : {0, 1, 2}) {
        defineFrame(state.docs.working, r, {0, 1, 2, 3, 4, 5, 6, 7});
    }
    copyWorkingToSaved(state.docs);

    port.answer(ack("y79"));
    whenModalOpens([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->accept(); });
    window.command(cmd::kConnect);
    ASSERT_TRUE(link.connected());
    port.responder = [](const std::vector<std::uint8_t>&) {
        return std::optional<Reply>(Reply{{5, ack("z7A")}});
    };

    QPointer<ReadWriteDialog> commRead;
    std::vector<QString> rates;
    std::vector<int> bars;
    int waits = 0;
    bool inFront = true;
    port.onWait = [&] {
        WorkingDialog* working = editorUi.workingDialog();
        if (working == nullptr) {
            return;  // the stop frame: no working dialog
        }
        ++waits;
        inFront = inFront && working->isVisible() && working->parentWidget() == commRead.data();
        rates.push_back(working->form().rateValue->text());
        bars.push_back(working->form().rateBar->value());
    };
    bool commReadStayed = false;
    ui.beforeServe = [&](int served) {
        if (served == 3) {
            postClick(commRead->form().okButton);  // a second Write: refused
            postClick(commRead->form().cancelButton);
        } else if (served == 4) {
            commReadStayed = commRead && commRead->isVisible();
            postClick(editorUi.workingDialog()->form().cancelButton);
        }
    };
    std::vector<QString> boxes;
    std::vector<std::function<void(QWidget*)>> modals = {
        [&](QWidget* modal) {
            commRead = qobject_cast<ReadWriteDialog*>(modal);
            ASSERT_NE(commRead, nullptr);
            commRead->form().framesRadio->setChecked(true);
            QTimer::singleShot(0, commRead->form().okButton, &QPushButton::click);
        },
        [&](QWidget* modal) {  // "Write frame data in file[(untitled)] into link0 ?"
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            boxes.push_back(box->text());
            box->button(QMessageBox::Ok)->click();
            // After the cancelled transfer the window is still there; close it once the
            // transfer has ended (a timer of fixed length could fire before, on a busy machine).
            auto* closer = new QTimer(commRead);
            QObject::connect(closer, &QTimer::timeout, [&] {
                if (commRead && !link.busy() && editorUi.workingDialog() == nullptr) {
                    commRead->reject();
                }
            });
            closer->start(10);
        },
    };
    // The fixture's frames carry warnings (their bytes are a pattern): that question comes
    // between the window and the Write's own question, and is answered OK.
    if (!questionsBeforeWrite(state.docs.working, TransferChoice{0, kChannel232, kOptionFrames})
             .empty()) {
        modals.insert(modals.begin() + 1, [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Frame Warnings");
            box->button(QMessageBox::Ok)->click();
        });
    }
    whenModalsOpen(std::move(modals));
    window.command(cmd::kWrite);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Write frame data in file[(untitled)] into link0 ?\nThe RS-232C side of slot 0 is "
              "stopped first and stays stopped afterwards.");
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(commReadStayed);
    ASSERT_EQ(waits, 3);
    EXPECT_EQ(rates, (std::vector<QString>{"5", "10", "15"}));
    EXPECT_EQ(bars, (std::vector<int>{5, 10, 15}));
    // Stop, three frames, then the cancel frame instead of the fourth: nothing else started.
    const std::vector<std::string> bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 6u);
    EXPECT_EQ(bodies[1], "z10000");
    EXPECT_EQ(bodies[5].substr(0, 2), "z*");
    EXPECT_EQ(editorUi.workingDialog(), nullptr);
    window.hide();
}

}  // namespace
}  // namespace tarn::test

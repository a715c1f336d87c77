// The monitor's windows on the offscreen platform (and once more under Xvfb): the setup
// dialogs' start values, OK and Cancel; the monitor window's enabling rules, redrawing,
// frame list and Save capture…, with the capture loop played by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "document/frame_document.h"
#include "link/link_context.h"
#include "monitor/capture_times.h"
#include "monitor/cell_sprites.h"
#include "monitor/frame_decoder.h"
#include "monitor/monitor_setup_dialogs.h"
#include "monitor/monitor_text_area.h"
#include "monitor/monitor_window.h"
#include "support/capture_maker.h"
#include "support/frame_specs.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"
#include "ui_MONITOR2.h"
#include "ui_MONITORGATE.h"
#include "ui_MTR2PARA.h"

// Window texts in test messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarn::test {
namespace {

// Collects the item texts in list order, so a single comparison checks their number, wording and
// order together.
QStringList entries(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->itemText(i);
    }
    return out;
}

TEST(MonitorSetupTest, SlotAndChannelStartValuesOkAndCancel) {
    ReceiveMonitorSettings settings;
    {
        // Built but never run modally, so the start values can be read straight from the widgets.
        // The block destroys this dialog before the modal runs below.
        MonitorGateDialog d(nullptr, settings);
        EXPECT_EQ(d.objectName(), "MONITORGATE");
        EXPECT_EQ(d.windowTitle(), "Slot No/Channel Setting");
        EXPECT_EQ(d.form().slotLabel->text(), "Slot No :");
        ASSERT_EQ(d.form().slotList->count(), 56);
        EXPECT_EQ(d.form().slotList->itemText(0), "SLOT 0");
        EXPECT_EQ(d.form().slotList->itemText(55), "SLOT 55");
        EXPECT_EQ(d.form().slotList->currentIndex(), 0);
        EXPECT_EQ(d.form().channelGroup->title(), "Channel");
        EXPECT_EQ(d.form().rs232Radio->text(), "RS_232C");
        EXPECT_EQ(d.form().rs422Radio->text(), "RS_422");
        EXPECT_TRUE(d.form().rs232Radio->isChecked());
        QPushButton* ok = d.form().buttons->button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(d.form().buttons->button(QDialogButtonBox::Cancel)->text(), "Cancel");
        d.show();
        expectNothingClipped(d);
    }
    // The handler has to be registered before the dialog is run, because runMonitorGateDialog
    // returns only after the dialog has closed.
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<MonitorGateDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().slotList->setCurrentIndex(17);
        d->form().rs422Radio->click();
        d->form().buttons->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(runMonitorGateDialog(nullptr, settings), 1);
    // The slot is kept as its list index, which equals the number in "SLOT 17" because the list
    // begins at SLOT 0. The channel is kept as the number 422.
    EXPECT_EQ(settings, (ReceiveMonitorSettings{17, 422}));

    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<MonitorGateDialog*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->form().slotList->currentText(), "SLOT 17");
        EXPECT_TRUE(d->form().rs422Radio->isChecked());
        d->form().slotList->setCurrentIndex(3);
        d->form().rs232Radio->click();
        // Escape leaves the dialog like Cancel: slot 3 and RS_232C were already set in the
        // widgets, yet the result is 0 and the settings stay at {17, 422}.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(runMonitorGateDialog(nullptr, settings), 0);
    EXPECT_EQ(settings, (ReceiveMonitorSettings{17, 422}));
}

TEST(MonitorSetupTest, ParameterStartValuesAndTheChoiceKept) {
    SendMonitorSettings settings;
    {
        MonitorParameterDialog d(nullptr, settings);
        EXPECT_EQ(d.objectName(), "MTR2PARA");
        EXPECT_EQ(d.windowTitle(), "Parameter Setting");
        EXPECT_EQ(d.form().baudLabel->text(), "Baud Rate:");
        EXPECT_EQ(d.form().dataBitLabel->text(), "Data Bit:");
        EXPECT_EQ(d.form().parityLabel->text(), "Parity:");
        EXPECT_EQ(d.form().stopBitLabel->text(), "Stop Bit:");
        EXPECT_EQ(entries(d.form().baudList), QStringList({"9600", "19200", "38400"}));
        EXPECT_EQ(entries(d.form().dataBitList), QStringList({"7", "8"}));
        EXPECT_EQ(entries(d.form().parityList), QStringList({"None", "Even", "Odd"}));
        EXPECT_EQ(entries(d.form().stopBitList), QStringList({"1", "2"}));
        // The first Send Frame of a run: 38400, 8, None, 1.
        EXPECT_EQ(d.form().baudList->currentText(), "38400");
        EXPECT_EQ(d.form().dataBitList->currentText(), "8");
        EXPECT_EQ(d.form().parityList->currentText(), "None");
        EXPECT_EQ(d.form().stopBitList->currentText(), "1");
        d.show();
        expectNothingClipped(d);
    }
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<MonitorParameterDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().parityList->setCurrentIndex(1);
        d->form().stopBitList->setCurrentIndex(1);
        d->form().baudList->setCurrentIndex(0);
        d->form().dataBitList->setCurrentIndex(0);
        d->accept();
    });
    EXPECT_EQ(runMonitorParameterDialog(nullptr, settings), 1);
    // List indexes are kept here, not the values shown: 9600 baud and 7 data bits are entry 0 of
    // their lists, Even and 2 stop bits entry 1. Reordering a list would therefore change what
    // stored settings mean.
    EXPECT_EQ(settings, (SendMonitorSettings{0, 1, 1, 0}));
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<MonitorParameterDialog*>(modal);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->form().parityList->currentText(), "Even");
        EXPECT_EQ(d->form().stopBitList->currentText(), "2");
        d->form().parityList->setCurrentIndex(2);
        d->form().buttons->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(runMonitorParameterDialog(nullptr, settings), 0);
    EXPECT_EQ(settings, (SendMonitorSettings{0, 1, 1, 0}));
}

// A monitor window whose capture loop stores the test's bytes (or waits for Stop).
class MonitorWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RecordView r = doc.record(5);
        r.setName("PING");
        std::fill(r.header().begin(), r.header().end(), kListEnd);
        std::fill(r.tail().begin(), r.tail().end(), kListEnd);
        r.header()[0] = 0x02;
        r.slot(0).setKind(SegmentKind::ArrayNone);
        r.slot(0).setText("WORD");
        r.slot(0).setSize(3);
        r.tail()[0] = 0x03;
        make();
    }
    void make(CaptureBuffer buffer = CaptureBuffer()) {
        MonitorBehaviour b;
        b.kind = kind;
        b.capture = [this](LinkContext& ctx, MonitorSession& s) {
            captures++;
            if (waitForStop) {
                while (!s.stopFlag) {
                    ctx.serveMessages();
                    QTest::qWait(5);
                }
                return std::string();
            }
            s.live().begin();
            s.buffer().store({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                             1000);
            if (!later.empty()) {  // a second read 1 ms on: no silence between them
                s.buffer().store(
                    {reinterpret_cast<const std::uint8_t*>(later.data()), later.size()}, 2000);
            }
            s.live().showAllPending(s.displayMode());
            s.live().display().flush();
            return note;
        };
        b.cancel = [this](LinkContext&) { cancels++; };
        b.line = {9600, 10};
        window = std::make_unique<MonitorWindow>(
            nullptr, b, ui,
            [this](const std::function<bool(LinkContext&)>& ex) {
                VirtualClock clock;
                ScriptedPort port(clock);
                bool busy = false;
                LinkContext ctx(port, clock, realUi, busy);
                return ex(ctx);
            },
            doc, std::move(buffer));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ::Ui::MONITOR2& f() { return window->form(); }
    std::vector<bool> enabled() {
        return {f().startButton->isEnabled(),  f().stopButton->isEnabled(),
                f().cancelButton->isEnabled(), f().hexRadio->isEnabled(),
                f().asciiRadio->isEnabled(),   f().monitorRadio->isEnabled(),
                f().viewRadio->isEnabled(),    f().previousButton->isEnabled(),
                f().nextButton->isEnabled()};
    }

    MonitorKind kind = MonitorKind::Send;
    FrameDocument doc;
    RecordingUi ui;
    // The serving of window messages inside a capture goes to the real event loop.
    struct ServingUi : RecordingUi {
        void serveMessages() override { QApplication::processEvents(); }
    } realUi;
    std::string bytes;
    std::string later;  // stored after `bytes` as a chunk of its own
    std::string note;
    bool waitForStop = false;
    int captures = 0;
    int cancels = 0;
    // Declared last so that it is destroyed first, while the document, the ui and the fixture
    // members its callbacks use still exist.
    std::unique_ptr<MonitorWindow> window;
};

TEST_F(MonitorWindowTest, StartStateTextsAndLayout) {
    EXPECT_EQ(window->objectName(), "MONITOR2");
    EXPECT_EQ(window->windowTitle(), "Send Frames");
    EXPECT_EQ(f().rulerLabel->text(), "_______5_______10_______15_______20");
    EXPECT_EQ(f().displayGroup->title(), "Display Option");
    EXPECT_EQ(f().modeGroup->title(), "Monitor Mode");
    EXPECT_EQ(f().pageLabel->text(), "Current Page:");
    EXPECT_EQ(f().percentLabel->text(), "Buffer(%) :");
    EXPECT_EQ(f().pageField->text(), "1");
    EXPECT_EQ(f().pagePlaceLabel->text(), "of 1, from byte 000000");
    EXPECT_EQ(f().percentField->text(), "0");
    EXPECT_TRUE(f().asciiRadio->isChecked());
    EXPECT_FALSE(f().hexRadio->isChecked());
    EXPECT_TRUE(f().monitorRadio->isChecked());
    EXPECT_FALSE(f().viewRadio->isChecked());
    EXPECT_EQ(enabled(),
              (std::vector<bool>{true, false, true, true, true, true, true, false, false}));
    EXPECT_TRUE(f().textArea->isEnabled());
    EXPECT_EQ(f().textArea->lineText(0), "");
    expectNothingClipped(*window);
    // The ruler spans the 20 cells of a line.
    EXPECT_NEAR(f().rulerLabel->sizeHint().width(), f().textArea->sizeHint().width(), 40);

    kind = MonitorKind::Receive;
    make();
    EXPECT_EQ(window->windowTitle(), "Monitoring Received Data");
}

TEST_F(MonitorWindowTest, EnablingWhileCapturingAndAfterStop) {
    waitForStop = true;
    // The timer must be set before the click on Start, because that click runs the capture and
    // returns only once it has ended. The checks inside the timer thus see the window in the
    // middle of a capture.
    QTimer::singleShot(50, [this] {
        EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false, false, false, false,
                                                false, false}));
        EXPECT_TRUE(f().textArea->isEnabled());
        f().stopButton->click();
    });
    f().startButton->click();
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(enabled(),
              (std::vector<bool>{true, false, true, true, true, true, true, false, false}));
    EXPECT_FALSE(f().textArea->isEnabled());  // greyed from the first Stop on
    // Escape while idle is Cancel.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MonitorWindowTest, CancelAndCloseAreRefusedWhileCapturing) {
    waitForStop = true;
    QTimer::singleShot(30, [this] {
        // Both ways of closing the window are tried, the dialog's own reject and the window
        // system's close; neither may reach the cancel callback.
        window->reject();
        window->close();
        EXPECT_EQ(cancels, 0);
        EXPECT_TRUE(window->isVisible());
        f().stopButton->click();
    });
    f().startButton->click();
    // With the capture over, Cancel works again. A count of exactly 1 also shows that the refused
    // attempts were not kept and carried out later.
    f().cancelButton->click();
    EXPECT_EQ(cancels, 1);
}

TEST_F(MonitorWindowTest, LiveBytesHexInViewRedrawsHexInMonitorOnlyTheRuler) {
    bytes = std::string("A\x02\xFF", 3) + std::string(847, 'z');  // 850 bytes
    f().startButton->click();
    EXPECT_EQ(f().pageField->text(), "3");
    EXPECT_EQ(f().pagePlaceLabel->text(), "of 3, from byte 000800");
    EXPECT_EQ(f().percentField->text(), "0");
    EXPECT_EQ(f().textArea->lineText(0), QString("z ").repeated(20));
    EXPECT_EQ(f().textArea->lineText(2).size(), 20);  // 10 cells of "z "
    EXPECT_EQ(f().textArea->lineText(3), "");

    // Monitor mode: Hex changes the ruler and the next capture, not the text.
    f().hexRadio->click();
    EXPECT_EQ(f().rulerLabel->text(), "___________5___________10__________15__________20");
    EXPECT_EQ(f().textArea->lineText(0), QString("z ").repeated(20));
    f().asciiRadio->click();

    f().viewRadio->click();
    EXPECT_TRUE(f().textArea->showingPage());
    EXPECT_TRUE(f().previousButton->isEnabled());
    EXPECT_FALSE(f().nextButton->isEnabled());
    f().previousButton->click();
    EXPECT_EQ(f().pagePlaceLabel->text(), "of 3, from byte 000400");
    f().previousButton->click();
    EXPECT_EQ(f().pageField->text(), "1");
    EXPECT_EQ(f().pagePlaceLabel->text(), "of 3, from byte 000000");
    EXPECT_FALSE(f().previousButton->isEnabled());
    EXPECT_TRUE(f().nextButton->isEnabled());
    EXPECT_EQ(f().textArea->lineText(0), "A sx ER " + QString("z ").repeated(17));
    f().hexRadio->click();  // View with ASCII shown: the page in hex
    EXPECT_EQ(f().textArea->lineText(0), "41 02 ff " + QString("7a ").repeated(17));
    EXPECT_EQ(f().percentField->text(), "0");  // paging leaves it

    // Start in View mode warns with the monitor's caption and goes back to Monitor mode.
    f().startButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"Monitoring Mode.", "Send Frames", Icon::Warning, Buttons::Ok}));
    EXPECT_TRUE(f().monitorRadio->isChecked());
    EXPECT_FALSE(f().textArea->showingPage());
    EXPECT_EQ(f().textArea->lineText(0), QString("7a ").repeated(20));  // captured in Hex
}

TEST_F(MonitorWindowTest, FramesBesideThePageMarkTheirBytes) {
    bytes = std::string("xx\x02one\x03", 7) + std::string(400, '.') + std::string("\x02two\x03", 5);
    f().startButton->click();
    ASSERT_EQ(window->pieces().size(), 4u);
    QAbstractItemModel* model = f().frameList->model();
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "000000  no frame, 2 bytes");
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "000002  5 PING, 5 bytes");
    EXPECT_TRUE(f().frameList->isEnabled());
    f().frameList->setCurrentIndex(model->index(3, 0));
    EXPECT_TRUE(f().viewRadio->isChecked());
    EXPECT_EQ(f().pageField->text(), "2");
    EXPECT_TRUE(f().textArea->showingPage());
}

std::vector<QStringList> fieldRows(QTreeWidget* tree) {
    std::vector<QStringList> rows;
    for (int k = 0; k < tree->topLevelItemCount(); ++k) {
        QStringList row;
        for (int column = 0; column < tree->columnCount(); ++column) {
            row << tree->topLevelItem(k)->text(column);
        }
        rows.push_back(row);
    }
    return rows;
}

QStringList listRows(QAbstractItemView* list) {
    QStringList rows;
    for (int k = 0; k < list->model()->rowCount(); ++k) {
        rows << list->model()->data(list->model()->index(k, 0)).toString();
    }
    return rows;
}

// The chosen frame's fields below the list; its bytes, or a field's, marked on its page.
TEST_F(MonitorWindowTest, SelectingAFrameShowsItsFieldsAndMarksTheirBytes) {
    bytes = std::string("xx\x02one\x03", 7) + std::string(400, '.') + std::string("\x02two\x03", 5);
    f().startButton->click();
    QAbstractItemModel* model = f().frameList->model();
    EXPECT_EQ(f().fieldTree->topLevelItemCount(), 0);
    f().frameList->setCurrentIndex(model->index(1, 0));
    const std::vector<QStringList> ping = {
        {"Header", "000002", "02", "matches"},
        {QString::fromUtf8("WORD ×3 None: 3 bytes"), "000003", "6f 6e 65", ""},
        {"Tail", "000006", "03", "matches"},
    };
    EXPECT_EQ(fieldRows(f().fieldTree), ping);
    EXPECT_EQ(f().textArea->markedBytes(), std::make_pair(2u, 5u));
    // A field chosen: only its bytes.
    f().fieldTree->setCurrentItem(f().fieldTree->topLevelItem(1));
    EXPECT_EQ(f().textArea->markedBytes(), std::make_pair(3u, 3u));
    // The frame on page 2, then the bytes that fit no frame.
    f().frameList->setCurrentIndex(model->index(3, 0));
    EXPECT_EQ(f().pageField->text(), "2");
    EXPECT_EQ(fieldRows(f().fieldTree)[1][1], "000408");
    f().frameList->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(fieldRows(f().fieldTree),
              (std::vector<QStringList>{
                  {"No frame", "000000", "78 78", "fits no frame of the document"}}));
    EXPECT_EQ(f().pageField->text(), "1");
    EXPECT_EQ(f().textArea->markedBytes(), std::make_pair(0u, 2u));
    // A new capture empties the list and the fields.
    f().startButton->click();
    EXPECT_EQ(f().fieldTree->topLevelItemCount(), 0);
}

// The filter above the list: frames by name (letters in any case), or only the pieces that
// are not the document's frames; the count beside the caption; the chosen frame stays chosen.
TEST_F(MonitorWindowTest, TheFilterKeepsFramesByNameOrOnlyNoFrameAndNear) {
    putFrame(doc, 8, {"Pong", 1, "[STX][E]", {}, "[ETX]"});
    make();
    bytes = std::string(
        "xx\x02one\x03\x02"
        "E\x03\x02"
        "abc\x04",
        15);
    f().startButton->click();
    const QStringList all = {"000000  no frame, 2 bytes", "000002  5 PING, 5 bytes",
                             "000007  8 Pong, 3 bytes", "000010  near 5 PING, 5 bytes"};
    EXPECT_EQ(listRows(f().frameList), all);
    EXPECT_EQ(f().framesCountLabel->text(), "4 pieces");
    EXPECT_TRUE(f().filterEdit->isEnabled());
    EXPECT_TRUE(f().oddOnlyCheck->isEnabled());

    QTest::keyClicks(f().filterEdit, "ping");
    EXPECT_EQ(listRows(f().frameList), (QStringList{all[1], all[3]}));
    EXPECT_EQ(f().framesCountLabel->text(), "2 of 4 pieces");
    f().frameList->setCurrentIndex(f().frameList->model()->index(1, 0));  // the near PING
    EXPECT_EQ(f().textArea->markedBytes(), std::make_pair(10u, 5u));

    f().oddOnlyCheck->click();
    EXPECT_EQ(listRows(f().frameList), (QStringList{all[3]}));
    f().filterEdit->clear();
    EXPECT_EQ(listRows(f().frameList), (QStringList{all[0], all[3]}));
    EXPECT_EQ(f().frameList->currentIndex().row(), 1);
    EXPECT_EQ(f().framesCountLabel->text(), "2 of 4 pieces");

    f().oddOnlyCheck->click();
    EXPECT_EQ(listRows(f().frameList), all);
    EXPECT_EQ(f().frameList->currentIndex().row(), 3);
    EXPECT_EQ(fieldRows(f().fieldTree).back(),
              (QStringList{"Tail", "000014", "04", "differs at 000014"}));
    // The filter holds for the next capture's list.
    QTest::keyClicks(f().filterEdit, "PONG");
    f().startButton->click();
    EXPECT_EQ(listRows(f().frameList), (QStringList{all[2]}));
}

// A full capture of a document of 64 frames: the list fills a slice at a time, and the window
// takes input in between (here a filter typed while it fills); at the end it holds every
// piece the decoder gives for the whole capture.
TEST_F(MonitorWindowTest, ALongCaptureFillsTheListWhileTheWindowIsServed) {
    fillCaptureDocument(doc);
    make();
    const std::vector<std::uint8_t> capture = makeCapture(doc, kCaptureSize);
    bytes.assign(capture.begin(), capture.end());
    f().startButton->click();
    ASSERT_TRUE(window->reading());
    bool typedWhileReading = false;
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(f().filterEdit, "f1");
        typedWhileReading = window->reading();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->reading(); }, 30000));
    EXPECT_TRUE(typedWhileReading);
    const CaptureTimes times(window->session().buffer(), LineTiming{9600, 10});
    const std::vector<DecodedFrame> whole = decodeCapture(doc, capture, &times);
    EXPECT_EQ(window->pieces(), whole);
    std::size_t named = 0;
    for (const DecodedFrame& p : whole) {
        named += PieceFilter{"f1", false}.keeps(p) ? 1 : 0;
    }
    EXPECT_EQ(static_cast<std::size_t>(f().frameList->model()->rowCount()), named);
    EXPECT_EQ(f().framesCountLabel->text().toStdString(),
              std::to_string(named) + " of " + std::to_string(whole.size()) + " pieces");
}

TEST_F(MonitorWindowTest, SaveCaptureWritesTheChosenFormat) {
    bytes = std::string("\x02one\x03", 5);
    f().startButton->click();
    QTemporaryDir dir;
    const QString path = dir.filePath("cap.txt");
    // The chooser answers at once, returning the path and handing back the format through its
    // reference argument, so no file dialog has to be operated.
    window->setSaveChooser([&](CaptureFormat& format) {
        format = CaptureFormat::HexDump;
        return path;
    });
    ASSERT_TRUE(f().saveButton->isEnabled());
    f().saveButton->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Times in the dump count from the start of the capture: the chunk was stored at 1000 but is
    // written as 0.000000. The five bytes match record 5, which gives the line its "5 PING".
    EXPECT_TRUE(text.contains("# at 000000 5 PING\n0.000000\n000000 02 6f 6e 65 03\n"))
        << text.data();
    EXPECT_TRUE(ui.messages.empty());
}

// The receive monitor stores what each data response brought as one chunk: its saved hex
// dump begins a packet at every chunk (and where a frame ends), silence or not; the send
// monitor's only after a silence. So only the send monitor offers the silence to choose.
TEST_F(MonitorWindowTest, AReceiveCaptureIsSavedAsOnePacketPerDataResponse) {
    QTemporaryDir dir;
    const struct {
        MonitorKind kind;
        const char* blocks;
    } cases[] = {
        {MonitorKind::Receive,
         "# Tarn Frame Editor capture: 10 bytes in 3 blocks\n"
         "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n"
         "\n# at 000000 5 PING\n0.000000\n000000 02 6f 6e 65 03\n"
         "\n# at 000005 5 PING\n0.005208\n000000 02 74\n"
         "\n# at 000007 5 PING\n0.005208\n000000 77 6f 03\n"},
        {MonitorKind::Send,
         "# Tarn Frame Editor capture: 10 bytes in 2 blocks\n"
         "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n"
         "\n# at 000000 5 PING\n0.000000\n000000 02 6f 6e 65 03\n"
         "\n# at 000005 5 PING\n0.005208\n000000 02 74 77 6f 03\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind == MonitorKind::Receive ? "receive" : "send");
        kind = c.kind;
        bytes = std::string("\x02one\x03\x02t", 7);
        later = std::string("wo\x03", 3);
        make();
        EXPECT_EQ(f().silenceSpin->isVisibleTo(window.get()), c.kind == MonitorKind::Send);
        EXPECT_EQ(f().silenceLabel->isVisibleTo(window.get()), c.kind == MonitorKind::Send);
        f().startButton->click();
        const QString path = dir.filePath("cap.txt");
        window->setSaveChooser([&](CaptureFormat& format) {
            format = CaptureFormat::HexDump;
            return path;
        });
        f().saveButton->click();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), c.blocks);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A stop signal closing the window keeps a capture that was not saved, once, under a name no
// earlier one has; one the user saved is not written again.
TEST_F(MonitorWindowTest, ACaptureNotSavedIsKeptWhenAStopSignalClosesTheWindow) {
    QTemporaryDir dir;
    window->keepCapture(dir.path(), "stopped by SIGTERM");
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "an empty capture was kept";
    {
        QFile earlier(dir.filePath("capture-unsaved.bin"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("older");
    }
    bytes = std::string("\x02one\x03", 5);
    f().startButton->click();
    window->keepCapture(dir.path(), "stopped by SIGTERM");
    const QString kept = dir.filePath("capture-unsaved-2.bin");
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(bytes.data(), 5));
    EXPECT_TRUE(QFileInfo::exists(kept + ".times"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "stopped by SIGTERM: the capture not saved is kept in\n" + kept.toStdString());
    window->keepCapture(dir.path(), "stopped by SIGTERM");
    EXPECT_EQ(ui.messages.size(), 1u) << "kept twice";

    // Saved by the user: nothing more to keep.
    QTemporaryDir other;
    f().startButton->click();
    window->setSaveChooser([&](CaptureFormat& format) {
        format = CaptureFormat::Raw;
        return other.filePath("mine.bin");
    });
    f().saveButton->click();
    window->keepCapture(other.path(), "stopped by SIGTERM");
    EXPECT_FALSE(QFileInfo::exists(other.filePath("capture-unsaved.bin")));
}

TEST_F(MonitorWindowTest, WithoutABufferStartStaysDisabled) {
    make(CaptureBuffer::unobtained());
    EXPECT_FALSE(f().startButton->isEnabled());
    EXPECT_TRUE(f().cancelButton->isEnabled());
    // QAbstractButton::click() does nothing on a disabled button, so the capture callback is not
    // reached.
    f().startButton->click();
    EXPECT_EQ(captures, 0);
}

TEST_F(MonitorWindowTest, TheNoteAfterACapture) {
    kind = MonitorKind::Receive;
    make();
    note = "2 data responses with a wrong BCC not stored.";
    bytes = "ab";
    f().startButton->click();
    EXPECT_TRUE(f().noteLabel->isVisible());
    EXPECT_EQ(f().noteLabel->text(), QString::fromStdString(note));
}

TEST(MonitorTextAreaTest, LivePaintsAtMostOncePerRefresh) {
    CaptureBuffer buffer;
    std::vector<std::uint8_t> bytes(400, 'q');
    // The bytes must be in the buffer beforehand, because appendLive is given only an index into
    // it.
    buffer.store(bytes, 0);
    MonitorTextArea area;
    area.setBuffer(&buffer);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();
    area.clearLive(DisplayMode::Ascii);
    const int before = area.paintCount();
    QElapsedTimer clock;
    clock.start();
    for (std::uint32_t i = 0; i < 400; ++i) {
        area.appendLive(i);
        area.refreshLive();
        QApplication::processEvents();
    }
    // Two intervals leave time for a refresh still pending from the loop, so the last cells are
    // painted before the count is taken.
    QTest::qWait(area.refreshIntervalMs() * 2);
    const qint64 spent = clock.elapsed();
    const int paints = area.paintCount() - before;
    EXPECT_GE(paints, 1);
    // The limit follows the time really spent, so a slow machine does not fail the test. If the
    // interval were 50 ms and 500 ms had passed, 500 / 50 + 2 = 12 paints would be allowed for 400
    // refresh requests.
    EXPECT_LE(paints, spent / area.refreshIntervalMs() + 2);
    EXPECT_EQ(area.lineText(19), QString("q ").repeated(20));
}

// The live page is painted line by line as bytes come: what is on the screen after many
// small paints (a new page cleared on the way) is what one paint of the whole page shows.
TEST(MonitorTextAreaTest, LineByLinePaintsAddUpToTheWholePage) {
    CaptureBuffer buffer;
    std::vector<std::uint8_t> bytes(700);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    buffer.store(bytes, 0);
    // The refresh grid runs on a virtual clock: each step below is one refresh later without
    // waiting for it, so every refreshLive paints at once.
    VirtualClock clock;
    MonitorTextArea area;
    area.setClock(clock);
    area.setBuffer(&buffer);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.clearLive(DisplayMode::Ascii);
    const int before = area.paintCount();
    int refreshes = 0;
    for (std::uint32_t i = 0; i < bytes.size(); ++i) {
        if (i == kPageBytes) {
            area.clearLive(DisplayMode::Ascii);  // the 401st byte begins page 2
        }
        area.appendLive(i);
        if (i % 13 == 0) {
            clock.advance(static_cast<std::uint32_t>(area.refreshIntervalMs()) + 1);
            area.refreshLive();
            ++refreshes;
        }
    }
    clock.advance(static_cast<std::uint32_t>(area.refreshIntervalMs()) + 1);
    area.refreshLive();
    ++refreshes;
    // Each refresh painted there and then, not gathered into a later paint.
    EXPECT_GE(area.paintCount() - before, refreshes);
    QTest::qWait(area.refreshIntervalMs() * 2);
    QApplication::processEvents();
    const QImage onScreen = area.screen()->grabWindow(area.winId()).toImage();
    const QImage whole = area.grab().toImage();
    ASSERT_EQ(onScreen.size(), whole.size());
    EXPECT_TRUE(onScreen.convertToFormat(QImage::Format_RGB32) ==
                whole.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(area.lineText(15), QString());
    EXPECT_FALSE(area.lineText(14).isEmpty());
}

// What a paint shows is each byte's sprite in its box over the ground, live (text on the base
// colour) and on a page (lines black and blue on white, the chosen bytes on yellow), with a
// last line cut short: a cell drawn out of place or in the wrong colours shows here, even
// where small paints and a whole one agree.
TEST(MonitorTextAreaTest, APaintShowsEachCellsSpriteInItsBoxOverTheGround) {
    CaptureBuffer buffer;
    std::vector<std::uint8_t> bytes(333);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 11 + 3);
    }
    buffer.store(bytes, 0);
    MonitorTextArea area;
    area.setBuffer(&buffer);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_EQ(area.devicePixelRatioF(), 1.0);
    const auto count = static_cast<std::uint32_t>(bytes.size());
    struct Case {
        bool page;
        DisplayMode mode;
    };
    for (const Case& c : {Case{false, DisplayMode::Ascii}, Case{false, DisplayMode::Hex},
                          Case{true, DisplayMode::Hex}}) {
        SCOPED_TRACE(c.page ? "page" : "live");
        const QRgb base = area.palette().color(QPalette::Active, QPalette::Base).rgb();
        const QRgb text = area.palette().color(QPalette::Active, QPalette::Text).rgb();
        if (c.page) {
            area.showPage(0, count, c.mode);
            area.markBytes(25, 10);
        } else {
            area.showLive();
            area.clearLive(c.mode);
            for (std::uint32_t i = 0; i < count; ++i) {
                area.appendLive(i);
            }
        }
        const QImage shown = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage want(shown.size(), QImage::Format_RGB32);
        want.fill(c.page ? qRgb(255, 255, 255) : base);
        CellSprites sprites;
        sprites.setGeometry(area.font(), area.cellBox(0, 0).size(), 1.0);
        QPainter p(&want);
        for (std::uint32_t i = 0; i < count; ++i) {
            const int k = static_cast<int>(i / kLineBytes);
            CellColours colours{text, base};
            if (c.page) {
                colours = {k % 2 == 0 ? qRgb(0, 0, 0) : qRgb(0, 0, 255),
                           i >= 25 && i < 35 ? qRgb(255, 236, 139) : qRgb(255, 255, 255)};
            }
            p.drawImage(area.cellBox(k, static_cast<int>(i % kLineBytes)).topLeft(),
                        sprites.sprite(bytes[i], c.mode, colours));
        }
        p.end();
        EXPECT_TRUE(shown == want);
    }
}

// Every paint event's rectangle.
class PaintRecorder : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        return false;
    }
    std::vector<QRect> rects;
};

// A live paint covers the cells of the bytes that came since the last one (from the first new
// cell on its line), a new page its 20 lines; a refresh with nothing new paints nothing.
TEST(MonitorTextAreaTest, ALivePaintCoversOnlyTheCellsThatChanged) {
    CaptureBuffer buffer;
    std::vector<std::uint8_t> bytes(400, 'k');
    buffer.store(bytes, 0);
    MonitorTextArea area;
    area.setBuffer(&buffer);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(area.refreshIntervalMs() * 2);
    PaintRecorder paints;
    area.installEventFilter(&paints);
    area.clearLive(DisplayMode::Ascii);
    std::uint32_t appended = 0;
    struct Step {
        std::uint32_t end;  // bytes appended before the refresh
        QRect painted;      // null: no paint
    };
    const Step steps[] = {
        {45, area.cellBox(0, 0) | area.cellBox(19, 19)},  // the first paint of a page
        {50, area.cellBox(2, 5) | area.cellBox(2, 9)},    // five more on line 2
        {70, area.cellBox(2, 0) | area.cellBox(3, 19)},   // on to line 3: both lines
        {70, QRect()},                                    // nothing new
        {71, area.cellBox(3, 10)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.end);
        for (; appended < step.end; ++appended) {
            area.appendLive(appended);
        }
        QTest::qWait(area.refreshIntervalMs() + 1);
        paints.rects.clear();
        area.refreshLive();
        if (step.painted.isNull()) {
            QTest::qWait(area.refreshIntervalMs() * 3);
            EXPECT_TRUE(paints.rects.empty());
            continue;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !paints.rects.empty(); }, area.refreshIntervalMs() * 3));
        QApplication::processEvents();
        ASSERT_EQ(paints.rects.size(), 1u);
        EXPECT_EQ(paints.rects[0], step.painted);
    }
    EXPECT_EQ(area.lineText(3), QString("k ").repeated(11));
}

// A cell's sprite: one per byte, display mode and colours, of the cell's size in device pixels,
// the glyph in the pen colour on the ground; a space is ground only.
TEST(CellSpritesTest, EachByteModeAndColourHasItsOwnImage) {
    CellSprites sprites;
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    sprites.setGeometry(font, QSize(24, 16), 1.0);
    const QRgb white = qRgb(255, 255, 255);
    const CellColours black{qRgb(0, 0, 0), white};
    const CellColours blue{qRgb(0, 0, 255), white};
    auto inked = [](const QImage& image, auto test) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (test(image.pixel(x, y))) {
                    return true;
                }
            }
        }
        return false;
    };
    const QImage a = sprites.sprite('A', DisplayMode::Ascii, black);
    EXPECT_EQ(a.size(), QSize(24, 16));
    EXPECT_EQ(a.pixel(23, 0), white);
    EXPECT_TRUE(inked(a, [](QRgb p) { return qGray(p) < 128; }));
    EXPECT_NE(a, sprites.sprite('B', DisplayMode::Ascii, black));
    EXPECT_NE(a, sprites.sprite('A', DisplayMode::Hex, black));  // "41"
    EXPECT_TRUE(inked(sprites.sprite('A', DisplayMode::Ascii, blue),
                      [](QRgb p) { return qBlue(p) > 128 && qRed(p) < 128; }));
    EXPECT_FALSE(
        inked(sprites.sprite(' ', DisplayMode::Ascii, black), [&](QRgb p) { return p != white; }));
    // At two device pixels per pixel.
    sprites.setGeometry(font, QSize(24, 16), 2.0);
    const QImage sharp = sprites.sprite('A', DisplayMode::Ascii, black);
    EXPECT_EQ(sharp.size(), QSize(48, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
}

}  // namespace
}  // namespace tarn::test

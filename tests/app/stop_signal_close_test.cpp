// A stop signal to the editor: it closes as a window close would, asking nothing, with a
// changed document kept in a file of its own and the status 128 + the signal.

#include "app/stop_signal_close.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>

#include "document/document_passes.h"
#include "document/frame_file.h"
#include "editor_fixture.h"
#include "link/link_context.h"
#include "monitor/monitor_window.h"

namespace tarn::test {
namespace {

// The parameter is the signal to raise. Only tests written with TEST_P may call GetParam; the flow
// tests further down share the helpers and name their signal themselves.
class StopSignalCloseTest : public EditorTest, public ::testing::WithParamInterface<int> {
  protected:
    // Serves the window until it has closed, or `ms` have passed; true when it closed.
    bool servedUntilClosed(int ms = 3000) {
        QElapsedTimer waited;
        waited.start();
        // processEvents returns as soon as nothing is pending, so the loop polls until the window
        // is hidden or the time is up. The limit turns a window that never closes into a failed
        // test and not a hanging one.
        while (window->isVisible() && waited.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return !window->isVisible();
    }
    QByteArray bytesOf(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_P(StopSignalCloseTest, ClosesWithoutAQuestionAndKeepsTheChangesBesideTheFile) {
    const int signal = GetParam();
    const QString file = scratch("line3.frm");
    Documents source;
    resetDocument(source);
    source.saved.record(2).setName("OLD");
    writeFrameFile(file, source.saved, 232);
    writeHistory(file);
    // Taken before the start, so that the later comparison covers everything the editor does from
    // loading to closing.
    const QByteArray before = bytesOf(file);
    start();
    window->show();
    state.docs.working.record(2).setName("NEWER");  // a change, which a close would ask about
    StopSignalClose close(*window, link());
    // The default action of these signals ends the process, so the StopSignalClose object has to
    // exist before the raise.
    ASSERT_EQ(std::raise(signal), 0);
    // The raise does not close the window by itself; that happens while the event loop is served.
    ASSERT_TRUE(servedUntilClosed());

    EXPECT_EQ(close.signal(), signal);
    // The status passed in gives way once a signal has come: SIGTERM is 15 and gives 143, SIGHUP
    // 129 and SIGINT 130.
    EXPECT_EQ(close.exitStatus(0), 128 + signal);
    const QString kept = scratch("line3-unsaved.frm");
    ASSERT_EQ(ui.messages.size(), 1u) << "asked or told more than where the changes went";
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"stopped by " + signalName(signal) +
                                   ": the changes not saved are kept in\n" + kept.toStdString(),
                               "Computer Link", Icon::Information, Buttons::Ok}));
    EXPECT_EQ(bytesOf(file), before) << "the document's own file was written";
    Documents back;
    int comPort = -1;
    // The kept copy has to be a complete frame file, so it is read with the ordinary open and not
    // compared as bytes.
    ASSERT_TRUE(openFrameFileAt(kept, back, comPort, ui));
    EXPECT_EQ(back.saved.record(2).name(), "NEWER");
    // The close went on as any close: the history file names the document.
    EXPECT_TRUE(QFileInfo::exists(scratch("dezi_his.dat")));
}

// The signal's name becomes the suffix of the test's name, so a failure shows which signal it was.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalCloseTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return signalName(info.param); });

class StopSignalCloseFlow : public StopSignalCloseTest {};

TEST_F(StopSignalCloseFlow, AnUnchangedDocumentLeavesNoCopyAndNothingIsSaid) {
    start();
    window->show();
    StopSignalClose close(*window, link());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(servedUntilClosed());
    EXPECT_TRUE(ui.messages.empty());
    // Looks for a kept copy under whatever name, not only the one an untitled document would get.
    EXPECT_EQ(QDir(dir.path()).entryList({"*-unsaved*"}, QDir::Files), QStringList());
    EXPECT_EQ(close.exitStatus(0), 128 + SIGTERM);
}

TEST_F(StopSignalCloseFlow, AnOpenWindowIsLeftAsItsEscapeWouldLeaveIt) {
    start();
    window->show();
    StopSignalClose close(*window, link());
    QDialog dialog(window);
    // The timer fires once exec has started its own event loop, so the signal arrives while the
    // dialog is open.
    QTimer::singleShot(0, &dialog, [] { std::raise(SIGTERM); });
    // Rejected is the result Escape gives. The main window can close only afterwards, when the
    // inner loop has returned.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_TRUE(servedUntilClosed());
}

TEST_F(StopSignalCloseFlow, AnExchangeUnderWayEndsBeforeTheWindowCloses) {
    start();
    window->show();
    state.docs.working.record(2).setName("NEWER");
    StopSignalClose close(*window, link());
    // Set by hand, the flag stands for a running exchange. The signal must be remembered
    // meanwhile: clearing the flag is enough to close the window, without a second signal.
    state.linkBusy = true;
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_FALSE(servedUntilClosed(300)) << "closed while the exchange ran";
    EXPECT_TRUE(ui.messages.empty());
    // The history file is written as part of closing, so its absence shows that the close had not
    // begun.
    EXPECT_FALSE(QFileInfo::exists(scratch("dezi_his.dat")));
    state.linkBusy = false;
    EXPECT_TRUE(servedUntilClosed());
    EXPECT_TRUE(QFileInfo::exists(scratch("untitled-unsaved.frm")));
}

// The serving of window messages inside a capture goes to the real event loop.
struct ServingUi : RecordingUi {
    void serveMessages() override { QApplication::processEvents(); }
};

TEST_F(StopSignalCloseFlow, AMonitorsCaptureIsStoppedAndKeptAndItsWindowClosed) {
    start();
    window->show();
    // The third argument is the folder in which an unsaved capture is kept.
    StopSignalClose close(*window, link(), dir.path());
    MonitorBehaviour behaviour;
    behaviour.kind = MonitorKind::Send;
    // Stands in for a real capture: it stores four bytes, raises the signal and then runs until it
    // is told to stop. If the close did not set stopFlag, the loop would never end.
    behaviour.capture = [](LinkContext& ctx, MonitorSession& session) {
        const std::uint8_t bytes[] = {0x02, 'o', 'k', 0x03};
        session.buffer().store(bytes, 1000);
        std::raise(SIGTERM);
        while (!session.stopFlag) {
            // Serving messages reaches the real event loop through ServingUi, which lets the close
            // act while the capture is still running.
            ctx.serveMessages();
            QTest::qWait(5);
        }
        return std::string();
    };
    int cancels = 0;
    behaviour.cancel = [&cancels](LinkContext&) { ++cancels; };
    behaviour.line = {9600, 10};
    ServingUi serving;
    MonitorWindow monitor(
        window, behaviour, ui,
        [&serving](const std::function<bool(LinkContext&)>& exchange) {
            // Clock, port and busy flag live for one exchange only; the flag is a local and not
            // state.linkBusy.
            VirtualClock c;
            ScriptedPort p(c);
            bool busy = false;
            LinkContext ctx(p, c, serving, busy);
            return exchange(ctx);
        },
        state.docs.working, CaptureBuffer(4096));
    // Start is pressed from a timer because exec blocks until the monitor has closed.
    QTimer::singleShot(0, &monitor, [&monitor] { monitor.pressStart(); });
    monitor.exec();
    // Exactly one cancel: none would mean the window skipped its Cancel, two that it was ended
    // twice.
    EXPECT_EQ(cancels, 1) << "the window did not end as its Cancel";
    QFile kept(scratch("capture-unsaved.bin"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("\x02ok\x03"));
    EXPECT_TRUE(servedUntilClosed());
}

TEST_F(StopSignalCloseFlow, WithoutASignalNothingHappens) {
    start();
    window->show();
    StopSignalClose close(*window, link());
    EXPECT_FALSE(servedUntilClosed(300));
    EXPECT_EQ(close.signal(), 0);
    // Without a signal the status passed in comes back unchanged.
    EXPECT_EQ(close.exitStatus(1), 1);
}

}  // namespace
}  // namespace tarn::test

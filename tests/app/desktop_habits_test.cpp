// The main window as desktop users expect it: the usual shortcuts beside the accelerators,
// the "modified" marker in the caption, a fixed size that follows the desktop's font, and
// the program's version in the About box.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "app/about_dialog.h"
#include "app/command_line.h"
#include "document/frame_file.h"
#include "editor_fixture.h"
#include "ui_AboutBox.h"
#include "version/version.h"

namespace tarn::test {
namespace {

const RecordedMessage kSavePrompt{"Save current file before closing?", "Computer Link",
                                  Icon::Question, Buttons::YesNoCancel};

class DesktopHabitsTest : public EditorTest {
  protected:
    // A titled document with a defined frame in record 2, from an existing file.
    void startTitled() {
        Documents source;
        resetDocument(source);
        source.saved.setStation(3);
        source.saved.record(2).setName("KEEP");
        titledPath = scratch("titled.frm");
        writeFrameFile(titledPath, source.saved, 232);
        writeHistory(titledPath);
        start();
        ASSERT_TRUE(ui.messages.empty());
    }
    std::uint8_t stationIn(const QString& path) {
        QFile f(path);
        QByteArray b = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return b.size() > 2 ? static_cast<std::uint8_t>(b[2]) : 0xEE;
    }
    // The title the desktop shows.
    QString shownTitle() const { return window->windowHandle()->title(); }
    void expectMarker(bool modified, const QString& caption) {
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_EQ(window->isWindowModified(), modified);
        EXPECT_EQ(shownTitle(), modified ? caption + "*" : caption);
    }

    QString titledPath;
};

TEST_F(DesktopHabitsTest, ShortcutsRunTheFileCommandsAndTheAboutBox) {
    startTitled();
    activate();
    int abouts = 0;
    dialogs.onAbout = [&] { ++abouts; };
    const QString caption = "Tarn Frame Editor (" + titledPath + ")";
    // From a list, from the init command field and from the frame list alike.
    form().initCommandEdit->setEnabled(true);
    for (QWidget* focus :
         {static_cast<QWidget*>(form().stationList), static_cast<QWidget*>(form().initCommandEdit),
          static_cast<QWidget*>(form().frameList)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        ui.messages.clear();
        files.openCalls = files.saveAsCalls = 0;
        abouts = 0;
        focus->setFocus();

        // Ctrl+S saves the titled document to its file without a dialog.
        form().stationList->setCurrentIndex(11);
        focus->setFocus();
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(stationIn(titledPath), 11);
        EXPECT_EQ(files.saveAsCalls, 0);

        // Ctrl+Shift+S asks for a name (cancelled here).
        press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(files.saveAsCalls, 1);

        // Ctrl+O: unchanged, so straight to the Open dialog (cancelled).
        press(Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(files.openCalls, 1);

        // Ctrl+N on a changed document asks first; Cancel keeps everything.
        form().stationList->setCurrentIndex(12);
        focus->setFocus();
        ui.answers = {Answer::Cancel};
        press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], kSavePrompt);
        EXPECT_EQ(form().stationList->currentText(), "12");
        EXPECT_EQ(window->windowTitle(), caption);

        // F1 opens the About box.
        press(Qt::Key_F1);
        EXPECT_EQ(abouts, 1);

        // Leave the document as its file holds it for the next round.
        form().stationList->setCurrentIndex(11);
        EXPECT_TRUE(window->isVisible());
    }

    // Ctrl+N with No: a new document.
    form().stationList->setCurrentIndex(13);
    ui.answers = {Answer::No};
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_EQ(form().stationList->currentText(), "00");
    // Ctrl+S on an untitled document goes through Save As.
    files.saveAsCalls = 0;
    files.saveAsChoices = {scratch("named.frm")};
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(files.saveAsCalls, 1);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + scratch("named.frm") + ")");
    EXPECT_TRUE(QFile::exists(scratch("named.frm")));
}

TEST_F(DesktopHabitsTest, CtrlQRunsTheClosingFlowOnce) {
    start();
    activate();
    form().stationList->setCurrentIndex(4);
    form().stationList->setFocus();
    ui.answers = {Answer::Cancel};
    press(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], kSavePrompt);
    EXPECT_TRUE(window->isVisible());

    // Once more through Alt+X: the same flow, one question each time.
    ui.answers = {Answer::Cancel};
    press(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(window->isVisible());

    ui.answers = {Answer::No};
    form().stationList->setFocus();
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::exists(scratch("dezi_his.dat")));
}

TEST_F(DesktopHabitsTest, MenuItemsShowTheShortcutsAndKeepTheirTexts) {
    start();
    struct Item {
        int id;
        const char* text;
        QList<QKeySequence> keys;  // the first is the one the item shows
    };
    const Item items[] = {
        {cmd::kNew, "&New", {QKeySequence("Ctrl+N")}},
        {cmd::kOpen, "&Open...", {QKeySequence("Ctrl+O")}},
        {cmd::kSave, "&Save", {QKeySequence("Ctrl+S")}},
        {cmd::kSaveAs, "Save &As...", {QKeySequence("Ctrl+Shift+S")}},
        // The item's own text names Alt-X; Ctrl+Q works beside it.
        {cmd::kExit, "E&xit\tAlt-X", {QKeySequence("Alt+X"), QKeySequence("Ctrl+Q")}},
        {cmd::kAbout, "Tarn Frame Editor?", {QKeySequence("F1")}},
    };
    for (const Item& item : items) {
        QAction* action = window->commandAction(item.id);
        ASSERT_NE(action, nullptr) << item.id;
        EXPECT_EQ(action->text(), item.text);
        EXPECT_EQ(action->shortcuts(), item.keys) << item.text;
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
    }
    // No two items share a key.
    QList<QKeySequence> seen;
    for (QAction* action : window->findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(seen.contains(key)) << key.toString().toStdString();
            seen << key;
        }
    }
}

TEST_F(DesktopHabitsTest, TheMarkerFollowsTheChangeTestAsTheUserEdits) {
    startTitled();
    window->show();
    const QString caption = "Tarn Frame Editor (" + titledPath + ")";
    expectMarker(false, caption);

    // A pane edit shows at once; the working copy takes the pane only when a command reads it.
    form().stationList->setCurrentIndex(7);
    expectMarker(true, caption);
    EXPECT_EQ(state.docs.working.station(), 3);
    form().stationList->setCurrentIndex(3);
    expectMarker(false, caption);

    // Exactly the change test: the init command counts only with the dial-up modem.
    form().typeList->setCurrentIndex(1);
    expectMarker(true, caption);
    form().initCommandEdit->setText("ATDT123");
    expectMarker(true, caption);
    form().typeList->setCurrentIndex(0);
    expectMarker(false, caption);

    form().monitor16x20Radio->setChecked(true);
    expectMarker(true, caption);
    form().monitor4x32Radio->setChecked(true);
    expectMarker(false, caption);

    form().baudList->setCurrentIndex(7);
    expectMarker(true, caption);
    form().baudList->setCurrentIndex(5);
    expectMarker(false, caption);

    // The channel radios change the working copy at once.
    form().rs422Radio->click();
    expectMarker(true, caption);
    EXPECT_EQ(state.docs.working.channel(), 422);
    form().rs232Radio->click();
    form().typeList->setCurrentIndex(0);
    expectMarker(false, caption);
}

TEST_F(DesktopHabitsTest, TheMarkerFollowsFrameEditsAndTheFileCommands) {
    startTitled();
    activate();
    const QString caption = "Tarn Frame Editor (" + titledPath + ")";

    // Delete on a defined frame.
    form().frameList->setCurrentRow(2);
    form().frameList->setFocus();
    press(Qt::Key_Delete);
    expectMarker(true, caption);

    // Saved: unmarked again, the caption as before.
    window->command(cmd::kSave);
    expectMarker(false, caption);

    // The segment editor storing a frame, through Enter and through a double-click.
    dialogs.onEditFrame = [this](int n) {
        state.docs.working.record(n).setName("NEW");
        return true;
    };
    form().frameList->setCurrentRow(5);
    form().frameList->setFocus();
    press(Qt::Key_Return);
    expectMarker(true, caption);
    window->command(cmd::kSave);
    expectMarker(false, caption);
    emit form().frameList->itemDoubleClicked(form().frameList->item(6));
    EXPECT_EQ(state.docs.working.record(6).name(), "NEW");
    expectMarker(true, caption);

    // A failed save keeps it.
    ASSERT_TRUE(QFile::remove(titledPath));
    ASSERT_TRUE(QDir(dir.path()).mkdir("titled.frm"));
    window->command(cmd::kSave);
    EXPECT_EQ(ui.messages.back().text,
              "Can't save the frame file.\n" + titledPath.toStdString() + ": Is a directory");
    expectMarker(true, caption);

    // New without saving: a new, unchanged document.
    ui.answers = {Answer::No};
    window->command(cmd::kNew);
    expectMarker(false, "Tarn Frame Editor (untitled.frm)");
}

std::vector<QString> qtWarnings;

TEST_F(DesktopHabitsTest, TheMarkerSurvivesTheWindowBeingShown) {
    startTitled();
    form().stationList->setCurrentIndex(8);
    EXPECT_TRUE(window->isWindowModified());
    qtWarnings.clear();
    QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            qtWarnings.push_back(text);
        });
    window->show();
    const bool exposed = QTest::qWaitForWindowExposed(window);
    qInstallMessageHandler(before);
    ASSERT_TRUE(exposed);
    expectMarker(true, "Tarn Frame Editor (" + titledPath + ")");
    // Qt is not left to complain about a caption without a "[*]".
    for (const QString& text : qtWarnings) {
        EXPECT_FALSE(text.contains("[*]")) << text.toStdString();
    }
}

// The desktop's font, larger than the default, for one test.
class LargerFont {
  public:
    explicit LargerFont(double factor) : before_(QApplication::font()) {
        QFont f = before_;
        f.setPointSizeF(before_.pointSizeF() * factor);
        QApplication::setFont(f);
    }
    ~LargerFont() { QApplication::setFont(before_); }
    LargerFont(const LargerFont&) = delete;
    LargerFont& operator=(const LargerFont&) = delete;

  private:
    QFont before_;
};

// A font change reaches the window's size over a few rounds of layout requests.
void settle(QWidget& window) {
    int unchanged = 0;
    for (int i = 0; i < 50 && unchanged < 3; ++i) {
        const QSize size = window.size();
        const QSize minimum = window.minimumSize();
        QApplication::processEvents();
        unchanged = size == window.size() && minimum == window.minimumSize() ? unchanged + 1 : 0;
    }
}

void expectFixedSize(QWidget& window) {
    settle(window);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.size(), window.minimumSize());
    const QSize fixed = window.size();
    window.resize(fixed / 2);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), fixed);
}

// The frame list has room for a line with the widest name.
void expectFrameListFits(::Ui::RoDodozi& form) {
    const QFontMetrics fm(form.frameList->font());
    EXPECT_GE(form.frameList->viewport()->width(), fm.horizontalAdvance("63 MMMMMMMMMMMMMMM"));
}

// The widest texts the pane takes: a 15-character name, a long header, the longest BCC
// rule, the longest status text, the RS-422 Type items.
void showWidestTexts(MainWindow& window, ProgramState& state) {
    RecordView r = state.docs.working.record(63);
    r.setName("WWWWWWWWWWWWWWW");
    const std::uint8_t header[] = {16, 16, 16, 16, 16, 16, 16, 16};
    std::copy(std::begin(header), std::end(header), r.header().begin());
    r.tail()[0] = 3;
    r.tail()[1] = kBccMarker;
    r.bcc().setRule(8);
    r.setTxRx(2);
    window.form().frameList->item(63)->setText("63 WWWWWWWWWWWWWWW");
    window.form().frameList->setCurrentRow(63);
    window.setStatusText("CPU : Redundancy-B");
    window.form().rs422Radio->click();
}

TEST_F(DesktopHabitsTest, AFixedSizeWithoutMaximizing) {
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    expectFixedSize(*window);
    expectNothingClipped(*window);
    const QSize fixed = window->size();
    showWidestTexts(*window, state);
    settle(*window);
    EXPECT_EQ(window->size(), fixed);
    expectNothingClipped(*window);
}

TEST_F(DesktopHabitsTest, ALargerDesktopFontAtStartUp) {
    start();
    window->show();
    const QSize normal = window->size();
    window->hide();
    destroy();
    {
        LargerFont larger(1.6);
        start();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_GT(window->width(), normal.width());
        EXPECT_GT(window->height(), normal.height());
        expectFixedSize(*window);
        expectNothingClipped(*window);
        expectFrameListFits(form());
    }
    // The desktop back at its usual font: the window as if it had started with it.
    settle(*window);
    EXPECT_EQ(window->size(), normal);
    expectFixedSize(*window);
}

TEST_F(DesktopHabitsTest, TheDesktopFontChangingWhileRunning) {
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QSize normal = window->size();
    {
        LargerFont larger(1.6);
        settle(*window);
        EXPECT_GT(window->width(), normal.width());
        EXPECT_GT(window->height(), normal.height());
        expectFixedSize(*window);
        expectNothingClipped(*window);
        expectFrameListFits(form());
        // The room for the widest texts is there already: the window keeps its size.
        const QSize large = window->size();
        showWidestTexts(*window, state);
        settle(*window);
        EXPECT_EQ(window->size(), large);
        expectNothingClipped(*window);
        EXPECT_EQ(form().bccLabel->text(), "BCC: 2'S COMPLEMENT");
    }
    settle(*window);
    EXPECT_EQ(window->size(), normal);
    expectFixedSize(*window);
    expectNothingClipped(*window);
}

TEST_F(DesktopHabitsTest, TheAboutBoxShowsTheProgramsVersion) {
    AboutDialog about(nullptr);
    EXPECT_EQ(about.form().nameLabel->text(), "Tarn Frame Editor");
    EXPECT_EQ(about.form().versionLabel->text(), "Ver 2.1");
    EXPECT_EQ(about.form().dateLabel->text(), "2005.5.27");
    EXPECT_EQ(about.form().programVersionLabel->text(), QString("tarn-frame-editor ") + kVersion);
    EXPECT_TRUE(about.form().programVersionLabel->alignment() & Qt::AlignHCenter);
    // As --version prints it.
    EXPECT_EQ(parseEditorCommandLine({"tarn-frame-editor", "--version"}).output,
              about.form().programVersionLabel->text() + "\n");

    LargerFont larger(1.6);
    AboutDialog big(nullptr);
    big.show();
    expectNothingClipped(big);
}

}  // namespace
}  // namespace tarn::test

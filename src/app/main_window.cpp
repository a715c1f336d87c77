#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <array>
#include <utility>

#include "app/about_dialog.h"
#include "app/basic_pane.h"
#include "app/file_dialogs.h"
#include "app/port_dialog.h"
#include "document/frame_file.h"
#include "document/history_file.h"
#include "document/ui.h"
#include "editing/frame_file_check.h"
#include "editing/frame_summary.h"
#include "link/connection.h"
#include "link/link_context.h"
#include "ui_RoDodozi.h"

namespace tarn {

namespace {

constexpr const char* kCaption = "Tarn Frame Editor";

}  // namespace

MainWindow::MainWindow(ProgramState& state, Ui& ui, FileDialogs& files, QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      ui_(ui),
      files_(files),
      form_(std::make_unique<::Ui::RoDodozi>()),
      beep_([] { QApplication::beep(); }) {
    form_->setupUi(this);
    // A caption bar with system menu and minimize button; no maximize, no sizing border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowIcon(QIcon(":/Pelkor.svg"));

    // Room for the longest texts the controls take, in the desktop's font.
    const QFontMetrics fm = fontMetrics();
    form_->frameList->setMinimumWidth(fm.horizontalAdvance("63 MMMMMMMMMMMMMMM") +
                                      2 * fm.averageCharWidth() +
                                      style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    form_->frameList->setMinimumHeight(fm.lineSpacing() * 10);
    // The Type list keeps the width of its longest items when the channel changes.
    form_->typeList->addItems(
        {"Null Modem", "Dial-Up Modem", "Dial-up Modem", "Dedicated Modem", "RS 422", "RS 485"});
    form_->typeList->setMinimumWidth(form_->typeList->sizeHint().width());
    form_->typeList->clear();
    // The document keeps single-byte texts: offer only characters that have one.
    form_->initCommandEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression("[\\x{20}-\\x{7E}\\x{A0}-\\x{FF}]*"), form_->initCommandEdit));
    form_->initCommandEdit->setMinimumWidth(fm.horizontalAdvance(QString(24, 'M')) / 2);
    const int summaryWidth = std::max({fm.horizontalAdvance("Header:[DLE][DLE][DLE]["),
                                       fm.horizontalAdvance("Tailer:[DLE][DLE][DLE]["),
                                       fm.horizontalAdvance("BCC: 2'S COMPLEMENT"),
                                       fm.horizontalAdvance("Tx/Rx: Receive")});
    for (QLabel* label : form_->summaryGroup->findChildren<QLabel*>()) {
        label->setMinimumWidth(summaryWidth);
    }

    spare112_ = new QAction(this);
    spare112_->setObjectName("action112");
    spare112_->setProperty("commandId", cmd::kSpare112);
    spare113_ = new QAction(this);
    spare113_->setObjectName("action113");
    spare113_->setProperty("commandId", cmd::kSpare113);

    wireControls();
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

void MainWindow::wireControls() {
    for (QAction* action : findChildren<QAction*>()) {
        QVariant id = action->property("commandId");
        if (id.isValid()) {
            connect(action, &QAction::triggered, this, [this, id] { command(id.toInt()); });
        }
    }
    connect(form_->rs232Radio, &QRadioButton::clicked, this,
            [this] { rs232Clicked(*form_, state_.docs.working); });
    connect(form_->rs422Radio, &QRadioButton::clicked, this,
            [this] { rs422Clicked(*form_, state_.docs.working); });
    connect(form_->typeList, &QComboBox::currentIndexChanged, this,
            [this] { typeNotified(*form_, state_.docs.working); });
    connect(form_->frameList, &QListWidget::itemSelectionChanged, this, [this] {
        int n = selectedFrame();
        if (n >= 0) {
            showFrameSummary(n);
        }
    });
    connect(form_->frameList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { editFrame(form_->frameList->row(item)); });
}

QAction* MainWindow::commandAction(int id) const {
    for (QAction* action : findChildren<QAction*>()) {
        if (action->property("commandId") == id) {
            return action;
        }
    }
    return nullptr;
}

void MainWindow::initialise() {
    setStatusText(QString());
    // The monitor settings start with their initial values as part of the program state.

    if (!readHistoryFile(state_.history, state_.filesDir)) {
        state_.history.clear();
    }
    if (!isUntitled(state_.history) && !confirmFrameFile(historyPath(state_.history), ui_)) {
        state_.history.clear();  // not opened: the editor starts untitled
    }
    if (isUntitled(state_.history) ||
        !openFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        resetDocument(state_.docs);
    }
    copySavedToWorking(state_.docs);

    initPaneLists(*form_, state_.docs.working);
    fillStationList(*form_);
    form_->initCommandEdit->setMaxLength(23);
    showDocument(*form_, state_.docs.working);
    showTitle();
    form_->stationList->setFocus(Qt::OtherFocusReason);

    setConnectedMenus(false);
    form_->actionFlashWrite->setEnabled(state_.library.loaded);
    initialised_ = true;
}

void MainWindow::setConnectedMenus(bool connected) {
    form_->actionConnect->setEnabled(!connected);
    for (QAction* action :
         {form_->actionDisconnect, form_->actionRead, form_->actionWrite, form_->actionRunStop,
          spare112_, spare113_, form_->actionOnlineChangeMode, form_->menuFlashMemory->menuAction(),
          form_->actionReceiveFrame}) {
        action->setEnabled(connected);
    }
}

void MainWindow::enableFlashWrite() {
    form_->actionFlashWrite->setEnabled(true);
}

void MainWindow::setStatusText(const QString& text) {
    form_->statusLabel->setText(text);
}

void MainWindow::showTitle() {
    setWindowTitle(QString::fromLocal8Bit(titleCaption(kCaption, state_.history)));
}

void MainWindow::refreshDocument() {
    showDocument(*form_, state_.docs.working);
}

int MainWindow::selectedFrame() const {
    const QModelIndexList rows = form_->frameList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainWindow::showFrameSummary(int index) {
    // Start from the labels as they stand: a BCC rule without a name keeps the text shown.
    FrameSummary labels = summaryLabels(*form_);
    tarn::showFrameSummary(labels, std::as_const(state_.docs.working).record(index));
    setSummaryLabels(*form_, labels);
}

void MainWindow::command(int id) {
    // Between showing the window and its initialisation there are no documents to work on.
    if (!initialised_) {
        return;
    }
    switch (id) {
        case cmd::kNew:
            newCommand();
            break;
        case cmd::kOpen:
            openCommand();
            break;
        case cmd::kSave:
            saveCommand();
            break;
        case cmd::kSaveAs:
            saveAsCommand();
            break;
        case cmd::kOpenLib:
            if (dialogs_.openLib && dialogs_.openLib()) {
                enableFlashWrite();
            }
            break;
        case cmd::kExit:
        case cmd::kClose:
            close();
            break;
        case cmd::kConnect:
            connectCommand();
            break;
        case cmd::kDisconnect:
            disconnectCommand();
            break;
        case cmd::kRead:
            readPane(*form_, state_.docs.working);
            runDialog(dialogs_.read);
            break;
        case cmd::kWrite:
            readPane(*form_, state_.docs.working);
            runDialog(dialogs_.write);
            break;
        case cmd::kRunStop:
            runDialog(dialogs_.runStop);
            break;
        case cmd::kOnlineChangeMode:
            runDialog(dialogs_.onlineChangeMode);
            break;
        case cmd::kFlashInfo:
            runDialog(dialogs_.flashInfo);
            break;
        case cmd::kFlashWrite:
            runDialog(dialogs_.flashWrite);
            break;
        case cmd::kPort:
            portCommand();
            break;
        case cmd::kReceiveFrame:
            runDialog(dialogs_.receiveMonitor);
            break;
        case cmd::kSendFrame:
            runDialog(dialogs_.sendMonitor);
            break;
        case cmd::kAbout: {
            AboutDialog about(this);
            about.exec();
            break;
        }
        case cmd::kTab:
            focusCycle();
            break;
        case cmd::kDelete:
            clearSelectedFrame();
            break;
        case cmd::kEnter:
            if (focusWidget() == form_->frameList) {
                int n = selectedFrame();
                editFrame(n < 0 ? 0 : n);
            }
            break;
        default:
            break;  // 112, 113 and unknown numbers do nothing
    }
}

void MainWindow::runDialog(const std::function<void()>& dialog) {
    if (dialog) {
        dialog();
    }
}

// --- Keyboard -------------------------------------------------------------------------------

int MainWindow::acceleratorFor(const QKeyEvent& key) const {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    switch (key.key()) {
        case Qt::Key_X:
            return mods == Qt::AltModifier ? cmd::kExit : 0;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return mods == Qt::NoModifier ? cmd::kEnter : 0;
        case Qt::Key_Tab:
            return mods == Qt::NoModifier ? cmd::kTab : 0;
        case Qt::Key_Delete:
            return mods == Qt::NoModifier ? cmd::kDelete : 0;
        default:
            return 0;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) {
        return QMainWindow::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // The window has no dialog navigation of its own: backward Tab does nothing.
    const bool backtab = key->key() == Qt::Key_Backtab;
    int id = acceleratorFor(*key);
    // A menu bar reached by the keyboard opens its highlighted menu with Enter.
    if (id == cmd::kEnter && qobject_cast<QMenuBar*>(watched) != nullptr) {
        id = 0;
    }
    if (id == 0 && !backtab) {
        return QMainWindow::eventFilter(watched, event);
    }
    if (type == QEvent::ShortcutOverride) {
        // Keep the key away from the control (a line edit would take Delete for itself).
        event->accept();
        return true;
    }
    if (id != 0) {
        command(id);
    }
    return true;
}

void MainWindow::focusCycle() {
    const std::array<QWidget*, 11> ring = {
        form_->stationList, form_->typeList,     form_->baudList,         form_->dataBitsList,
        form_->parityList,  form_->stopBitsList, form_->monitor4x32Radio, form_->monitor16x20Radio,
        form_->rs232Radio,  form_->rs422Radio,   form_->frameList};
    QWidget* current = focusWidget();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i] == current) {
            ring[(i + 1) % ring.size()]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    beep_();
}

// --- Frame list -----------------------------------------------------------------------------

void MainWindow::refreshFrame(int index) {
    form_->frameList->item(index)->setText(frameListLine(state_.docs.working, index));
    form_->frameList->setCurrentRow(index);
    showFrameSummary(index);
    form_->frameList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::editFrame(int index) {
    if (index < 0 || index >= kRecordCount) {
        return;
    }
    if (dialogs_.segmentEditor) {
        dialogs_.segmentEditor(index);
    }
    refreshFrame(index);
}

void MainWindow::clearSelectedFrame() {
    if (focusWidget() != form_->frameList) {
        return;
    }
    int n = selectedFrame();
    if (n < 0) {
        return;
    }
    clearFrame(state_.docs, n);
    refreshFrame(n);
}

// --- Online and options ---------------------------------------------------------------------

namespace {

// Passes everything on; the first message after the port has closed is preceded by
// `onClosed`, so the menu shows the disconnected state before the final message appears.
class ClosingWatchUi : public ForwardingUi {
  public:
    ClosingWatchUi(Ui& inner, const LinkPort& port, std::function<void()> onClosed)
        : ForwardingUi(inner), port_(port), onClosed_(std::move(onClosed)) {}

    // Runs `onClosed` if the port has closed and it has not run yet.
    void notice() {
        if (onClosed_ && !port_.isOpen()) {
            auto f = std::move(onClosed_);
            onClosed_ = nullptr;
            f();
        }
    }

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        notice();
        return ForwardingUi::showMessage(text, caption, icon, buttons);
    }

  private:
    const LinkPort& port_;
    std::function<void()> onClosed_;
};

}  // namespace

void MainWindow::connectCommand() {
    if (state_.linkPort == nullptr || state_.clock == nullptr) {
        return;
    }
    LinkContext ctx(*state_.linkPort, *state_.clock, ui_, state_.linkBusy);
    if (!connectLink(ctx, state_.comPort, state_.cpuMode)) {
        return;
    }
    setConnectedMenus(true);
    static const std::array<const char*, 3> kCpuStatus = {"CPU : Single", "CPU : Redundancy-A",
                                                          "CPU : Redundancy-B"};
    const int mode = state_.cpuMode;
    setStatusText(mode >= 0 && mode <= 2 ? kCpuStatus[static_cast<std::size_t>(mode)] : "");
}

void MainWindow::disconnectCommand() {
    if (state_.linkPort == nullptr || state_.clock == nullptr) {
        return;
    }
    if (!state_.linkPort->isOpen()) {
        return;  // nothing to leave (the command is greyed then)
    }
    ClosingWatchUi watch(ui_, *state_.linkPort, [this] {
        setConnectedMenus(false);
        setStatusText(QString());
    });
    LinkContext ctx(*state_.linkPort, *state_.clock, watch, state_.linkBusy);
    disconnectLink(ctx);
    watch.notice();
}

void MainWindow::portCommand() {
    runPortDialog(this, state_.comPort, state_.cpuMode, comDevices_);
}

// --- File commands --------------------------------------------------------------------------

bool MainWindow::offerSave(SaveFailure failure) {
    if (isUnchanged(state_.docs)) {
        return true;
    }
    Answer a = ui_.showMessage("Save current file before closing?", "Computer Link", Icon::Question,
                               Buttons::YesNoCancel);
    if (a == Answer::Cancel) {
        return false;
    }
    if (a == Answer::No) {
        return true;
    }
    if (isUntitled(state_.history)) {
        if (!runSaveAsDialog(files_, ui_, state_.history)) {
            return false;
        }
        if (!saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
            if (failure == SaveFailure::ForgetName) {
                state_.history.clear();
            }
            return false;
        }
        return true;
    }
    return saveFrameFile(state_.docs, state_.history, state_.comPort, ui_);
}

void MainWindow::newCommand() {
    readPane(*form_, state_.docs.working);
    if (!offerSave(SaveFailure::ForgetName)) {
        return;
    }
    state_.history.clear();
    resetDocument(state_.docs);
    copySavedToWorking(state_.docs);
    showTitle();
    showDocument(*form_, state_.docs.working);
}

void MainWindow::openCommand() {
    readPane(*form_, state_.docs.working);
    if (!offerSave(SaveFailure::KeepName)) {
        return;
    }
    const HistoryRecord before = state_.history;
    if (!runOpenDialog(files_, ui_, state_.history)) {
        return;
    }
    const bool exists = QFileInfo::exists(historyPath(state_.history));
    if (exists && !confirmFrameFile(historyPath(state_.history), ui_)) {
        state_.history = before;  // as if the dialog had been cancelled
        return;
    }
    if (!exists) {
        // A new document that already carries the chosen name; written at the first Save.
        resetDocument(state_.docs);
    } else if (!openFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        resetDocument(state_.docs);
    }
    copySavedToWorking(state_.docs);
    showTitle();
    showDocument(*form_, state_.docs.working);
}

void MainWindow::saveCommand() {
    if (isUntitled(state_.history) && !runSaveAsDialog(files_, ui_, state_.history)) {
        return;
    }
    readPane(*form_, state_.docs.working);
    if (saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        showTitle();
    }
}

void MainWindow::saveAsCommand() {
    if (!runSaveAsDialog(files_, ui_, state_.history)) {
        return;
    }
    readPane(*form_, state_.docs.working);
    if (saveFrameFile(state_.docs, state_.history, state_.comPort, ui_)) {
        showTitle();
    }
}

bool MainWindow::closingFlow() {
    // The same prompt as before New and Open; a failed save keeps the chosen name.
    readPane(*form_, state_.docs.working);
    return offerSave(SaveFailure::KeepName);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (exited_ || !initialised_) {
        // Nothing was read yet, so nothing is asked or written back.
        event->accept();
        return;
    }
    // A close request that arrives while an exchange waits for the module waits too: the
    // documents and the port stay as they are until the exchange has ended.
    if (state_.linkBusy || !closingFlow()) {
        event->ignore();
        return;
    }
    event->accept();
    exitFlow();
}

void MainWindow::exitFlow() {
    exited_ = true;
    state_.library = LibraryState{};
    // The old history file stays as it was when the new one cannot be written.
    historyLost_ = !saveHistoryFile(state_.history, state_.filesDir, ui_);
}

}  // namespace tarn

#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <array>
#include <utility>

#include "app/accelerators.h"
#include "app/basic_pane.h"
#include "app/command_menu.h"
#include "app/link_controller.h"
#include "app/menu_states.h"
#include "app/modified_marker.h"
#include "document/frame_file.h"
#include "ui_RoDodozi.h"
#include "widgets/dialog_focus.h"
#include "widgets/list_selection.h"

namespace tarn {

MainWindow::MainWindow(ProgramState& state, Ui& ui, FileDialogs& files, LinkController& link,
                       QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      link_(link),
      files_(state, ui, files, *this),
      form_(std::make_unique<::Ui::RoDodozi>()),
      beep_([] { QApplication::beep(); }) {
    form_->setupUi(this);
    addCommandActions(*form_, *this);
    setUpControls();
    wireControls();
    updateMenus();
    qApp->installEventFilter(this);
    returnKeyboardToOwners();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::setUpControls() {
    // A caption bar with system menu and minimize button; no maximize, no sizing border.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowIcon(QIcon(":/Pelkor.svg"));
    preparePaneControls(*form_);
    fitPaneToFont(*form_, fontMetrics(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void MainWindow::wireControls() {
    for (QAction* action : commandActions()) {
        const int id = action->property("commandId").toInt();
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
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
    connect(&link_, &LinkController::connectionChanged, this, &MainWindow::connectionChanged);
    connect(&link_, &LinkController::statusChanged, this, &MainWindow::showLinkStatus);

    // Every edit of the pane shows at once whether the document now counts as changed.
    for (QComboBox* list : {form_->stationList, form_->typeList, form_->baudList,
                            form_->dataBitsList, form_->parityList, form_->stopBitsList}) {
        connect(list, &QComboBox::currentIndexChanged, this, &MainWindow::showModified);
    }
    for (QRadioButton* radio : {form_->rs232Radio, form_->rs422Radio, form_->monitor4x32Radio,
                                form_->monitor16x20Radio}) {
        connect(radio, &QRadioButton::toggled, this, &MainWindow::showModified);
    }
    connect(form_->initCommandEdit, &QLineEdit::textChanged, this, &MainWindow::showModified);
}

void MainWindow::setDialogs(EditorDialogs& dialogs) {
    dialogs_ = &dialogs;
}

QList<QAction*> MainWindow::commandActions() const {
    QList<QAction*> out;
    for (QAction* action : findChildren<QAction*>()) {
        if (action->property("commandId").isValid()) {
            out << action;
        }
    }
    return out;
}

QAction* MainWindow::commandAction(int id) const {
    for (QAction* action : commandActions()) {
        if (action->property("commandId") == id) {
            return action;
        }
    }
    return nullptr;
}

void MainWindow::initialise(const QString& startFile) {
    setStatusText(QString());
    files_.start(startFile);

    initPaneLists(*form_, state_.docs.working);
    fillStationList(*form_);
    form_->initCommandEdit->setMaxLength(FrameDocument::kInitCommandSize - 1);
    showDocument();
    showTitle();
    form_->stationList->setFocus(Qt::OtherFocusReason);

    libraryLoaded_ = state_.library.loaded;
    setConnectedMenus(false);
    initialised_ = true;
}

void MainWindow::setConnectedMenus(bool connected) {
    connected_ = connected;
    updateMenus();
}

void MainWindow::updateMenus() {
    const MenuConditions conditions{connected_, libraryLoaded_, history_.canUndo(),
                                    history_.canRedo()};
    for (QAction* action : commandActions()) {
        action->setEnabled(commandEnabled(action->property("commandId").toInt(), conditions));
    }
    for (const SubmenuRow& submenu : submenuTable()) {
        QAction* item = menuAt(*form_, submenu.menu)->menuAction();
        item->setEnabled(allows(submenu.enabling, conditions));
    }
}

void MainWindow::connectionChanged(bool connected) {
    setConnectedMenus(connected);
    showLinkStatus();
}

void MainWindow::showLinkStatus() {
    setStatusText(link_.statusText());
    form_->slotStatusLabel->setText(link_.slotText());
    // While Connect waits the window takes no input: the pointer says so, and the bottom
    // line is painted now, before the wait begins.
    if (link_.connecting() != busyPointer_) {
        busyPointer_ = link_.connecting();
        if (busyPointer_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }
    if (busyPointer_ && isVisible()) {
        form_->statusLabel->repaint();
    }
}

void MainWindow::setStatusText(const QString& text) {
    form_->statusLabel->setText(text);
}

void MainWindow::readPane() {
    tarn::readPane(*form_, state_.docs.working);
}

void MainWindow::showDocument() {
    // A document shown afresh (created, opened or read) starts a history of its own.
    history_.clear();
    tarn::showDocument(*form_, state_.docs.working);
    updateMenus();
}

void MainWindow::showTitle() {
    caption_ = QString::fromLocal8Bit(titleCaption("Tarn Frame Editor", state_.history));
    showModified();
}

void MainWindow::showModified() {
    if (caption_.isNull()) {
        return;  // no caption and no documents before the initialisation
    }
    showCaption(*this, caption_, changedWithPane(*form_, state_.docs));
}

int MainWindow::selectedFrame() const {
    return selectedRow(form_->frameList);
}

void MainWindow::showFrameSummary(int index) {
    tarn::showFrameSummary(*form_, state_.docs.working, index);
}

void MainWindow::command(int id) {
    // Between showing the window and its initialisation there are no documents to work on.
    if (!initialised_ || dialogs_ == nullptr) {
        return;
    }
    const CommandRow* row = findCommand(id);
    if (row == nullptr || row->run == nullptr) {
        return;  // 112, 113 and unknown numbers do nothing
    }
    row->run(*this);
    // Whatever the command changed, the caption says whether the document is changed now.
    showModified();
}

void MainWindow::libraryOpened() {
    libraryLoaded_ = true;  // for the rest of the run
    updateMenus();
}

void MainWindow::editSelectedFrame() {
    if (focusWidget() == form_->frameList) {
        int n = selectedFrame();
        editFrame(n < 0 ? 0 : n);
    }
}

void MainWindow::undoFrameChange() {
    showHistoryStep(history_.undo(state_.docs.working));
}

void MainWindow::redoFrameChange() {
    showHistoryStep(history_.redo(state_.docs.working));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) {
        return QMainWindow::eventFilter(watched, event);
    }
    const int id = windowKeyCommand(*static_cast<QKeyEvent*>(event),
                                    qobject_cast<QMenuBar*>(watched) != nullptr);
    if (id == kKeyForTheControl) {
        return QMainWindow::eventFilter(watched, event);
    }
    if (type == QEvent::ShortcutOverride) {
        // Keep the key away from the control (a line edit would take Delete for itself).
        event->accept();
    } else if (id == kKeyBackwardTab) {
        focusCycle(-1);
    } else if (id != kKeySwallowed) {
        command(id);
    }
    return true;
}

void MainWindow::focusCycle(int step) {
    const std::array<QWidget*, kTabRingSize> ring = tabRing(*form_);
    QWidget* current = focusWidget();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i] == current) {
            const auto size = static_cast<std::ptrdiff_t>(ring.size());
            const auto next = (static_cast<std::ptrdiff_t>(i) + step + size) % size;
            ring[static_cast<std::size_t>(next)]->setFocus(step < 0 ? Qt::BacktabFocusReason
                                                                    : Qt::TabFocusReason);
            return;
        }
    }
    beep_();
}

void MainWindow::refreshFrame(int index) {
    form_->frameList->item(index)->setText(frameListLine(state_.docs.working, index));
    form_->frameList->setCurrentRow(index);
    showFrameSummary(index);
    form_->frameList->setFocus(Qt::OtherFocusReason);
    showModified();
}

void MainWindow::editFrame(int index) {
    if (index < 0 || index >= kRecordCount || dialogs_ == nullptr) {
        return;
    }
    const RecordBytes before = recordBytes(state_.docs.working.record(index));
    if (dialogs_->editFrame(index)) {
        history_.noteChange(index, before, state_.docs.working);
    }
    // Whatever the editor did, the line and the summary show the record as it is now.
    refreshFrame(index);
    updateMenus();
}

void MainWindow::clearSelectedFrame() {
    if (focusWidget() != form_->frameList) {
        return;
    }
    int n = selectedFrame();
    if (n < 0) {
        return;
    }
    const RecordBytes before = recordBytes(state_.docs.working.record(n));
    clearFrame(state_.docs, n);
    history_.noteChange(n, before, state_.docs.working);
    refreshFrame(n);
    updateMenus();
}

void MainWindow::showHistoryStep(int index) {
    if (index >= 0) {
        refreshFrame(index);
    }
    updateMenus();
}

void MainWindow::setVisible(bool visible) {
    if (visible && windowHandle() == nullptr) {
        // A native window made while the marker is set wants a "[*]" in windowTitle();
        // showEvent() sets the marker again once it exists.
        setAttribute(Qt::WA_WindowModified, false);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    showModified();  // the native window has just taken the bare caption
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new desktop font: room for the longest texts again, and the fixed size follows.
        fitPaneToFont(*form_, fontMetrics(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // Some controls keep size hints from the old font (a list's minimum size, an empty
        // label); what a change of style does makes them measure again.
        for (QWidget* child : findChildren<QWidget*>()) {
            QEvent measureAgain(QEvent::StyleChange);
            QCoreApplication::sendEvent(child, &measureAgain);
        }
    }
}

bool MainWindow::closeForStopSignal(std::string_view why) {
    // The start-up reads the history and the document first, so that the close writes
    // them back as after any start.
    if (link_.busy() || !initialised_) {
        return false;
    }
    if (!exited_) {
        files_.keepUnsaved(why);
        exited_ = true;
        link_.leaveModule();
        historyLost_ = !files_.leave();
    }
    close();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (exited_ || !initialised_) {
        // Nothing was read yet, so nothing is asked or written back.
        event->accept();
        return;
    }
    // A close request that arrives while an exchange waits for the module waits too: the
    // documents and the port stay as they are until the exchange has ended.
    if (link_.busy() || !files_.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    exited_ = true;
    // The module's session ends as Disconnect ends it; only a failure says anything.
    link_.leaveModule();
    historyLost_ = !files_.leave();
}

}  // namespace tarn

#include "app/editor_ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringDecoder>
#include <algorithm>
#include <iostream>

#include "cli/terminal_text.h"
#include "link/select_cpu_dialog.h"
#include "link/working_dialog.h"
#include "process/stop_signals.h"

namespace tarn {

namespace {

// A window that takes input shows the normal pointer, also while the main window shows the
// wait pointer (Connect waiting for the module): the message of that very wait, or the CPU
// choice it asks for, must not look busy.
class NormalPointer {
  public:
    NormalPointer() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
        if (pushed_) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    ~NormalPointer() {
        if (pushed_) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

  private:
    bool pushed_;
};

// Messages carry paths (UTF-8 here) and document texts (single bytes, shown as Latin-1
// everywhere in the editor); a text that is not valid UTF-8 is taken byte for byte.
QString fromBytes(std::string_view s) {
    // The view takes the length from `s`, because a string_view need not end in a null byte.
    const QByteArrayView bytes(s.data(), static_cast<qsizetype>(s.size()));
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. A lone byte E9 is therefore invalid UTF-8 and comes out as "é" through Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy that converts only when it is assigned to a QString. With `auto`
    // here, hasError() would be asked before anything had been decoded.
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

}  // namespace

EditorUi::EditorUi(QWidget* owner) : owner_(owner) {}

EditorUi::~EditorUi() {
    if (working_) {
        working_->finish();
    }
}

// An open modal dialog comes first, so that a message stands in front of it and not behind it on
// the main window. owner_ is a QPointer and turns null when its widget is destroyed; the box then
// simply has no parent.
QWidget* EditorUi::currentOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return owner_;
}

Answer EditorUi::showMessage(std::string_view text, std::string_view caption, Icon icon,
                             Buttons buttons) {
    if (StopSignals::caught() != 0) {
        return unattendedMessage(text, caption, buttons);
    }
    const NormalPointer pointer;
    QMessageBox box(currentOwner());
    box.setWindowTitle(fromBytes(caption));
    box.setText(fromBytes(text));
    switch (icon) {
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
            break;
        case Buttons::YesNoDefaultNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return Answer::Ok;
    }
}

Answer EditorUi::unattendedMessage(std::string_view text, std::string_view caption,
                                   Buttons buttons) {
    // A stop signal is closing the editor: no one is there to answer, so the message goes to
    // standard error and a question takes the answer of its Escape key.
    // Names in it come from outside: their control characters are shown, not sent.
    std::string line = shownText(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "tarn-frame-editor: " << shownName(caption) << ": " << line << std::endl;
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoDefaultNo:
            return Answer::No;
        case Buttons::OkCancel:
        case Buttons::YesNoCancel:
            return Answer::Cancel;
    }
    return Answer::Cancel;
}

void EditorUi::openWorking(std::string_view caption, std::string_view text, bool& cancelFlag) {
    if (working_) {
        working_->finish();
    }
    cancelFlag_ = &cancelFlag;
    working_ = new WorkingDialog(currentOwner(), fromBytes(caption), fromBytes(text), cancelFlag);
    working_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void EditorUi::setWorkingRate(int rate) {
    if (working_) {
        working_->setRate(rate);
    }
}

void EditorUi::closeWorking() {
    if (working_) {
        working_->finish();
    }
    working_ = nullptr;
    cancelFlag_ = nullptr;
}

void EditorUi::serveMessages() {
    // A stop signal cancels the transfer as the dialog's Cancel button does.
    if (working_ && cancelFlag_ != nullptr && StopSignals::caught() != 0) {
        *cancelFlag_ = true;
    }
    // While a transfer's working dialog is up, only its Cancel button takes input: nothing
    // else may start a second exchange on the port.
    const bool restrict = !working_.isNull();
    if (restrict) {
        filtering_ = true;
        qApp->installEventFilter(this);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (restrict) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
}

void EditorUi::keepPainted() {
    // Paint and timers only: user input stays queued until the exchange serves it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool EditorUi::chooseCpu(int& cpuMode) {
    if (StopSignals::caught() != 0) {
        return false;  // as its Cancel: no one is there to choose
    }
    const NormalPointer pointer;
    return runSelectCpuDialog(currentOwner(), cpuMode);
}

bool EditorUi::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets an event through. Painting and timers pass here, and so does anything
    // sent to an object that is not a widget.
    if (!filtering_ || !isUserInput(event->type()) || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf() does not count the dialog as its own ancestor, hence the separate comparison.
    if (working_ && (widget == working_ || working_->isAncestorOf(widget))) {
        return false;
    }
    return true;
}

}  // namespace tarn

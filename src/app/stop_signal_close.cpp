#include "app/stop_signal_close.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QWidget>

#include "app/link_controller.h"
#include "app/main_window.h"
#include "link/select_cpu_dialog.h"
#include "monitor/monitor_window.h"

namespace tarn {

namespace {

// Often enough that a close is not felt to wait; a transfer's cancel takes longer anyway.
constexpr int kStepMs = 20;

}  // namespace

StopSignalClose::StopSignalClose(MainWindow& window, const LinkController& link, QString filesDir)
    : window_(window), link_(link), filesDir_(std::move(filesDir)) {
    steps_.setInterval(kStepMs);
    connect(&steps_, &QTimer::timeout, this, &StopSignalClose::step);
    if (const int fd = StopSignals::wakeDescriptor(); fd >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignalClose::caught);
    } else {
        // No descriptor to wake on: look now and then instead.
        steps_.start();
    }
}

StopSignalClose::~StopSignalClose() = default;

void StopSignalClose::caught() {
    char drain[64];
    while (::read(StopSignals::wakeDescriptor(), drain, sizeof drain) > 0) {
    }
    if (StopSignals::caught() != 0 && !steps_.isActive()) {
        steps_.start();
    }
}

void StopSignalClose::step() {
    signal_ = StopSignals::caught();
    if (signal_ == 0) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* monitor = qobject_cast<MonitorWindow*>(modal)) {
        // A running capture is stopped before its window can go, as its Stop and Cancel.
        if (monitor->session().capturing()) {
            monitor->pressStop();
        } else {
            monitor->keepCapture(filesDir_.isEmpty() ? QDir::currentPath() : filesDir_,
                                 "stopped by " + signalName(signal_));
            monitor->pressCancel();
        }
        return;
    }
    // A transfer under way was cancelled (EditorUi); the window it runs in goes once it has
    // ended. What the exchange itself asks (a message, the CPU at Connect) is answered now.
    const bool asked =
        qobject_cast<QMessageBox*>(modal) != nullptr || qobject_cast<SelectCpuDialog*>(modal);
    if (link_.busy() && !asked) {
        return;
    }
    if (modal != nullptr) {
        modal->close();  // as its Escape or close box: a question answered No or Cancel
        return;
    }
    if (window_.closeForStopSignal("stopped by " + signalName(signal_))) {
        steps_.stop();
    }
}

}  // namespace tarn

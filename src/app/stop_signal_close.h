#pragma once

// The editor's answer to a stop signal (SIGTERM from a session's end or kill, SIGHUP from a
// closing terminal, SIGINT from Ctrl-C there): the editor closes as a window close would, but
// asks nothing, for no one is there to answer. A transfer under way is cancelled as its
// working dialog's Cancel would (EditorUi), an open window is left as its Escape would leave
// it (a running capture stopped first), then the main window closes with a changed document
// kept in a file of its own. The program then ends with 128 + the signal.

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>

#include "process/stop_signals.h"

namespace tarn {

class LinkController;
class MainWindow;

class StopSignalClose : public QObject {
    Q_OBJECT

  public:
    // `filesDir`: where a monitor's capture is kept (the current directory when empty).
    StopSignalClose(MainWindow& window, const LinkController& link, QString filesDir = {});
    ~StopSignalClose() override;

    // The signal that closed the editor; 0 when none came.
    int signal() const { return signal_; }
    // How the program ends: 128 + the signal after one, else `status`.
    int exitStatus(int status) const { return signal_ != 0 ? signalExitStatus(signal_) : status; }

  private:
    void caught();
    // One step towards the close; the timer calls it again until the window has closed.
    void step();

    StopSignals signals_;
    MainWindow& window_;
    const LinkController& link_;
    QString filesDir_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer steps_;
    int signal_ = 0;
};

}  // namespace tarn

#pragma once

// The connection's lifetime, apart from any window: Connect, Disconnect, running the
// exchanges of the dialogs under the busy rule, and noticing that the port has closed,
// whoever closed it (Disconnect, the send monitor's Cancel), or that its device has gone (an
// unplugged adapter, a device server that hung up), which closes it. The menu follows
// connectionChanged().

#include <QObject>
#include <QString>
#include <functional>

namespace tarn {

class Clock;
class LinkContext;
class LinkPort;
class Ui;
struct ProgramState;

// "CPU : Single", "CPU : Redundancy-A" or "CPU : Redundancy-B" for `cpuMode` 0, 1 or 2.
QString cpuStatusText(int cpuMode);

class LinkController : public QObject {
    Q_OBJECT

  public:
    // Every exchange runs on `port` and measures its time limits with `clock`; both stay the
    // program state's link (state.linkPort, state.clock) while the controller lives.
    LinkController(ProgramState& state, LinkPort& port, Clock& clock, Ui& ui,
                   QObject* parent = nullptr);
    ~LinkController() override;

    bool connected() const { return connected_; }
    // Whether the port is open: by Connect, or by a send monitor that opened it itself.
    bool portOpen() const;
    // While an exchange runs on the port nothing may start another; the window stays open.
    bool busy() const;
    // While Connect runs, "Connecting to COM2 (/dev/ttyUSB0)…" (the port and the device it
    // stands for); then the CPU status of the open connection; empty while not connected.
    QString statusText() const;
    // True while Connect waits for the port and the module: the window shows it is busy.
    bool connecting() const { return connecting_; }
    // Beside it: the online windows' shared slot ("SLOT 2"), empty while not connected.
    QString slotText() const;

    // Connect: opens the port of `comPort` unless it is open, asks for the CPU of a
    // redundant controller and greets the module. False when any step failed (the port is
    // closed then and the messages have been shown).
    bool connectModule();
    // Disconnect: says goodbye and releases the port. The connection ends only when the
    // port has closed, and then before the final message appears.
    void disconnectModule();
    // The disconnect of Exit and of closing the window: as Disconnect, but its messages are
    // shown only when it fails. Does nothing while not connected.
    void leaveModule();
    // Runs one exchange of a dialog on the link. False when another exchange is running
    // (nothing is sent) or when the exchange gives false. Should the port close on the way, or
    // its device go (the port is then closed), the connection ends before the next message
    // appears.
    bool run(const std::function<bool(LinkContext&)>& exchange);

  signals:
    void connectionChanged(bool connected);
    // statusText() or slotText() may say something else now (an exchange has started or ended,
    // a window may have taken another slot for it).
    void statusChanged();

  private:
    void setConnected(bool connected);
    bool runWith(Ui& ui, const std::function<bool(LinkContext&)>& exchange);

    ProgramState& state_;
    LinkPort& port_;
    Clock& clock_;
    Ui& ui_;
    bool connected_ = false;
    bool connecting_ = false;
};

}  // namespace tarn

#include "app/link_controller.h"

#include <string>
#include <utility>
#include <vector>

#include "link/connection.h"
#include "link/link_context.h"
#include "seams/forwarding_ui.h"
#include "serial/com_port.h"
#include "state/program_state.h"

namespace tarn {

namespace {

// Passes everything on; the first message after the port has closed is preceded by
// `onClosed`, so the menu shows the disconnected state before the message appears. A port
// whose device has gone is closed here: nothing more can pass on it, and the menu must not
// offer what needs it (Disconnect among them) while the message saying so is up.
class PortClosedWatch : public ForwardingUi {
  public:
    PortClosedWatch(Ui& inner, LinkPort& port, std::function<void()> onClosed)
        : ForwardingUi(inner), port_(port), onClosed_(std::move(onClosed)) {}

    // Runs `onClosed` if the port has closed (or its device has gone) and it has not run yet.
    void notice() {
        if (onClosed_ && port_.isOpen() && !port_.lineFailure().empty()) {
            port_.close();
        }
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
    LinkPort& port_;
    std::function<void()> onClosed_;
};

// Keeps every message back; the owner replays them when they are wanted after all.
class HeldMessages : public ForwardingUi {
  public:
    using ForwardingUi::ForwardingUi;

    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        // The texts are copied because the views may not outlive this call. The exchange gets Ok
        // at once, whichever buttons were asked for.
        held_.push_back({std::string(text), std::string(caption), icon, buttons});
        return Answer::Ok;
    }
    void replay() {
        for (const Held& m : held_) {
            // The answers are dropped: the exchange that asked has already ended.
            ForwardingUi::showMessage(m.text, m.caption, m.icon, m.buttons);
        }
        held_.clear();
    }

  private:
    struct Held {
        std::string text;
        std::string caption;
        Icon icon;
        Buttons buttons;
    };
    std::vector<Held> held_;
};

}  // namespace

QString cpuStatusText(int cpuMode) {
    switch (cpuMode) {
        case 0:
            return "CPU : Single";
        case 1:
            return "CPU : Redundancy-A";
        case 2:
            return "CPU : Redundancy-B";
        default:
            return {};
    }
}

LinkController::LinkController(ProgramState& state, LinkPort& port, Clock& clock, Ui& ui,
                               QObject* parent)
    : QObject(parent), state_(state), port_(port), clock_(clock), ui_(ui) {
    state_.linkPort = &port_;
    state_.clock = &clock_;
}

LinkController::~LinkController() {
    // The state may outlive the port and the clock: it must not point at them afterwards.
    if (state_.linkPort == &port_) {
        state_.linkPort = nullptr;
    }
    if (state_.clock == &clock_) {
        state_.clock = nullptr;
    }
}

bool LinkController::portOpen() const {
    return port_.isOpen();
}

bool LinkController::busy() const {
    return state_.linkBusy;
}

QString LinkController::statusText() const {
    if (connecting_) {
        // A long device name (a by-id link, a server's address) is cut in the middle, so the
        // bottom line never widens the window.
        constexpr qsizetype kDeviceRoom = 40;
        QString device = QString::fromStdString(state_.ports.resolve(state_.comPort).device);
        if (device.size() > kDeviceRoom) {
            device =
                device.left(kDeviceRoom / 2 - 1) + QChar(0x2026) + device.right(kDeviceRoom / 2);
        }
        const std::string_view com = comPortName(state_.comPort);
        return QString("Connecting to %1 (%2)\u2026")
            .arg(QString::fromUtf8(com.data(), static_cast<qsizetype>(com.size())), device);
    }
    return connected_ ? cpuStatusText(state_.cpuMode) : QString();
}

QString LinkController::slotText() const {
    return connected_ ? QString("SLOT %1").arg(state_.slot.slot) : QString();
}

void LinkController::setConnected(bool connected) {
    // Only a real change is signalled, so callers may report the same state repeatedly.
    if (connected_ != connected) {
        connected_ = connected;
        emit connectionChanged(connected);
    }
}

bool LinkController::run(const std::function<bool(LinkContext&)>& exchange) {
    return runWith(ui_, exchange);
}

bool LinkController::runWith(Ui& ui, const std::function<bool(LinkContext&)>& exchange) {
    PortClosedWatch watch(ui, port_, [this] { setConnected(false); });
    LinkContext ctx(port_, clock_, watch, state_.linkBusy);
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    emit statusChanged();  // the window that runs it has stored its slot by now
    const bool ok = exchange(ctx);
    watch.notice();
    emit statusChanged();
    return ok;
}

bool LinkController::connectModule() {
    // Nothing may answer for ten seconds: the window says what it waits for meanwhile.
    connecting_ = true;
    emit statusChanged();
    const bool ok =
        run([this](LinkContext& ctx) { return connectLink(ctx, state_.comPort, state_.cpuMode); });
    connecting_ = false;
    if (ok) {
        setConnected(true);
    }
    emit statusChanged();
    return ok;
}

void LinkController::disconnectModule() {
    if (!port_.isOpen()) {
        setConnected(false);  // nothing to leave: the port has closed already
        return;
    }
    run([](LinkContext& ctx) {
        disconnectLink(ctx);
        return true;
    });
}

void LinkController::leaveModule() {
    if (!connected_) {
        return;
    }
    if (!port_.isOpen()) {
        setConnected(false);
        return;
    }
    HeldMessages held(ui_);
    const bool left = runWith(held, [](LinkContext& ctx) { return disconnectLink(ctx); });
    if (!left) {
        held.replay();
    }
    if (!port_.isOpen()) {
        setConnected(false);
    }
}

}  // namespace tarn

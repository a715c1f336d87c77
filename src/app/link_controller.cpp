#include "app/link_controller.h"

#include <utility>

#include "link/connection.h"
#include "link/link_context.h"
#include "seams/forwarding_ui.h"
#include "state/program_state.h"

namespace tarn {

namespace {

// Passes everything on; the first message after the port has closed is preceded by
// `onClosed`, so the menu shows the disconnected state before the message appears.
class PortClosedWatch : public ForwardingUi {
  public:
    PortClosedWatch(Ui& inner, const LinkPort& port, std::function<void()> onClosed)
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

LinkController::LinkController(ProgramState& state, Ui& ui, QObject* parent)
    : QObject(parent), state_(state), ui_(ui) {}

bool LinkController::busy() const {
    return state_.linkBusy;
}

QString LinkController::statusText() const {
    return connected_ ? cpuStatusText(state_.cpuMode) : QString();
}

void LinkController::setConnected(bool connected) {
    if (connected_ != connected) {
        connected_ = connected;
        emit connectionChanged(connected);
    }
}

bool LinkController::run(const std::function<bool(LinkContext&)>& exchange) {
    if (state_.linkPort == nullptr || state_.clock == nullptr) {
        return false;  // the front end sets both before the window takes commands
    }
    PortClosedWatch watch(ui_, *state_.linkPort, [this] { setConnected(false); });
    LinkContext ctx(*state_.linkPort, *state_.clock, watch, state_.linkBusy);
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    const bool ok = exchange(ctx);
    watch.notice();
    return ok;
}

bool LinkController::connectModule() {
    const bool ok =
        run([this](LinkContext& ctx) { return connectLink(ctx, state_.comPort, state_.cpuMode); });
    if (ok) {
        setConnected(true);
    }
    return ok;
}

void LinkController::disconnectModule() {
    if (state_.linkPort == nullptr || !state_.linkPort->isOpen()) {
        setConnected(false);  // nothing to leave: the port has closed already
        return;
    }
    run([](LinkContext& ctx) {
        disconnectLink(ctx);
        return true;
    });
}

}  // namespace tarn

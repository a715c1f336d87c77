/*
 * Drives one port's deploy from connect to disconnect while keeping the port's terminal line
 * current. runDeploySession totals the expected bytes, connects, hands the slots one by one to
 * deploySlot and publishes their results. The link code reports back through SessionUi, which
 * pairs the working dialogs it is asked to open with transfers announced beforehand by step(),
 * then turns percentages into bytes, a rate and a time left. A stop signal reaches a running
 * transfer through serveMessages, which sets the open dialog's cancel flag.
 */
#include "cli/deploy_session.h"

#include <chrono>
#include <deque>
#include <memory>

#include "cli/cli_run.h"
#include "cli/deploy_progress.h"
#include "cli/terminal_text.h"
#include "cli/write_report.h"
#include "link/connection.h"
#include "link/link_context.h"
#include "link/read_write.h"
#include "link/run_stop.h"
#include "link/transfer_choice.h"
#include "link/verify.h"
#include "process/stop_signals.h"
#include "serial/clock.h"
#include "serial/link_port.h"
#include "serial/link_port_factory.h"

namespace tarn {

namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

constexpr std::uint64_t kBasicBytes = 30;

// A transfer the session expects next: what its line shows, and the total its rate is a
// share of (the working dialog's expected total) and the bytes it carries.
struct PlannedTransfer {
    std::string step;
    std::uint64_t rateTotal = 0;
    // Also the cap on what a rate can count; for frames it is two more than rateTotal.
    std::uint64_t bytes = 0;
};

// The Ui of one port's session: messages go to the board, questions are answered yes (the
// plan's one question was answered before any session began), the working dialog becomes
// the port's line, and a stop signal (Ctrl-C, SIGTERM, SIGHUP) is its Cancel button.
class SessionUi : public Ui {
  public:
    SessionUi(DeployBoard& board, int line, std::uint64_t portBytes, int slotCount)
        : board_(board), line_(line), portBytes_(portBytes) {
        progress_.count = slotCount;
    }

    Answer showMessage(std::string_view text, std::string_view caption, Icon,
                       Buttons buttons) override {
        board_.message(line_, printable(caption) + ": " + printableLines(text));
        switch (buttons) {
            case Buttons::Ok:
            case Buttons::OkCancel:
                return Answer::Ok;
            case Buttons::YesNo:
            case Buttons::YesNoCancel:
            case Buttons::YesNoDefaultNo:
                break;
        }
        return Answer::Yes;
    }
    void openWorking(std::string_view caption, std::string_view, bool& cancelFlag) override {
        cancelFlag_ = &cancelFlag;
        // Dialogs are matched to the plan purely by order, so step() must list transfers in the
        // order they will open. A dialog beyond the plan shows its own caption and, with a rate
        // total of 0, adds nothing to the byte count.
        if (!planned_.empty()) {
            transfer_ = planned_.front();
            planned_.pop_front();
        } else {
            transfer_ = {std::string(caption), 0, 0};
        }
        transferStart_ = Steady::now();
        transferBytes_ = 0;
        progress_.step = transfer_.step;
        progress_.percent = -1;
        progress_.bytesPerSecond = -1;
        show();
    }
    void setWorkingRate(int rate) override {
        progress_.percent = rate;
        if (transfer_.rateTotal > 0) {
            // With a rate total of 1000 and 1002 bytes, a rate of 50 gives 500 and 101 gives 1002,
            // the cap. Multiplying comes first because rate / 100 in integers would be 0 for
            // anything below 100.
            const std::uint64_t bytes = std::min<std::uint64_t>(
                static_cast<std::uint64_t>(std::max(rate, 0)) * transfer_.rateTotal / 100,
                transfer_.bytes);
            // Only progress past the transfer's highest point is added, so a rate that falls back
            // is not counted twice: 400, then 200, then 500 bytes add 400, 0 and 100.
            bytesDone_ += bytes - std::min(bytes, transferBytes_);
            transferBytes_ = std::max(bytes, transferBytes_);
            const double seconds = secondsSince(transferStart_);
            progress_.bytesPerSecond = seconds > 0.2 ? transferBytes_ / seconds : -1;
        }
        show();
    }
    void closeWorking() override {
        // The empty transfer has a rate total of 0, so a rate arriving with no dialog open counts
        // no bytes. The flag belongs to the caller of openWorking and may not outlive the dialog,
        // so the pointer is dropped.
        transfer_ = {};
        cancelFlag_ = nullptr;
        progress_.percent = -1;
        progress_.bytesPerSecond = -1;
    }
    void serveMessages() override {
        if (cancelFlag_ != nullptr && interrupted() && !*cancelFlag_) {
            *cancelFlag_ = true;  // a stop signal is the working dialog's Cancel button
            cancelled_ = true;
        }
    }
    void keepPainted() override {}
    bool chooseCpu(int&) override { return true; }  // the CPU comes from the command line

    // The signal alone is enough, which covers a stop that arrives between transfers, when there
    // is no dialog to cancel.
    bool cancelled() const { return cancelled_ || interrupted(); }

    // What the port is doing now, and the transfers that follow.
    void step(std::string words, std::vector<PlannedTransfer> next = {}) {
        // Replaces the old list, so transfers left over from a step that ended early cannot label
        // the dialogs of the next one. Without a list the plan becomes empty.
        planned_.assign(next.begin(), next.end());
        progress_.step = std::move(words);
        show();
    }
    // Must come before the slot's first transfer: endSlot subtracts the count kept here to learn
    // what this slot carried.
    void beginSlot(int slot, std::uint64_t bytes) {
        progress_.slot = slot;
        progress_.percent = -1;
        slotBytes_ = bytes;
        slotStart_ = bytesDone_;
    }
    // What the slot did not carry (it failed or was cancelled) is not left to do either.
    void endSlot() {
        ++progress_.done;
        progress_.slot = -1;
        // A slot of 2064 bytes that ends after 530 takes the other 1534 off the port's total. The
        // min keeps the unsigned subtraction from wrapping.
        skipBytes(slotBytes_ - std::min(slotBytes_, bytesDone_ - slotStart_));
    }
    void end(std::string words) {
        progress_.slot = -1;
        progress_.secondsLeft = -1;
        progress_.step = std::move(words);
        // Goes straight to the board, since show() could work out a time left again.
        board_.update(line_, progress_);
    }
    // Bytes the port will not carry after all (a slot skipped or failed).
    void skipBytes(std::uint64_t bytes) { portBytes_ -= std::min(portBytes_, bytes); }

  private:
    static bool interrupted() { return StopSignals::caught() != 0; }

    static std::string printableLines(std::string_view text) {
        std::string out;
        while (true) {
            const std::size_t end = text.find('\n');
            out += printable(text.substr(0, end));
            if (end == std::string_view::npos) {
                return out;
            }
            out += '\n';
            text.remove_prefix(end + 1);
        }
    }
    void show() {
        const double elapsed = secondsSince(start_);
        // The estimate uses the average since the session began, pauses included: 1032 of 4128
        // bytes after 10 seconds is 103.2 a second, so the remaining 3096 take 30 seconds.
        if (bytesDone_ > 0 && elapsed > 1) {
            const double rate = bytesDone_ / elapsed;
            progress_.secondsLeft = (portBytes_ - std::min(portBytes_, bytesDone_)) / rate;
        }
        board_.update(line_, progress_);
    }

    DeployBoard& board_;
    int line_;
    std::uint64_t portBytes_;  // what the port's slots carry in all
    std::uint64_t bytesDone_ = 0;
    std::uint64_t slotBytes_ = 0;  // what the slot under way carries, and the count before it
    std::uint64_t slotStart_ = 0;
    Steady::time_point start_ = Steady::now();
    std::deque<PlannedTransfer> planned_;
    PlannedTransfer transfer_;
    Steady::time_point transferStart_ = Steady::now();
    std::uint64_t transferBytes_ = 0;
    PortProgress progress_;
    bool* cancelFlag_ = nullptr;
    bool cancelled_ = false;
};

// Listed in the order the dialogs are expected. The 2u makes the sum unsigned, which the braces
// may widen to 64 bits; an int sum would be a narrowing conversion and would not compile.
std::vector<PlannedTransfer> writeTransfers(const DeploySlot& s) {
    return {{"write basic", kBasicBytes, kBasicBytes},
            {"write frames", s.imageLength, s.imageLength + 2u}};
}

std::vector<PlannedTransfer> verifyTransfers(const DeploySlot& s) {
    return {{"verify basic", kBasicBytes, kBasicBytes},
            {"verify frames", s.imageLength, s.imageLength + 2u}};
}

// Stop, write all, verify, run when asked; the slot's result in `r`, published as it changes.
void deploySlot(LinkContext& ctx, SessionUi& ui, DeploySlot& s, SlotResult& r,
                const DeployPort& port, int line, const DeployContext& c) {
    const int slot = s.entry->slot;
    const int side = s.report.side;
    if (!s.resumed) {
        ui.step("stop", writeTransfers(s));
        TransferChoice write{slot, side, kOptionAll};
        const std::vector<Question> before = questionsBeforeWrite(s.docs.working, write);
        const WriteOutcome written =
            writeToModule(ctx, s.docs.working, write, s.entry->file, port.imageDir, before);
        if (!written.complete()) {
            // Cancelled is tested first because a cancelled write is incomplete too and would
            // otherwise be reported as a failure. After that the earliest missing step names the
            // outcome.
            r.outcome = ui.cancelled()       ? SlotOutcome::Cancelled
                        : !written.confirmed ? SlotOutcome::NotConfirmed
                        : !written.stopped   ? SlotOutcome::StopFailed
                                             : SlotOutcome::WriteFailed;
            if (const std::string text =
                    writeOutcomeLine(written, slot, side, linkAsUsed(port.link, port.comPort));
                !text.empty()) {
                c.board.toolLine(line, text);
            }
            return;
        }
        // Published before the verify begins, so the report already shows the write if the verify
        // then fails or is cancelled.
        r.written = true;
        c.publish(s, r);
        ui.step("verify", verifyTransfers(s));
        TransferChoice verify{slot, side, kOptionAll};
        const VerifyReport report = verifyModule(ctx, s.docs.working, verify);
        if (report.result != VerifyResult::Same) {
            r.outcome = ui.cancelled()                             ? SlotOutcome::Cancelled
                        : report.result == VerifyResult::Different ? SlotOutcome::VerifyDiffers
                                                                   : SlotOutcome::VerifyFailed;
            for (const Difference& d : report.differences) {
                c.board.toolLine(
                    line, "slot " + std::to_string(slot) + ": " + printable(differenceText(d)));
            }
            return;
        }
        r.verified = true;
    }
    // Reached by a slot that has just verified or was resumed; the failures above return first, so
    // they never start the side.
    if (s.entry->run && !r.running) {
        ui.step("run");
        if (!runChannel(ctx, slot, side)) {
            r.outcome = SlotOutcome::RunFailed;
            return;
        }
        r.running = true;
    }
    r.outcome = r.running ? SlotOutcome::OkRunning : SlotOutcome::OkStopped;
}

}  // namespace

std::uint64_t deployBytes(const DeploySlot& slot) {
    // An image length of 1000 gives 2 * (30 + 1000 + 2) = 2064. The figure has to match the sum of
    // writeTransfers and verifyTransfers, or the time left is worked out from the wrong total.
    return slot.resumed ? 0 : 2 * (kBasicBytes + slot.imageLength + 2u);
}

bool runDeploySession(DeployPort& port, int line, const DeployContext& c) {
    std::uint64_t bytes = 0;
    for (const DeploySlot* s : port.onPort) {
        bytes += deployBytes(*s);
    }
    SessionUi ui(c.board, line, bytes, static_cast<int>(port.onPort.size()));
    // A device the plan names is opened as itself: its open failure names no COM port.
    const std::unique_ptr<LinkPort> linkPort =
        port.named.empty()
            ? commandPort(c.run, port.link, port.comPort)
            : std::make_unique<NamedLinkPort>(
                  PortSetup{port.link.com, c.run.assignments, c.run.devices}, port.named);
    SteadyClock steady;
    // The run's clock, when set, is the one given to the link; progress figures and a slot's
    // seconds use steady_clock regardless. The port, clock, ui and busy are declared before ctx
    // and so outlive it.
    Clock& clock = c.run.clock != nullptr ? *c.run.clock : steady;
    bool busy = false;
    LinkContext ctx(*linkPort, clock, ui, busy);
    int cpuMode = cpuModeOf(port.link);

    ui.step("connecting");
    if (!connectLink(ctx, port.comPort, cpuMode)) {
        for (DeploySlot* s : port.onPort) {
            SlotResult r = s->report.result;
            r.outcome = SlotOutcome::NotConnected;
            c.publish(*s, r);
        }
        ui.end("not connected");
        // A failed connection by itself still gives true; it shows in the published results
        // instead.
        return !ui.cancelled();
    }
    bool allOk = true;
    int failed = 0;
    for (DeploySlot* s : port.onPort) {
        SlotResult r = s->report.result;  // this session's slot: no other thread changes it
        if (ui.cancelled()) {
            break;  // the rest stay "not reached"
        }
        // After a failure without keepGoing, the remaining slots are skipped and their bytes leave
        // the total. They do not count as failed: if the second of three fails, the line ends as
        // "done: 1 of 3 failed".
        if (!allOk && !c.keepGoing) {
            r.outcome = SlotOutcome::Skipped;
            ui.skipBytes(deployBytes(*s));
            c.publish(*s, r);
            continue;
        }
        ui.beginSlot(s->entry->slot, deployBytes(*s));
        const auto start = Steady::now();
        deploySlot(ctx, ui, *s, r, port, line, c);
        r.seconds = secondsSince(start);
        ui.endSlot();
        c.publish(*s, r);
        if (!r.ok()) {
            allOk = false;
            ++failed;
        }
    }
    // Also reached when a cancel broke off the loop, so the link is closed then too.
    ui.step("disconnecting");
    disconnectLink(ctx);
    const int count = static_cast<int>(port.onPort.size());
    ui.end(ui.cancelled() ? "cancelled"
           : failed == 0
               ? "done: " + std::to_string(count) + (count == 1 ? " slot" : " slots")
               : "done: " + std::to_string(failed) + " of " + std::to_string(count) + " failed");
    return !ui.cancelled();
}

}  // namespace tarn

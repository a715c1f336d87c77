/*
 * Finds out which slots of a rack hold a module by asking each wanted slot for its operation mode
 * and, where that is received, for its library and OS descriptions. The slot list is checked
 * first, then runOnline() is given a function that reads the slots one after another. Each slot is
 * read through its own context and message log over the same port, so one slot's messages and
 * timeout do not mark the next. The results gather in a vector outside that function and are
 * printed as a table or JSON after runOnline() returns.
 */
#include "cli/rack_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/json_output.h"
#include "cli/message_log.h"
#include "cli/online_session.h"
#include "cli/online_ui.h"
#include "cli/terminal_text.h"
#include "document/slot_list.h"
#include "link/link_context.h"
#include "maintenance/mode_exchange.h"
#include "maintenance/mode_names.h"
#include "maintenance/operation_mode.h"
#include "maintenance/system_info_exchange.h"
#include "seams/silent_ui.h"
#include "state/program_state.h"

namespace tarn {

namespace {

// The module's own code for "no module in the slot".
constexpr std::uint8_t kNoModule = 0xDC;

struct RackOptions {
    LinkOptions link;
    std::string rackSlots = "0-55";
    bool json = false;
};

// What one slot told.
struct RackSlot {
    int slot = 0;
    // Starts as Failed, so an outcome that readSlot() does not recognise as a module or an empty
    // slot stays a failure.
    enum class State { Module, Empty, Failed } state = State::Failed;
    bool answered = true;  // Empty: false when nothing answered in time (else NAK 0xDC)
    // Set whenever the state is Module; printTable() reads it there without a test.
    std::optional<ReportedMode> mode;
    // No value means the read failed, while an empty string means the module gave no description.
    // The same holds for `os`.
    std::optional<std::string> library;  // the descriptions, when they were read
    std::optional<std::string> os;
    std::vector<ShownMessage> messages;  // what the reads showed, kept for a failed one
};

// A description as the module gave it; one read that failed leaves it out.
std::optional<std::string> readDescription(LinkContext& ctx, int slot, SystemInfoKind kind) {
    std::string text;
    switch (readSystemInformation(ctx, slot, kind, text)) {
        case ReplyOutcome::Received:
            return text;
        case ReplyOutcome::Empty:
            // Kept apart from a failed read, so the table can say "(no description)" here and
            // "(not read)" there.
            return std::string();
        case ReplyOutcome::Failed:
        case ReplyOutcome::Cancelled:
            break;
    }
    return std::nullopt;
}

// Reads a slot through `ctx` (whose Ui is the slot's quiet log).
RackSlot readSlot(LinkContext& ctx, MessageLog& log, int slot) {
    RackSlot r;
    r.slot = slot;
    // Both marks are looked at right after the mode read to tell an empty slot from a failure, so
    // nothing from an earlier read may be left in them.
    ctx.lastNegative.reset();
    ctx.timedOut = false;
    ReportedMode mode;
    // The mode is read first because it decides whether there is a module at all; an empty or
    // failed slot is not asked for descriptions.
    if (readReportedMode(ctx, slot, kLocationLocal, mode) == ReplyOutcome::Received) {
        r.state = RackSlot::State::Module;
        r.mode = mode;
        r.library = readDescription(ctx, slot, SystemInfoKind::Library);
        r.os = readDescription(ctx, slot, SystemInfoKind::Os);
    } else if (ctx.lastNegative == kNoModule || ctx.timedOut) {
        r.state = RackSlot::State::Empty;
        // A timeout gives "empty (no answer)" in the table, and the module's 0xDC reply gives
        // plain "empty".
        r.answered = !ctx.timedOut;
        // Leaves before the log is copied: an empty slot carries no messages and so does not make
        // the command fail.
        return r;
    }
    // A module whose mode was read but whose library or OS was not stays a Module, yet keeps its
    // messages, so the missing part is reported. Messages of a fully read slot are dropped.
    if (r.state == RackSlot::State::Failed || !r.library || !r.os) {
        r.messages = log.shown();
    }
    return r;
}

std::string descriptionWords(const std::optional<std::string>& text) {
    if (!text) {
        return "(not read)";
    }
    return text->empty() ? "(no description)" : printable(*text);
}

// Collects all the cells before printing, since each column is as wide as its longest cell. The
// heading is the first row and sets the number of columns, so no row may have more cells than it.
void printTable(std::ostream& out, const std::vector<RackSlot>& rackSlots) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Slot", "Module", "RS-232C", "RS-422", "Channel", "Switch", "Library", "OS"});
    for (const RackSlot& s : rackSlots) {
        std::vector<std::string> row = {std::to_string(s.slot)};
        switch (s.state) {
            case RackSlot::State::Empty:
                row.push_back(s.answered ? "empty" : "empty (no answer)");
                break;
            case RackSlot::State::Failed:
                row.push_back("failed");
                break;
            case RackSlot::State::Module: {
                const OperationModeRecord& m = s.mode->record;
                row.insert(
                    row.end(),
                    {"yes", rs232ModeName(m.rs232Mode), rs422ModeName(m.rs422Mode),
                     channelOperationName(m.channelOperation), std::to_string(s.mode->modeSwitch),
                     descriptionWords(s.library), descriptionWords(s.os)});
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        // Rows of empty and failed slots have only two cells, hence the bound of row.size() and
        // not the number of columns.
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows) {
        std::ostringstream line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // setw() holds for one output only, so it is set again for each cell. With "Slot" as
            // the widest cell of its column, slot 3 is padded to 6 characters before "empty".
            line << std::left << std::setw(static_cast<int>(widths[i]) + 2) << row[i];
        }
        std::string text = line.str();
        // The last cell is padded too; its trailing blanks are cut here.
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    }
}

// When the exchange was never entered, the result is "connected" false with an empty slot list.
// "answered" appears for empty slots only, and a description that could not be read is null, not
// an empty string.
JsonResult rackJson(const std::vector<RackSlot>& rackSlots, bool connected) {
    JsonResult list = JsonResult::array();
    for (const RackSlot& s : rackSlots) {
        JsonResult j;
        j["slot"] = s.slot;
        j["state"] = s.state == RackSlot::State::Module  ? "module"
                     : s.state == RackSlot::State::Empty ? "empty"
                                                         : "failed";
        if (s.state == RackSlot::State::Empty) {
            j["answered"] = s.answered;
        }
        if (s.mode) {
            const OperationModeRecord& m = s.mode->record;
            j["mode"] = {{"rs232", rs232ModeName(m.rs232Mode)},
                         {"rs232Code", m.rs232Mode},
                         {"rs422", rs422ModeName(m.rs422Mode)},
                         {"rs422Code", m.rs422Mode},
                         {"channel", channelOperationName(m.channelOperation)},
                         {"modeSwitch", s.mode->modeSwitch},
                         {"status", modeSwitchStatus(s.mode->modeSwitch)}};
        }
        if (s.state == RackSlot::State::Module) {
            j["library"] = s.library ? JsonResult(*s.library) : JsonResult(nullptr);
            j["os"] = s.os ? JsonResult(*s.os) : JsonResult(nullptr);
        }
        j["messages"] = messagesJson(s.messages);
        list.push_back(std::move(j));
    }
    return {{"connected", connected}, {"slots", list}};
}

void runRack(const RackOptions& o, CliRun& run) {
    // Both refusals of the slot list come before runOnline(), so a wrong list is reported without
    // using the link.
    const std::optional<SlotSet> wanted = parseSlotList(o.rackSlots);
    if (!wanted) {
        run.err << "tarn-frame: --slots " << printable(o.rackSlots)
                << ": not a list of slots such as 0-55 or 0-3,7\n";
        run.exitCode = kExitUsage;
        return;
    }
    // "none" is a list (tarn-sim takes it), but a rack read of no slot would do nothing.
    if (std::none_of(wanted->begin(), wanted->end(), [](bool w) { return w; })) {
        run.err << "tarn-frame: --slots " << printable(o.rackSlots)
                << ": names no slot to read (such as 0-55 or 0-3,7)\n";
        run.exitCode = kExitUsage;
        return;
    }
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    ProgramState state;
    std::vector<RackSlot> rackSlots;
    bool connected = false;
    auto exchange = [&](LinkContext& ctx) {
        // Stays false when runOnline() does not get as far as calling this; then no table is
        // printed, while the JSON still says so.
        connected = true;
        bool allRead = true;
        for (int slot = 0; slot < kBaseSlotCount; ++slot) {
            if (!(*wanted)[static_cast<std::size_t>(slot)]) {
                continue;
            }
            // A slot's messages are kept, not shown: an empty slot is no error.
            SilentUi silent;
            MessageLog log(silent);
            bool busy = false;
            // Uses the open port and clock of `ctx`, but the slot's own log and busy flag.
            LinkContext quiet(ctx.port, ctx.clock, log, busy);
            rackSlots.push_back(readSlot(quiet, log, slot));
            // The reference holds only until the next push_back(), so it must not be kept beyond
            // this pass.
            const RackSlot& s = rackSlots.back();
            for (const ShownMessage& m : s.messages) {
                run.err << "tarn-frame: slot " << slot << ": " << printable(m.caption) << ": "
                        << printable(m.text) << '\n';
            }
            // A slot with kept messages makes the exchange return false, but the loop goes on, so
            // one bad slot does not hide the rest.
            allRead = allRead && s.messages.empty();
        }
        return allRead;
    };
    run.exitCode = runOnline(run, ui, state, o.link, commandComPort(o.link, 0), exchange);
    if (o.json) {
        printJson(run.out, rackJson(rackSlots, connected));
    } else if (connected) {
        printTable(run.out, rackSlots);
    }
}

}  // namespace

void addRackCommand(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<RackOptions>();
    CLI::App* rack = app.add_subcommand(
        "rack",
        "List which slots hold a module, with its operation mode, library and OS (reads only)");
    // The default shown in the help is captured from the initial value of rackSlots, so the two
    // cannot differ.
    rack->add_option("--slots", o->rackSlots, "the slots to read, such as 0-55 or 0-3,7")
        ->capture_default_str();
    rack->add_flag("--json", o->json, "print the result as JSON on standard output");
    addLinkOptions(*rack, o->link);
    // The callback's copy of `o` keeps the options alive after this function returns; `run` is
    // only referenced and must outlive the parsing.
    rack->callback([o, &run] { runRack(*o, run); });
}

}  // namespace tarn

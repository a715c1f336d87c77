/*
 * Puts together the report on a write that did not complete and prints it to standard error. Each
 * text is built on a smaller one: the report line takes the outcome's wording and, when the side
 * may be stopped, adds a ready command that ends in the port and CPU options. An empty text means
 * there is nothing to say, and it is passed up as such.
 */
#include "cli/write_report.h"

#include <ostream>

#include "cli/cli_run.h"
#include "cli/online_session.h"
#include "cli/terminal_text.h"
#include "link/area_codes.h"
#include "link/read_write.h"
#include "serial/com_option_help.h"
#include "serial/com_port.h"

namespace tarn {

std::string linkOptionsText(const LinkOptions& link) {
    std::string text;
    auto add = [&text](const std::string& option, const std::string& value) {
        if (!value.empty()) {
            text += " " + option + " " + shellQuoted(value);
        }
    };
    add("--port", link.port);
    add("--device", link.device);
    for (int i = 0; i < kComPortCount; ++i) {
        add("--" + comOptionName(i), link.com[static_cast<std::size_t>(i)]);
    }
    // Measured against a default-constructed LinkOptions, so the default CPU is left out even when
    // the user typed it.
    if (link.cpu != LinkOptions{}.cpu) {
        add("--cpu", link.cpu);
    }
    return text;
}

LinkOptions linkAsUsed(LinkOptions link, int comPort) {
    if (link.port.empty() && comPort != 0) {  // 0: COM1, where `run` goes without --port
        link.port = std::string(comPortName(comPort));
    }
    return link;
}

std::string startCommand(int slot, int channel, const LinkOptions& link) {
    // Any channel other than kChannel422 comes out as 232, so the command carries a side that
    // `run` accepts.
    return "tarn-frame run --slot " + std::to_string(slot) + " --side " +
           std::to_string(channel == kChannel422 ? kChannel422 : kChannel232) +
           linkOptionsText(link);
}

std::string writeOutcomeLine(const WriteOutcome& outcome, int slot, int channel,
                             const LinkOptions& link) {
    std::string text = writeOutcomeText(outcome, slot, channel);
    if (!text.empty() && outcome.sideMayBeStopped()) {
        text += " Start it with: " + startCommand(slot, channel, link);
    }
    return text;
}

void reportWriteOutcome(CliRun& run, const WriteOutcome& outcome, int slot, int channel,
                        const LinkOptions& link, bool signalled) {
    std::string text = writeOutcomeLine(outcome, slot, channel, link);
    if (text.empty() && signalled) {
        text = "Slot " + std::to_string(slot) + ", " + std::string(sideName(channel)) +
               " side: nothing sent, the side is as it was.";
    }
    if (!text.empty()) {
        run.err << "tarn-frame: " << text << '\n';
    }
}

void printLines(std::ostream& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out << printable(text.substr(0, end)) << '\n';
        // npos + 1 wraps to 0, so without this break the last line would be printed forever.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace tarn

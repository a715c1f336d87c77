#include "cli/write_report.h"

#include <ostream>

#include "cli/cli_run.h"
#include "cli/terminal_text.h"
#include "link/area_codes.h"
#include "link/read_write.h"

namespace tarn {

std::string startCommand(int slot, int channel) {
    return "tarn-frame run --slot " + std::to_string(slot) + " --side " +
           std::to_string(channel == kChannel422 ? kChannel422 : kChannel232);
}

std::string writeOutcomeLine(const WriteOutcome& outcome, int slot, int channel) {
    std::string text = writeOutcomeText(outcome, slot, channel);
    if (!text.empty() && outcome.stopped) {
        text += " Start it with: " + startCommand(slot, channel);
    }
    return text;
}

void reportWriteOutcome(CliRun& run, const WriteOutcome& outcome, int slot, int channel) {
    if (const std::string text = writeOutcomeLine(outcome, slot, channel); !text.empty()) {
        run.err << "tarn-frame: " << text << '\n';
    }
}

void printLines(std::ostream& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out << printable(text.substr(0, end)) << '\n';
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace tarn

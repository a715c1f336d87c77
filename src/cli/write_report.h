#pragma once

// What tarn-frame tells the user after a write that did not complete: what the module holds now
// and how to start the side again. (That the side is stopped first is the write's question.)

#include <iosfwd>
#include <string>
#include <string_view>

namespace tarn {

struct CliRun;
struct WriteOutcome;

// "tarn-frame run --slot 5 --side 232"
std::string startCommand(int slot, int channel);
// After a write that did not complete: what the module holds and, when the side was stopped,
// the command that starts it ("... Start it with: tarn-frame run ..."). Empty when nothing
// was sent.
std::string writeOutcomeLine(const WriteOutcome& outcome, int slot, int channel);
// The same as a line "tarn-frame: ..." on standard error; nothing when nothing was sent.
void reportWriteOutcome(CliRun& run, const WriteOutcome& outcome, int slot, int channel);

// Each line of `text` made printable, one per line.
void printLines(std::ostream& out, std::string_view text);

}  // namespace tarn

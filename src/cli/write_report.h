#pragma once

// What tarn-frame tells the user after a write that did not complete: what the module holds now
// and how to start the side again. (That the side is stopped first is the write's question.)

#include <iosfwd>
#include <string>
#include <string_view>

namespace tarn {

struct CliRun;
struct LinkOptions;
struct WriteOutcome;

// The options of `link` that say which port and CPU to talk to, as the user gave them
// (--port, --device, --com1..--com4, --cpu), each value quoted for the shell where it needs
// it: " --port COM2 --device '/dev/my port'"; empty when none was given.
std::string linkOptionsText(const LinkOptions& link);
// `link` with --port naming `comPort` (0..3), the COM port the command talked through, when
// the command chose it itself (from the frame file): a command printed with these options
// reaches the same port, where a bare one would take COM1.
LinkOptions linkAsUsed(LinkOptions link, int comPort);
// "tarn-frame run --slot 5 --side 232" and the port and CPU options of `link`: the command
// talks to the module the printing command talked to when pasted as printed.
std::string startCommand(int slot, int channel, const LinkOptions& link);
// After a write that did not complete: what the module holds and, when the side may be
// stopped, the command that starts it ("... Start it with: tarn-frame run ..."). Empty when
// nothing was sent.
std::string writeOutcomeLine(const WriteOutcome& outcome, int slot, int channel,
                             const LinkOptions& link);
// The same as a line "tarn-frame: ..." on standard error, also after a write that a stop
// signal reached. When nothing was sent, nothing is said, unless `signalled` (then that
// nothing was sent).
void reportWriteOutcome(CliRun& run, const WriteOutcome& outcome, int slot, int channel,
                        const LinkOptions& link, bool signalled = false);

// Each line of `text` made printable, one per line.
void printLines(std::ostream& out, std::string_view text);

}  // namespace tarn

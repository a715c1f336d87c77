#pragma once

// The signals that ask a program to end: SIGINT (Ctrl-C), SIGTERM (kill, timeout, a session's
// end) and SIGHUP (a closing terminal). While a StopSignals lives they are recorded instead of
// ending the program, so that it can end the way its Cancel or Stop button would: the
// transfer cancelled, the capture saved, the port and its lock released. The front ends read
// StopSignals::caught() (from any thread) where they serve their window messages and set the
// same cancel or stop flag the button sets. A second signal of the same kind ends the program
// at once, as it would without a StopSignals.

#include <string>

namespace tarn {

// SIGPIPE and SIGXFSZ ignored: a write to a pipe whose reader has gone, or past the file-size
// limit, then fails with EPIPE or EFBIG and is reported (or, for live lines, noticed) like any
// other failed write, instead of killing the program without a word.
void ignoreFailingWriteSignals();

class StopSignals {
  public:
    // The outermost of nested ones installs the handlers and forgets an earlier signal; the
    // inner ones share its record.
    StopSignals();
    // The outermost puts back the handlers that were there before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first stop signal that arrived since the outermost StopSignals was made; 0 when
    // none did, or when none lives (a signal then ends the program as it always does).
    static int caught();
    // A descriptor that becomes readable once a signal has been caught (for an event loop);
    // -1 when none could be made.
    static int wakeDescriptor();
};

// How a program that ended on `signal` exits: 128 + the signal's number, as a shell reports
// a program the signal killed.
inline int signalExitStatus(int signal) {
    return 128 + signal;
}

// "SIGTERM", "SIGHUP", "SIGINT"; "signal N" for any other.
std::string signalName(int signal);

}  // namespace tarn

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/cli_run.h"
#include "cli/commands.h"
#include "process/stop_signals.h"

namespace {

// Whether standard output is a pipe or socket whose reader has gone (`... | head -2`).
bool outputReaderGone() {
    pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&pfd, 1, 0) == 1 && (pfd.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe or a full file system fails the write that meets it; the command goes on
    // (a capture is still saved) and the failure is looked at below.
    tarn::ignoreFailingWriteSignals();
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // A question is asked on the terminal only when someone sits at it.
    const tarn::CliInput input{&std::cin, isatty(STDIN_FILENO) != 0};
    const int status = tarn::runCli(args, std::cout, std::cerr, input);
    // A reader that stopped reading wanted no more: the command's status stands. Any other
    // output that was lost is a failure.
    std::cout.flush();
    if (!std::cout && !outputReaderGone()) {
        std::cerr << "tarn-frame: standard output could not be written in full\n";
        return status == tarn::kExitOk ? tarn::kExitFailed : status;
    }
    return status;
}

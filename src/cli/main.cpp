#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <iostream>

#include "cli/cli_run.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    // A write past the file-size limit then fails with EFBIG and is reported like any other
    // failed write, instead of killing the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // A question is asked on the terminal only when someone sits at it.
    const tarn::CliInput input{&std::cin, isatty(STDIN_FILENO) != 0};
    return tarn::runCli(args, std::cout, std::cerr, input);
}

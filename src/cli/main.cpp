#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/cli_run.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    // A question is asked on the terminal only when someone sits at it.
    const tarn::CliInput input{&std::cin, isatty(STDIN_FILENO) != 0};
    return tarn::runCli(args, std::cout, std::cerr, input);
}

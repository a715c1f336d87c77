#include <QCoreApplication>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tarn::runCli(args, std::cout, std::cerr);
}

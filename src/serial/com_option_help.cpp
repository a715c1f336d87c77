/*
 * Builds the option names and help texts from the port's own name, variable and default device, so
 * the wording follows the resolver's values.
 */
#include "serial/com_option_help.h"

#include "serial/com_port.h"
#include "serial/port_resolver.h"

namespace tarn {

std::string comOptionName(int comPort) {
    // Ports count from 0 and options from 1: comPort 2 gives "com3".
    return "com" + std::to_string(comPort + 1);
}

std::string comOptionHelp(int comPort, ComOptionHelp where) {
    const std::string name(comPortName(comPort));
    const std::string variable = "$" + comPortVariable(comPort);
    switch (where) {
        case ComOptionHelp::Command:
            return "device " + name + " stands for (else " + variable +
                   ", else the saved assignment, else " + defaultComDevice(comPort) + ")";
        case ComOptionHelp::Ports:
            return "Device " + name + " stands for in this command";
        // Leaves the switch for the return below it, which also serves a value outside the
        // enumerators.
        case ComOptionHelp::Editor:
            break;
    }
    return "Device that " + name + " stands for (else " + variable +
           ", else the device assigned in Option > Port, else " + defaultComDevice(comPort) + ").";
}

}  // namespace tarn

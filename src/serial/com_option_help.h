#pragma once

// The --com1 .. --com4 options of the programs: their names and what their help says. The
// help follows the order in which port_resolver resolves a COM port.

#include <string>

namespace tarn {

// "com1".."com4" for comPort 0..3 (the programs' option is "--" and this).
std::string comOptionName(int comPort);

// Where the option is listed: tarn-frame's online commands, tarn-frame ports (which prints
// the whole resolution itself), the editor.
enum class ComOptionHelp { Command, Ports, Editor };

// The option's help text for comPort 0..3, in the style of the list it stands in.
std::string comOptionHelp(int comPort, ComOptionHelp where);

}  // namespace tarn

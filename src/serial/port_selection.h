#pragma once

// The value "COM Port Selection" mirrors: the COM choice, the controller type, and the
// device assigned to each of COM1..COM4 as the dialog holds them until OK. Nothing is kept
// before OK; Cancel drops the value.

#include <array>
#include <string>
#include <string_view>

#include "serial/port_assignments.h"
#include "serial/port_resolver.h"

namespace tarn {

class PortSelection {
  public:
    PortSelection(int comPort, int cpuMode, PortOverrides overrides, SavedPorts saved);

    // 0..3; a comPort outside 0..2 shows as COM4.
    int comPort() const { return comPort_; }
    void choose(int comPort);
    bool redundancy() const { return redundancy_; }
    void setRedundancy(bool on) { redundancy_ = on; }

    // The device assigned to comPort (empty: none), as the dialog holds it.
    const std::string& assignment(int comPort) const;
    // Takes the text as typed or chosen from the list (surrounding blanks dropped).
    void assign(int comPort, std::string_view text);
    // Where comPort leads with the assignments held here.
    ResolvedPort resolution(int comPort) const;
    // Where comPort leads with no device assigned to it: its option, its variable or the
    // default device.
    ResolvedPort unassignedResolution(int comPort) const;
    // The first port whose assignment cannot be kept (not an absolute path), or -1.
    int firstUnassignable() const;
    // The assignments that differ from the saved ones.
    PortChanges changes() const;

    // The settings OK stores: comPort 0..3, cpuMode 0 single or 1 redundancy (an earlier
    // CPU B choice starts again from CPU A).
    int acceptedComPort() const { return comPort_; }
    int acceptedCpuMode() const { return redundancy_ ? 1 : 0; }

  private:
    int comPort_;
    bool redundancy_;
    PortOverrides overrides_;
    SavedPorts saved_;
    SavedPorts held_;
};

// Where a resolution came from, naming the option or variable: "option --com1",
// "environment TARN_COM1", "saved" or "default".
std::string sourceDetail(int comPort, const ResolvedPort& resolved);

}  // namespace tarn

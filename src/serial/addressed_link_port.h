#pragma once

// A link port that can be opened on a name the port resolver has already resolved, so that
// the factory's port resolves a name once and the port it hands it to says where the name
// came from when it will not open.

#include <string_view>

#include "serial/link_port.h"
#include "serial/port_resolver.h"

namespace tarn {

class AddressedLinkPort : public LinkPort {
  public:
    // Opens what `resolved` stands for. `comName` is "COM1".."COM4" when the port was named
    // so (an open failure then says what it stands for and where that came from), else empty.
    virtual bool openResolved(const ResolvedPort& resolved, std::string_view comName,
                              int receiveQueue, int transmitQueue) = 0;
};

}  // namespace tarn

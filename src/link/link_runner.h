#pragma once

// How a window runs an exchange: the front end decides how (the editor under its busy rule,
// with the menu following the port), the window only says what.

#include <functional>

namespace tarn {

class LinkContext;

using Exchange = std::function<bool(LinkContext&)>;
// Runs `exchange`; false when it could not run or gave false.
using LinkRunner = std::function<bool(const Exchange& exchange)>;

}  // namespace tarn

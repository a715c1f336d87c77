#pragma once

// "Write Library": the 0xF3 header, then the loaded image into the module's flash memory.

namespace tarn {

class LinkContext;
struct LibraryState;

// `slot` -1 (none selected) or no loaded library does nothing. True after
// "Lib file transmission is completed.".
bool writeLibrary(LinkContext& ctx, int slot, const LibraryState& library);

}  // namespace tarn

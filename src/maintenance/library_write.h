#pragma once

// "Write Library": the question, then the 0xF3 header, then the loaded image into the module's
// flash memory.

#include "link/exchange_question.h"

namespace tarn {

class LinkContext;
struct LibraryState;

// "Write library file[PATH] into the flash memory of link2 ?" and the library's description
// on a second line / "Write Library". A flash write cannot be taken back: it is asked with
// Yes and No, No the default.
Question libraryWriteQuestion(const LibraryState& library, int slot);

// `slot` -1 (none selected) or no loaded library does nothing. Otherwise asks
// libraryWriteQuestion and sends nothing unless the answer is Yes. True after
// "Lib file transmission is completed.".
bool writeLibrary(LinkContext& ctx, int slot, const LibraryState& library);

}  // namespace tarn

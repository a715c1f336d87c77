// Opening any bytes as a frame file, then checking, saving and opening it again.
// Properties: any readable file opens; the saved copy holds the file's leading bytes over a
// new document; a file taken for a frame file is exactly 24100 bytes; a document that passes
// the check saves to a frame file that opens to the same document, and the save of a file
// taken for a frame file is again taken for one.

#include <algorithm>

#include "seams/silent_ui.h"
#include "document/document_passes.h"
#include "document/frame_file.h"
#include "seams/user_seam.h"
#include "editing/frame_file_check.h"
#include "fuzz/memory_line.h"
#include "fuzz/reached.h"
#include "fuzz/scratch_dir.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_frame_file");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2 * kDocumentSize) {
        return -1;  // bytes past the image are ignored; longer inputs add nothing
    }
    const QString input = scratchFile("input.frm");
    putFile(input, data, size);
    const std::optional<std::string> odd = firstOddField(std::span(data, size));
    require(odd || size == kDocumentSize, "a frame file is exactly 24100 bytes");

    SilentUi ui;
    Documents docs;
    resetDocument(docs);
    Documents fresh = docs;
    int comPort = -1;
    require(openFrameFileAt(input, docs, comPort, ui), "a readable file opens");
    require(comPort >= 0 && comPort <= 3, "the COM port is one of four");
    // Bytes 0..1 hold the channel word, decoded; every other byte is the file's, or the new
    // document's past the end of a short file.
    const std::size_t n = std::min(size, kDocumentSize);
    for (std::size_t i = 2; i < kDocumentSize; ++i) {
        require(docs.saved.data()[i] == (i < n ? data[i] : fresh.saved.data()[i]),
                "the saved copy holds the file's leading bytes over a new document");
    }
    reached(odd ? "opened (not a frame file)" : "opened (frame file)");

    copySavedToWorking(docs);
    const FrameDocument opened = docs.working;
    const QString output = scratchFile("saved.frm");
    if (!checkResponseFrames(docs.working, ui)) {
        require(docs.working == opened, "a failed check changes nothing");
        reached("check failed");
        return 0;
    }
    require(saveFrameFileAt(output, docs, comPort, ui), "a checked document saves");
    const std::vector<std::uint8_t> saved = fileContent(output);
    require(saved.size() == kDocumentSize, "a saved frame file is 24100 bytes");
    if (!odd) {
        require(!firstOddField(saved), "the save of a frame file is a frame file");
    }
    Documents again;
    resetDocument(again);
    int againPort = -1;
    require(openFrameFileAt(output, again, againPort, ui), "a saved file opens");
    require(again.saved == docs.saved && againPort == comPort,
            "a saved file opens to the document saved");
    reached("saved and opened again");
    return 0;
}

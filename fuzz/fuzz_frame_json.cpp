// The JSON text form: any text imported, and any document exported and imported again.
// Properties: an import that is refused leaves the document and COM port untouched; an
// accepted import exports to a text that imports again to the same document (byte for byte,
// as Save writes it) and exports to the same text.

#include <string>
#include <string_view>

#include "seams/silent_ui.h"
#include "document/document_passes.h"
#include "seams/user_seam.h"
#include "editing/frame_json.h"
#include "fuzz/memory_line.h"
#include "fuzz/reached.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_frame_json");

// The export of an accepted document imports to the same bytes and exports to the same text.
void roundTrip(const FrameDocument& accepted, int comPort) {
    FrameDocument laid = accepted;
    layoutDocument(laid);
    const std::string text = exportFrameJson(laid, comPort);
    SilentUi ui;
    FrameDocument again;
    int againPort = -1;
    require(importFrameJson(text, again, againPort, ui), "an export of an accepted text imports");
    layoutDocument(again);
    require(again == laid && againPort == comPort, "the import of the export is the document");
    require(exportFrameJson(again, againPort) == text, "the export is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 256 * 1024) {
        return -1;
    }
    SilentUi ui;
    if (data[0] % 4 != 0) {
        // Any text.
        const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
        FrameDocument doc;
        doc.image().fill(0x33);
        const FrameDocument before = doc;
        int comPort = 2;
        if (!importFrameJson(text, doc, comPort, ui)) {
            require(doc == before && comPort == 2, "a refused import changes nothing");
            reached("text refused");
            return 0;
        }
        reached("text accepted");
        roundTrip(doc, comPort);
        return 0;
    }
    // Any document: its export must import, unless a frame is one the editor refuses.
    FrameDocument doc;
    Documents fresh;
    resetDocument(fresh);
    doc = fresh.saved;
    std::copy_n(data + 1, std::min(size - 1, kDocumentSize), doc.data());
    const int comPort = data[0] / 4 % 4;
    const std::string text = exportFrameJson(doc, comPort);
    FrameDocument imported;
    int importedPort = -1;
    if (!importFrameJson(text, imported, importedPort, ui)) {
        reached("document export refused");
        return 0;
    }
    reached("document export accepted");
    roundTrip(imported, importedPort);
    return 0;
}

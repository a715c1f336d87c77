// The JSON text form: any text imported, and any document exported and imported again.
// Properties: an import that is refused leaves the document and COM port untouched; an
// accepted import exports to a text that imports again to the same document (byte for byte,
// as Save writes it) and exports to the same text.
//
// The input is a mode byte and then a text (mode % 4 != 0) or a document's bytes. Texts are
// mutated as JSON (fuzz/json_mutator: values, not characters, changed), and crossed with one
// another frame by frame, so most of them reach the importer's checks; one in eight, and every
// text that is no JSON, gets libFuzzer's own mutation of its characters. The seed corpus holds
// exports of real documents.

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "seams/silent_ui.h"
#include "document/document_passes.h"
#include "seams/user_seam.h"
#include "editing/frame_json.h"
#include "fuzz/json_mutator.h"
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

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

bool isText(const std::uint8_t* data, std::size_t size) {
    return size > 1 && data[0] % 4 != 0;
}

// Puts the mode byte and `text` into the input when they fit; gives the new size (0: not).
std::size_t put(const std::string& text, std::uint8_t mode, std::uint8_t* data,
                std::size_t maxSize) {
    if (text.size() + 1 > maxSize) {
        return 0;
    }
    data[0] = mode;
    std::memcpy(data + 1, text.data(), text.size());
    return text.size() + 1;
}

bool accepted(std::string_view text) {
    SilentUi ui;
    FrameDocument doc;
    int comPort = 0;
    return importFrameJson(text, doc, comPort, ui);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    if (isText(data, size) && random() % 8 != 0) {
        std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
        // Texts the importer took, met here before: most of the corpus is refusals (each a
        // path of its own), and a refused text mutates mostly into refusals.
        static std::vector<std::string> taken;
        bool good = accepted(text);
        if (good && taken.size() < 256) {
            taken.emplace_back(text);
        } else if (good) {
            taken[random() % taken.size()] = std::string(text);
        } else if (!taken.empty() && random() % 2 == 0) {
            text = taken[random() % taken.size()];
            good = true;
        }
        // From a text the importer takes, a few tries for a mutant it takes too: the paths
        // behind the checks are where the refusals are not.
        const int tries = good ? 4 : 1;
        std::optional<std::string> mutant;
        for (int i = 0; i < tries; ++i) {
            mutant = mutateJsonText(text, random, LLVMFuzzerMutate);
            if (!mutant || accepted(*mutant)) {
                break;
            }
        }
        if (mutant) {
            if (const std::size_t n = put(*mutant, data[0], data, maxSize); n > 0) {
                return n;
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    std::minstd_rand random(seed);
    if (isText(data1, size1) && isText(data2, size2)) {
        const std::string_view into(reinterpret_cast<const char*>(data1 + 1), size1 - 1);
        const std::string_view from(reinterpret_cast<const char*>(data2 + 1), size2 - 1);
        if (auto crossed = crossJsonTexts(into, from, random)) {
            if (const std::size_t n = put(*crossed, data1[0], out, maxOutSize); n > 0) {
                return n;
            }
        }
    }
    // Otherwise the first input's head and the second's tail.
    const std::size_t head = std::min(size1, maxOutSize) / 2;
    const std::size_t tail = std::min(size2 - std::min(size2, head), maxOutSize - head);
    std::memcpy(out, data1, head);
    std::memcpy(out + head, data2 + (size2 - tail), tail);
    return head + tail;
}

// Reading any bytes as the history file, writing the record back and reading it again.
// Properties: any readable file reads; the record holds the file's first 94 bytes (zero past
// a short file); the caption names the path or "untitled.frm"; a written record reads back
// byte for byte.

#include <algorithm>

#include "document/frame_file.h"
#include "document/history_file.h"
#include "fuzz/memory_line.h"
#include "fuzz/reached.h"
#include "fuzz/scratch_dir.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_history_file");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4 * kHistorySize) {
        return -1;
    }
    const QString file = scratchFile(kHistoryFileName);
    const QString dir = file.left(file.size() - static_cast<int>(qstrlen(kHistoryFileName)) - 1);
    putFile(file, data, size);
    HistoryRecord history;
    history.bytes.fill(0x5A);
    require(readHistoryFile(history, dir), "a readable history file reads");
    for (std::size_t i = 0; i < kHistorySize; ++i) {
        require(history.bytes[i] == (i < size ? data[i] : 0),
                "the record holds the file's first 94 bytes");
    }
    require(
        history.path().size() <= kHistoryPathSize && history.title().size() <= kHistoryTitleSize,
        "the texts stay inside their fields");
    const std::string caption = titleCaption("Tarn Frame Editor", history);
    if (isUntitled(history)) {
        require(caption == "Tarn Frame Editor (untitled.frm)", "an untitled caption");
        reached("untitled");
    } else {
        require(caption == "Tarn Frame Editor (" + history.path() + ")", "a titled caption");
        reached("titled");
    }
    historyPath(history);

    require(writeHistoryFile(history, dir), "the record is written");
    const std::vector<std::uint8_t> written = fileContent(file);
    require(written.size() == kHistorySize &&
                std::equal(written.begin(), written.end(), history.bytes.begin()),
            "the file holds the 94 bytes of the record");
    HistoryRecord again;
    require(readHistoryFile(again, dir) && again.bytes == history.bytes,
            "a written record reads back");
    return 0;
}

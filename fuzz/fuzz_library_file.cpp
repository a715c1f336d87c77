// Examining any bytes as a library file in the chooser, and loading them with "Open Lib".
// Properties: a file is a library exactly when bytes 0..12 hold the signature and byte 13 is
// 0; a load succeeds exactly for such a file of 20..32767 bytes and gives the file with its
// length in bytes 18..19; any other load leaves the previous library loaded.

#include <algorithm>
#include <cstring>

#include "seams/silent_ui.h"
#include "document/byte_image.h"
#include "seams/user_seam.h"
#include "fuzz/memory_line.h"
#include "fuzz/reached.h"
#include "fuzz/scratch_dir.h"
#include "maintenance/library_file.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_library_file");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kLibraryMaxSize + 64) {
        return -1;
    }
    const std::span<const std::uint8_t> bytes(data, size);
    const LibraryExamination ex = examineLibraryBytes(bytes);
    const bool signature =
        size >= 14 && std::memcmp(data, kLibrarySignature, 13) == 0 && data[13] == 0;
    require(ex.isLibrary == signature, "a library is told by its signature and byte 13");
    const std::string shown = chooserDescription(ex);
    require(signature ? shown.size() <= kLibraryDescriptionSize : shown == "Not Lib File!",
            "the chooser shows the description or \"Not Lib File!\"");

    const QString file = scratchFile("input.lib");
    putFile(file, data, size);
    const LibraryExamination fromFile = examineLibraryFile(file);
    require(fromFile.isLibrary == ex.isLibrary && fromFile.type == ex.type &&
                fromFile.description == ex.description,
            "the file examines as its bytes do");

    SilentUi ui;
    LibraryState library;
    library.loaded = true;
    library.image = {1, 2, 3};
    library.length = 3;
    const LibraryState previous = library;
    const LibraryLoad load = loadLibraryFile(ui, library, file);
    const bool fits = size >= kLibraryLengthOffset + 2 && size <= kLibraryMaxSize;
    if (load == LibraryLoad::Loaded) {
        require(signature && fits, "only a library of 20..32767 bytes loads");
        require(library.length == size && library.image.size() == size,
                "the image is the whole file");
        require(readU16le(library.image.data() + kLibraryLengthOffset) == size,
                "bytes 18..19 hold the length");
        for (std::size_t i = 0; i < size; ++i) {
            if (i != kLibraryLengthOffset && i != kLibraryLengthOffset + 1) {
                require(library.image[i] == data[i], "every other byte is the file's");
            }
        }
        require(library.type == ex.type && library.description == ex.descriptionText(),
                "type and description belong to the loaded image");
        reached("loaded");
    } else {
        require(!(signature && fits), "a library of 20..32767 bytes loads");
        require(library.image == previous.image && library.loaded,
                "a refused file leaves the previous library loaded");
        reached(load == LibraryLoad::NotLibrary ? "not a library" : "refused");
    }
    return 0;
}

#pragma once

// The loaded library image, one per program run. The type and the description belong to
// the loaded image: examining files in the chooser does not change them.

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

inline constexpr int kNotLibrary = -1;

struct LibraryState {
    bool loaded = false;
    std::vector<std::uint8_t> image;  // the whole file, length field patched
    std::uint16_t length = 0;         // image length (the file length, at most 32767)
    std::string path;                 // full path of the loaded file
    int type = kNotLibrary;           // byte 17 of the loaded file
    std::string description;          // shown by the chooser when it opens and by "Write Library"
};

}  // namespace tarn

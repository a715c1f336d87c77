#pragma once

// Library files ("*.lib"): the signature test, the type and description a file carries, and
// loading one into the library state with its length written into bytes 18..19.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "maintenance/library_state.h"

namespace tarn {

class Ui;

inline constexpr char kLibrarySignature[] = "QX&R SYS TARN";
inline constexpr std::size_t kLibraryTypeOffset = 17;
inline constexpr std::size_t kLibraryLengthOffset = 18;
inline constexpr std::size_t kLibraryDescriptionOffset = 22;
inline constexpr std::size_t kLibraryDescriptionSize = 42;
// The length travels in 16 bits and the send loop counts in signed 16 bits.
inline constexpr std::size_t kLibraryMaxSize = 32767;

// What examining a file found. Bytes past the end of a short file count as 0.
struct LibraryExamination {
    bool isLibrary = false;
    int type = kNotLibrary;
    std::array<std::uint8_t, kLibraryDescriptionSize> description{};

    std::string descriptionText() const;
};

// The chooser's examination: bytes 0..12 hold the signature and byte 13 is 0.
LibraryExamination examineLibraryBytes(std::span<const std::uint8_t> bytes);
// Examines the start of a file; an unreadable file is not a library.
LibraryExamination examineLibraryFile(const QString& path);

enum class LibraryLoad { Loaded, NotLibrary, Failed };

// "Open Lib" for a confirmed file: reads it whole, examines those same bytes and, only when
// they carry the signature, replaces the loaded image, path, type and description. A file
// without the signature gives NotLibrary with no message (the chooser shows "Not Lib File!");
// a file that cannot be read or is too long or too short gives a message and Failed. In both
// cases the previous library stays loaded.
LibraryLoad loadLibraryFile(Ui& ui, LibraryState& library, const QString& path);

// What the chooser's description box shows for an examined file.
std::string chooserDescription(const LibraryExamination& examination);

}  // namespace tarn

#include "maintenance/library_file.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/byte_image.h"
#include "document/whole_file.h"
#include "seams/user_seam.h"

namespace tarn {

namespace {

constexpr std::size_t kSignatureLength = sizeof kLibrarySignature - 1;                      // 13
constexpr std::size_t kExaminedSize = kLibraryDescriptionOffset + kLibraryDescriptionSize;  // 64
constexpr char kOpenLibCaption[] = "Open Lib File";

// Gives 0 past the end, so a short file still yields a full description: with 50 bytes, bytes
// 22..49 fill the first 28 places and the other 14 are 0.
std::uint8_t byteAt(std::span<const std::uint8_t> bytes, std::size_t i) {
    return i < bytes.size() ? bytes[i] : 0;
}

}  // namespace

std::string LibraryExamination::descriptionText() const {
    return readText(description);
}

LibraryExamination examineLibraryBytes(std::span<const std::uint8_t> bytes) {
    LibraryExamination result;
    // The signature is a text ended by its 0, so byte 13 must be there and be 0.
    bool signature = bytes.size() > kSignatureLength &&
                     std::memcmp(bytes.data(), kLibrarySignature, kSignatureLength) == 0 &&
                     bytes[kSignatureLength] == 0;
    if (!signature) {
        return result;
    }
    result.isLibrary = true;
    result.type = byteAt(bytes, kLibraryTypeOffset);
    for (std::size_t i = 0; i < kLibraryDescriptionSize; ++i) {
        result.description[i] = byteAt(bytes, kLibraryDescriptionOffset + i);
    }
    return result;
}

LibraryExamination examineLibraryFile(const QString& path) {
    // Only a regular file is read: the chooser examines whatever is selected, and a FIFO
    // would keep it waiting for a writer.
    std::vector<std::uint8_t> head(kExaminedSize);
    const long long n = readLeadingBytes(path, head);
    if (n <= 0) {
        return {};
    }
    head.resize(static_cast<std::size_t>(n));
    return examineLibraryBytes(head);
}

std::string chooserDescription(const LibraryExamination& examination) {
    return examination.isLibrary ? examination.descriptionText() : std::string("Not Lib File!");
}

LibraryLoad loadLibraryFile(Ui& ui, LibraryState& library, const QString& path) {
    // One byte more than allowed tells a file that is too long, also one that grows meanwhile.
    // Only a regular file is read: a FIFO or a device is refused without being opened.
    std::vector<std::uint8_t> content(kLibraryMaxSize + 1);
    std::string why;
    const long long n = readLeadingBytes(path, content, why);
    if (n < 0) {
        const QFileInfo file(path);
        const std::string text = file.isFile() && file.isReadable()
                                     ? "Can't read the library file."
                                     : "Can't open the library file.";
        // The second line names the file and the system's reason, as for a frame file.
        ui.showMessage(why.empty() ? text : text + "\n" + why, kOpenLibCaption, Icon::Warning);
        return LibraryLoad::Failed;
    }
    content.resize(static_cast<std::size_t>(n));
    std::span<const std::uint8_t> bytes(content);
    LibraryExamination examination = examineLibraryBytes(bytes);
    if (!examination.isLibrary) {
        return LibraryLoad::NotLibrary;
    }
    if (bytes.size() > kLibraryMaxSize) {
        ui.showMessage("The library file is longer than 32767 bytes.", kOpenLibCaption,
                       Icon::Warning);
        return LibraryLoad::Failed;
    }
    if (bytes.size() < kLibraryLengthOffset + 2) {
        ui.showMessage("The library file is too short.", kOpenLibCaption, Icon::Warning);
        return LibraryLoad::Failed;
    }

    LibraryState loaded;
    loaded.loaded = true;
    loaded.image.assign(bytes.begin(), bytes.end());
    loaded.length = static_cast<std::uint16_t>(bytes.size());
    writeU16le(loaded.image.data() + kLibraryLengthOffset, loaded.length);
    loaded.path = QFileInfo(path).absoluteFilePath().toStdString();
    loaded.type = examination.type;
    loaded.description = examination.descriptionText();
    library = std::move(loaded);
    return LibraryLoad::Loaded;
}

}  // namespace tarn

#include "sim/sample_library.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

namespace tarn::sim {

namespace {

constexpr char kSignature[] = "QX&R SYS TARN";  // bytes 0..12, ended by the 0 at 13
constexpr std::size_t kTypeOffset = 17;
constexpr std::size_t kLengthOffset = 18;
constexpr std::size_t kDescriptionOffset = 22;
constexpr std::size_t kHeaderSize = 64;

}  // namespace

std::vector<std::uint8_t> sampleLibrary() {
    std::vector<std::uint8_t> lib(kSampleLibrarySize, 0);
    std::memcpy(lib.data(), kSignature, sizeof kSignature);  // with its ending 0
    lib[kTypeOffset] = kSampleLibraryType;
    // The length field holds the file's length, low byte first, as the editor sends it.
    lib[kLengthOffset] = static_cast<std::uint8_t>(kSampleLibrarySize & 0xFF);
    lib[kLengthOffset + 1] = static_cast<std::uint8_t>(kSampleLibrarySize >> 8);
    std::memcpy(lib.data() + kDescriptionOffset, kSampleLibraryDescription,
                sizeof kSampleLibraryDescription - 1);
    // The body is not examined by anyone; a pattern makes a shifted byte easy to see.
    for (std::size_t i = kHeaderSize; i < lib.size(); ++i) {
        lib[i] = static_cast<std::uint8_t>(i & 0xFF);
    }
    return lib;
}

bool writeSampleLibrary(const std::string& path, std::string& error) {
    const QString name = QString::fromStdString(path);
    if (QFileInfo::exists(name)) {
        error = path + " exists; give a name that does not";
        return false;
    }
    QSaveFile file(name);
    const std::vector<std::uint8_t> lib = sampleLibrary();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(lib.data()), static_cast<qint64>(lib.size())) !=
            static_cast<qint64>(lib.size()) ||
        !file.commit()) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace tarn::sim

#pragma once

// Writing a file whole or not at all, and reading a file's leading bytes.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarn {

// Why a file could not be written: the file and the system's reason.
struct WriteFailure {
    std::string path;    // as the system was given it; empty when there was no name
    std::string reason;  // "No space left on device"
    // "PATH: reason"
    std::string text() const;
};

// Writes `bytes` to `path`. A regular file (or a new one) is replaced atomically: the old
// content stays as it was until the new content is complete on disk, and a save that dies
// half-way leaves at most its temporary file, which the next save of the same file reuses.
// A target that exists and is not a regular file (a device node, a FIFO) is written into
// directly, as `cp` does. Gives false on any failure; `why` then names the file and the
// system's reason ("PATH: No space left on device").
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, std::string& why);
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, WriteFailure& why);
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes);

// Why writeWholeFile could not write `path` now, found by looking, with nothing written: a
// folder in its place, a file or folder this user may not write, a folder that is missing or
// is no folder. Nothing when it looks writable (a full disk shows only when written).
std::optional<WriteFailure> unwritable(const QString& path);

// The temporary file a save of `path` writes before it renames it over `path`.
QString saveTemporaryPath(const QString& path);

// Reads up to `into.size()` leading bytes of the file; gives the count read, or -1 when
// the file cannot be opened or read (`why` then names the file and the reason). Only a
// regular file (or a link to one) is read: a FIFO, a device or a socket is refused without
// being opened, so nothing waits for a writer and no device is woken.
long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into, std::string& why);
long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into);

enum class InputRead { Read, Failed, NotRegular, TooLarge };

struct InputText {
    InputRead outcome = InputRead::Failed;
    std::string bytes;   // the whole file when it was read
    std::string reason;  // otherwise why not, without the file's name ("Permission denied",
                         // "a FIFO, not a regular file", "larger than 1048576 bytes")
};

// Reads a regular file whole, refusing one larger than `maxBytes` before reading it (and one
// that grows past it while it is read), and anything that is not a regular file as above.
InputText readInputFile(const QString& path, std::size_t maxBytes);

}  // namespace tarn

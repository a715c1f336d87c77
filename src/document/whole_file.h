#pragma once

// Writing a file whole or not at all, and reading a file's leading bytes.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarn {

// Writes `bytes` to `path`. A regular file (or a new one) is replaced atomically: the old
// content stays as it was until the new content is complete on disk, and a save that dies
// half-way leaves at most its temporary file, which the next save of the same file reuses.
// A target that exists and is not a regular file (a device node, a FIFO) is written into
// directly, as `cp` does. Gives false on any failure; `why` then names the file and the
// system's reason ("PATH: No space left on device").
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, std::string& why);
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes);

// The temporary file a save of `path` writes before it renames it over `path`.
QString saveTemporaryPath(const QString& path);

// Reads up to `into.size()` leading bytes of the file; gives the count read, or -1 when
// the file cannot be opened or read (`why` then names the file and the reason).
long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into, std::string& why);
long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into);

}  // namespace tarn

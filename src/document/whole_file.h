#pragma once

// Writing a file whole or not at all, and reading a file's leading bytes.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarn {

// Replaces the file at `path` with `bytes`. The old file stays as it was until the new
// content is complete on disk; gives false (and leaves no temporary behind) on any failure.
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes);
// The same, giving the system's reason in `why` on failure.
bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, QString& why);

// Reads up to `into.size()` leading bytes of the file; gives the count read, or -1 when
// the file cannot be opened or read.
long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into);

}  // namespace tarn

#pragma once

// A directory of the fuzz process's own for the file targets, on a memory file system when
// the machine has one (a save's fsync then costs nothing), removed when the process ends.

#include <QString>
#include <string>
#include <vector>

namespace tarn::fuzz {

// The path of `name` in the scratch directory.
QString scratchFile(const char* name);

// Writes `bytes` to `path` as they are (no atomic replace): the input file of a run.
void putFile(const QString& path, const std::uint8_t* bytes, std::size_t size);

// The whole content of `path`.
std::vector<std::uint8_t> fileContent(const QString& path);

}  // namespace tarn::fuzz

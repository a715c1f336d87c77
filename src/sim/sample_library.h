#pragma once

// A sample library file ("*.lib") for trying "Open Lib", "Write Library" and tarn-frame flash
// without a real one: the signature, a type, the length field and a description, then a
// body of filler bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::sim {

inline constexpr char kSampleLibraryDescription[] = "Tarn sample library (tarn-sim)";
inline constexpr std::uint8_t kSampleLibraryType = 1;
inline constexpr std::size_t kSampleLibrarySize = 1000;

std::vector<std::uint8_t> sampleLibrary();

// Writes the sample to `path`, which must not exist yet (a file given by mistake is not
// replaced); nothing is left behind when writing fails. False with `error` set.
bool writeSampleLibrary(const std::string& path, std::string& error);

}  // namespace tarn::sim

#pragma once

// Comparing what a Write of a document would send with what a module gave back, in words:
// which basic parameter differs, which frame and which of its fields. Pure functions over
// documents; the exchange that reads the module is verify.h.

#include <string>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

// The basic parameters (header bytes 2..31) of `file` and `module`, parameter by parameter,
// each shown in the words of `file`'s side: "Basic parameter Baud Rate differs (file 9600,
// module 19200)".
std::vector<std::string> compareBasicParameters(const FrameDocument& file,
                                                const FrameDocument& module);

// The frame data of two documents that hold a download image unpacked (frames in records
// 0.. in image order, each slot at its own index): `expected` from the file, `module` from the
// module. `numbers` gives the file's record number of each expected entry, so that a
// difference names the frame as the file has it: "Frame 5 \"F5\": header differs (file [STX]A,
// module [STX]B)".
std::vector<std::string> compareFrameData(const FrameDocument& expected,
                                          const FrameDocument& module,
                                          const std::vector<int>& numbers);

// The record numbers of the defined frames of `doc`, in order: the image entries a Write
// would send.
std::vector<int> definedFrameNumbers(const FrameDocument& doc);

}  // namespace tarn

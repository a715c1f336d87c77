#pragma once

// Comparing two documents in words: which basic parameter differs, which frame and which of
// its fields. Verify compares what a Write of a document would send with what a module gave
// back (the exchange that reads the module is link/verify.h); `tarn-frame diff` compares two
// frame files. Pure functions over documents.

#include <string>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

// How a comparison names its two documents, and what it counts.
struct CompareWords {
    std::string first = "file";
    std::string second = "module";
    // Only what the words of a document tell apart (its `show`): a text, not the bytes behind
    // its end; a segment's words, not its index or an ASCII constant's size; not the
    // reserved BCC byte. Otherwise every byte counts.
    bool wordsOnly = false;
    // Each document's basic parameters in the words of its own side; otherwise both in the
    // words of the first one's (a document read from a module has no side of its own).
    bool ownSides = false;
};

// The basic parameters (header bytes 2..31) of `file` and `module`, parameter by parameter:
// "Basic parameter Baud Rate differs (file 9600, module 19200)".
std::vector<std::string> compareBasicParameters(const FrameDocument& file,
                                                const FrameDocument& module,
                                                const CompareWords& words = {});

// The differences of two frame records, each "LABEL: what differs" ("LABEL: header differs
// (file [STX]A, module [STX]B)"), added to `out`. `layout`: whether the computed fields
// (next offset, segment and array counts) count.
void compareFrameRecords(ConstRecordView first, ConstRecordView second, const std::string& label,
                         const CompareWords& words, bool layout, std::vector<std::string>& out);

// "Frame 5 \"F5\"", how every line about a frame begins.
std::string frameLabel(int number, ConstRecordView r);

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

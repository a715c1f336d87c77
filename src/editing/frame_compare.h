#pragma once

// Comparing two documents field by field: which basic parameter differs, which frame and
// which of its fields. Verify compares what a Write of a document would send with what a
// module gave back (the exchange that reads the module is link/verify.h); `tarn-frame diff`
// compares two frame files. Each difference is a value; differenceText words it. Pure
// functions over documents.

#include <optional>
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
    // The second document is what a module gave back: a frame missing there is "missing in
    // the module", one only there is named by its entry in the module's image.
    bool againstModule = true;
};

struct Difference {
    enum class Kind {
        Values,        // `field` differs: `first` in one, `second` in the other
        Hidden,        // `field` differs in bytes its words do not show; `note` says which
        OnlyInFirst,   // the frame is defined in the first document only
        OnlyInSecond,  // the frame is defined in the second document only
    };
    Kind kind = Kind::Values;
    // The frame the difference is in: its record number in the first document (for a frame
    // only in a module's image, its entry there) and its name; none for a basic parameter or
    // the image as a whole.
    std::optional<int> record;
    std::string name;
    std::string field;  // "Basic parameter Baud Rate", "header", "segment 2", "BCC range", ...
    std::string first;  // Values: the words of each document
    std::string second;
    std::string note;  // Hidden: "in the bytes after its text \"ATZ\"", ...

    friend bool operator==(const Difference&, const Difference&) = default;
};

// The difference in words: "Basic parameter Baud Rate differs (file 9600, module 19200)",
// "Frame 5 \"F5\": header differs (file [STX]A, module [STX]B)", "Frame 5 \"F5\": missing in
// the module", "Frame 7 \"NEW\": only in b.frm".
std::string differenceText(const Difference& d, const CompareWords& words = {});
std::vector<std::string> differenceTexts(const std::vector<Difference>& ds,
                                         const CompareWords& words = {});

// The basic parameters (header bytes 2..31) of `file` and `module`, parameter by parameter,
// each in words ("Station", "Baud Rate", "Init Command", ...).
std::vector<Difference> compareBasicParameters(const FrameDocument& file,
                                               const FrameDocument& module,
                                               const CompareWords& words = {});

// The fields of two frame records, added to `out` as differences of frame `record` named
// `name`. `layout`: whether the computed fields (next offset, segment and array counts)
// count.
void compareFrameRecords(ConstRecordView first, ConstRecordView second, int record,
                         const std::string& name, const CompareWords& words, bool layout,
                         std::vector<Difference>& out);

// The frame data of two documents that hold a download image unpacked (frames in records
// 0.. in image order, each slot at its own index): `expected` from the file, `module` from the
// module. `numbers` gives the file's record number of each expected entry, so that a
// difference names the frame as the file has it.
std::vector<Difference> compareFrameData(const FrameDocument& expected, const FrameDocument& module,
                                         const std::vector<int>& numbers);

// The record numbers of the defined frames of `doc`, in order: the image entries a Write
// would send.
std::vector<int> definedFrameNumbers(const FrameDocument& doc);

}  // namespace tarn

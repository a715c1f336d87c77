#pragma once

// What `tarn-frame diff` finds between two frame files: the differences a reader of their
// words (`show`) would see, in Verify's terms, and every other differing byte (residue of
// records that are not defined, bytes behind a text's end, computed fields the layout pass
// rewrites before anything is sent).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/frame_document.h"
#include "editing/frame_compare.h"

namespace tarn {

// Differing bytes of one field, next to each other.
struct ByteRun {
    std::size_t offset = 0;  // in the document's image
    std::size_t length = 0;
    std::optional<int> record;  // the record the bytes lie in; none for the document header
    bool defined = false;       // that record is a defined frame in either document
    std::string field;          // "name", "segment 3", "next offset", "image length", ...
    std::string first;          // the bytes of each document, in hex
    std::string second;

    friend bool operator==(const ByteRun&, const ByteRun&) = default;
};

struct DocumentDiff {
    std::vector<Difference> differences;  // in the order of the document
    std::vector<ByteRun> otherBytes;      // bytes outside them that differ
    std::size_t otherByteCount = 0;
};

// Compares document `a` (opened with COM port `comA`) with `b` (`comB`): the COM port, the
// side, the basic parameters and the frames by record number, each field in its words.
DocumentDiff diffDocuments(const FrameDocument& a, int comA, const FrameDocument& b, int comB);

// "record 9 (not defined) bytes 3420..3431: a.frm 4142, b.frm 0000", as diff --bytes lists
// a run, with the documents named as `words` names them.
std::string byteRunText(const ByteRun& run, const CompareWords& words);

}  // namespace tarn

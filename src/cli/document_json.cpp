/*
 * Produces the JSON of a whole document or of one record by taking the export text and adding keys
 * to it. Without the layout, documentJson hands the export text on untouched; otherwise the text
 * is parsed, extended and written again with an indent of 2 and a final newline.
 */
#include "cli/document_json.h"

#include "cli/json_output.h"
#include "editing/frame_json.h"
#include "editing/frame_layout.h"
#include "editing/json_fields.h"

namespace tarn {

namespace {

// Gives null when there is no BCC, which layoutJson turns into null for both range keys.
const char* rangeFitWord(RangeFit fit) {
    switch (fit) {
        case RangeFit::NoBcc:
            break;
        case RangeFit::Covered:
            return "covered";
        case RangeFit::Outside:
            return "outside";
        case RangeFit::AtBcc:
            return "at the BCC";
        case RangeFit::Backwards:
            return "backwards";
    }
    return nullptr;
}

// What --layout adds to a frame: the line as the segment editor's strip shows it, and the
// BCC range with where it falls.
JsonResult layoutJson(ConstRecordView r) {
    const FrameLayout layout = recordLayout(r);
    JsonResult j;
    j["line"] = latin1ToUtf8(layoutLine(layout).text);
    j["problem"] = textOrNull(layout.problem);
    if (const char* fit = rangeFitWord(layout.range)) {
        j["bccRange"] = latin1ToUtf8(layout.rangeText);
        j["bccRangeFits"] = fit;
    } else {
        j["bccRange"] = nullptr;
        j["bccRangeFits"] = nullptr;
    }
    return j;
}

}  // namespace

std::string documentJson(const FrameDocument& doc, int comPort, bool layout) {
    if (!layout) {
        return exportFrameJson(doc, comPort);
    }
    JsonResult root = JsonResult::parse(exportFrameJson(doc, comPort));
    for (JsonResult& frame : root.at("frames")) {
        // The record is found by the entry's own number, not its place in the array, so the layout
        // stays right if "frames" leaves records out.
        frame["layout"] = layoutJson(doc.record(frame.at("record").get<int>()));
    }
    return root.dump(2) + "\n";
}

std::string frameJson(ConstRecordView r, int record, bool layout) {
    JsonResult frame = JsonResult::parse(exportFrameRecordJson(r, record));
    // Added here because a single record can be asked for whether it is defined or not.
    frame["defined"] = r.isDefined();
    if (layout) {
        frame["layout"] = layoutJson(r);
    }
    return frame.dump(2) + "\n";
}

}  // namespace tarn

#pragma once

// What the segment editor's controls hold, as a plain value. The window copies its controls
// into this value and back; every reaction of the controls and the storing of the frame are
// functions over it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/frame_document.h"
#include "seams/user_seam.h"

namespace tarn {

// Text limits of the editor's boxes.
inline constexpr std::size_t kNameBoxLimit = RecordView::kNameSize - 1;
inline constexpr std::size_t kListBoxLimit = 40;
inline constexpr std::size_t kResponseBoxLimit = RecordView::kNameSize - 1;
inline constexpr std::size_t kSegmentBoxLimit = 62;
inline constexpr std::size_t kSizeBoxLimit = 3;

// What a stored slot may hold: constants of 1 to 31 characters or bytes, arrays of up to 255.
inline constexpr std::size_t kConstTextLimit = SlotView::kTextSize - 1;
inline constexpr std::uint16_t kMaxArraySize = 255;

// Type list positions and Tx/Rx list positions; -1 is "no selection".
inline constexpr int kNoSelection = -1;
inline constexpr int kTypeNone = 0;
inline constexpr int kTypeConst = 1;
inline constexpr int kTypeArray = 2;
inline constexpr int kTxRxSend = 0;
inline constexpr int kTxRxReceive = 1;

// The settings the BCC dialog edits; the record's complement, ctrlFlags and reserved bytes
// are not part of them.
struct WorkingBcc {
    std::uint8_t rule = 1;
    std::uint8_t maskOp = 1;
    std::uint8_t maskValue = 0xFF;
    std::uint8_t dataType = 1;
    std::array<std::uint8_t, BccView::kRangeSize> range = {'H', '[', 1, ']', '~', 'T', '[', 0, ']'};

    friend bool operator==(const WorkingBcc&, const WorkingBcc&) = default;
};

struct SegmentControls {
    int type = kNoSelection;     // kTypeNone, kTypeConst, kTypeArray
    bool firstChecked = true;    // "HEX" for a constant, "Convert" for an array
    bool secondChecked = false;  // "ASCII" for a constant, "None" for an array
    std::string text;
    std::string sizeText;
    bool textShown = true;
    bool radiosShown = true;
    bool sizeShown = true;  // the "size:" label and the size box
    std::string firstLabel = "Hex";
    std::string secondLabel = "ASCII";

    friend bool operator==(const SegmentControls&, const SegmentControls&) = default;
};

struct SegmentEditorState {
    int frameIndex = 0;
    std::string caption;
    std::string name;
    int txRx = kNoSelection;  // kTxRxSend, kTxRxReceive
    std::string header;
    bool responseShown = false;  // the "Immediate Response:" label and box
    std::string response;
    std::array<SegmentControls, kSlotCount> segments;
    std::string tail;
    WorkingBcc bcc;

    friend bool operator==(const SegmentEditorState&, const SegmentEditorState&) = default;
};

// The counter beside a box that holds at most `limit` characters: "4 of 15".
std::string boxCount(std::size_t used, std::size_t limit);

// "The %dst Main Frame" and so on, for frame index 0..63.
std::string segmentEditorCaption(int frameIndex);

// The editor as it opens on record `frameIndex` of `working`: caption, every segment's first
// radio checked, the response box hidden, then loadEditor and loadWorkingBcc of the record as
// shownRecord gives it (a record that is not a defined frame opens as a new one).
SegmentEditorState openSegmentEditor(const FrameDocument& working, int frameIndex);

void loadEditor(SegmentEditorState& editor, ConstRecordView r);
void loadWorkingBcc(SegmentEditorState& editor, ConstRecordView r);

// Shows, hides and relabels segment n's (1..8) controls for `kind`.
void showSegmentControls(SegmentEditorState& editor, int n, int kind);

// A new selection in the Tx/Rx list (kTxRxSend or kTxRxReceive).
void selectTxRx(SegmentEditorState& editor, int position);
// A new selection in segment n's type list.
void selectSegmentType(SegmentEditorState& editor, int n, int position);

// The "BCC Setting" button: true when the tail text names the BCC, so the BCC dialog may
// run; otherwise shows "BCC is not defined in tail".
bool bccSettingAllowed(const SegmentEditorState& editor, Ui& ui);

// Why the controls cannot be turned into a record, or the record not stored: the first rule
// they break, for segment 1..8 or (0) the frame as a whole. The text is the message "OK"
// shows, its second line (when it has one) saying what would be accepted. An empty text is a
// refusal without a message (an array name longer than the record holds).
struct EditRefusal {
    int segment = 0;
    std::string text;

    friend bool operator==(const EditRefusal&, const EditRefusal&) = default;
};

// Writes the controls over record `r` (which holds the record being edited), as "OK" builds
// it before its checks; the refusal when a text cannot be stored. Only the fields the
// controls set are written.
std::optional<EditRefusal> buildEditedRecord(const SegmentEditorState& editor, RecordView r);
// "Input Error" or "Input Error:%dth Segment", the caption of a refusal's message.
std::string refusalCaption(const EditRefusal& refusal);

// "OK": builds the record from the controls over a copy of record `frameIndex`, checks it and
// only then writes it into `working`. Gives false after the failing check's message (an
// over-long array name stops without one); `working` is then untouched.
bool storeEditedFrame(const SegmentEditorState& editor, FrameDocument& working, int frameIndex,
                      Ui& ui);

// The record-level checks of a built record, in order; shows the first failure's message.
bool validateFrame(ConstRecordView built, Ui& ui);
// The first record-level check `built` fails; validateFrame shows its message.
std::optional<EditRefusal> frameRefusal(ConstRecordView built);

}  // namespace tarn

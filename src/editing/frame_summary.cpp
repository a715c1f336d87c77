/*
 * Turns one frame record into the one-line texts of the pane. The template gives the captions, the
 * reset alters only the direction text, and showFrameSummary then writes over the labels in place
 * from the record that shownRecord hands back. A label it does not write keeps its earlier text,
 * so the result can depend on what `labels` held before; frameSummary rules that out by starting
 * from reset labels.
 */
#include "editing/frame_summary.h"

#include "editing/bcc_names.h"
#include "editing/control_names.h"
#include "editing/shown_record.h"

namespace tarn {

namespace {

std::string slotLabel(int n, std::string_view what) {
    return "SG" + std::to_string(n) + ":" + std::string(what);
}

}  // namespace

FrameSummary templateFrameSummary() {
    FrameSummary s;
    s.txRx = "Tx/Rx:  ";
    s.header = "Header: ";
    for (int n = 1; n <= kSlotCount; ++n) {
        s.segments[n - 1] = slotLabel(n, "");
    }
    s.tail = "Tailer:";
    s.bcc = "BCC: ";
    return s;
}

FrameSummary resetFrameSummary() {
    FrameSummary s = templateFrameSummary();
    s.txRx = "Tx/Rx:";
    return s;
}

void showFrameSummary(FrameSummary& labels, ConstRecordView record) {
    // `r` is only a view into `shown`, so this local must live as long as the labels are being
    // built.
    const RecordBytes shown = shownRecord(record);
    const ConstRecordView r(shown.data());
    switch (r.txRx()) {
        case 1:
            labels.txRx = "Tx/Rx: Send";
            break;
        case 2:
            labels.txRx = "Tx/Rx: Receive";
            break;
        case 0:
            labels.txRx = "Tx/Rx: ";
            break;
        default:
            // A value no direction has (a damaged file).
            labels.txRx = "Tx/Rx: ?";
            break;
    }
    // The cut counts characters, not names: "[STX][ETX][EOT][ACK]" would show as
    // "[STX][ETX][EOT][".
    labels.header = "Header:" + formatHeader(r.header()).substr(0, kSummaryTextWidth);
    for (int n = 1; n <= kSlotCount; ++n) {
        std::string_view what;
        switch (r.slot(n - 1).kindValue()) {
            case 0:
                what = " null";
                break;
            case 1:
            case 5:
                what = " constant";
                break;
            case 2:
            case 3:
                what = " array";
                break;
            default:
                what = " ";
                break;
        }
        labels.segments[n - 1] = slotLabel(n, what);
    }
    labels.tail = "Tailer:" + formatTail(r.tail()).substr(0, kSummaryTextWidth);
    // The tail decides first: when it holds no BCC, the stored rule is not looked at.
    if (!tailHasBcc(r.tail())) {
        labels.bcc = "BCC: None";
    } else if (auto name = bccRuleName(r.bcc().rule())) {
        labels.bcc = "BCC: " + std::string(*name);
    }
}

FrameSummary frameSummary(ConstRecordView r) {
    FrameSummary labels = resetFrameSummary();
    showFrameSummary(labels, r);
    return labels;
}

}  // namespace tarn

/*
 * Writes a frame document as labelled lines of text. printDocument prints the parameters and the
 * number of defined frames, then calls printFrame for those frames in record order; printFrame can
 * also be called alone for a single record. Text from the document passes through printable or
 * printableLatin1 where it is free text, and an empty header, tail or response reads "none".
 */
#include "cli/document_text.h"

#include <ostream>
#include <string>

#include "cli/terminal_text.h"
#include "document/parameter_words.h"
#include "document/serial_settings.h"
#include "editing/control_names.h"
#include "editing/frame_layout.h"
#include "editing/frame_words.h"
#include "serial/com_port.h"

namespace tarn {

namespace {

std::string orNone(const std::string& text) {
    return text.empty() ? std::string("none") : printable(text);
}

// The layout of a frame, as the segment editor shows it, for a terminal.
void printLayout(std::ostream& out, ConstRecordView r) {
    const FrameLayout layout = recordLayout(r);
    out << "  Layout: " << printableLatin1(layoutLine(layout).text) << '\n';
    if (layout.range != RangeFit::NoBcc) {
        // Outside, AtBcc and Backwards all get the same remark here; the JSON form keeps them
        // apart.
        out << "  BCC range: " << printable(layout.rangeText)
            << (layout.range == RangeFit::Covered ? " (the bytes between { and })"
                                                  : " (not on the frame)")
            << '\n';
    }
}

}  // namespace

void printFrame(std::ostream& out, int index, ConstRecordView r, bool layout) {
    // The leading newline separates the blocks, so the caller prints nothing between frames.
    out << "\nFrame " << index << ": " << printable(r.name()) << '\n';
    out << "  Direction: " << directionName(r.txRx()) << '\n';
    out << "  Header: " << orNone(formatHeader(r.header())) << '\n';
    bool any = false;
    for (int j = 0; j < kSlotCount; ++j) {
        ConstSlotView s = r.slot(j);
        if (!s.isNull()) {
            any = true;
            // Numbered by slot, counting from 1, so gaps stay visible: slots 0 and 2 in use print
            // as SG1 and SG3.
            out << "  SG" << j + 1 << ": " << printable(segmentWords(s)) << '\n';
        }
    }
    if (!any) {
        out << "  Segments: none\n";
    }
    out << "  Tail: " << orNone(formatTail(r.tail())) << '\n';
    // The settings are kept whether or not the tail has a place for the BCC.
    out << "  BCC: " << printable(bccWords(r.bcc()))
        << (tailHasBcc(r.tail()) ? "" : " (the tail has no [BCC])") << '\n';
    out << "  Response: " << orNone(r.responseName()) << '\n';
    if (layout) {
        printLayout(out, r);
    }
}

void printDocument(std::ostream& out, const FrameDocument& doc, int comPort, bool layout) {
    ParameterWords w = describeParameters(doc);
    const std::string_view com = comPortName(comPort);
    out << "COM port: " << (com.empty() ? std::string_view("none") : com) << '\n'
        << "Channel: " << w.channel << '\n'
        << "Station: " << w.station << '\n'
        << "Type: " << w.type << '\n'
        << "Baud rate: " << w.baud << '\n'
        << "Data bits: " << w.dataBits << '\n'
        << "Parity: " << w.parity << '\n'
        << "Stop bits: " << w.stopBits << '\n';
    // Words that two stored values share are followed by the value, so that every value
    // diff compares shows (git's textconv sees only what is printed).
    if (!listsGiveSerialSettings(doc.serialSettings(), baudItems(doc.channel()).size())) {
        out << "Serial settings word: " << serialSettingsText(doc.serialSettings()) << '\n';
    }
    out << "Init command: " << printable(w.initCommand) << '\n'
        << "Monitor entry: " << w.monitorEntry;
    // Values above 1 share their word with another stored value, so the number is added: a stored
    // 3 ends in "(stored as 3)". The cast makes the stream print a number even for a
    // character-sized type.
    if (doc.monitorEntry() > 1) {
        out << " (stored as " << static_cast<int>(doc.monitorEntry()) << ")";
    }
    out << '\n';
    // Counted in a pass of its own because the total is printed ahead of the first frame.
    int defined = 0;
    for (int i = 0; i < kRecordCount; ++i) {
        defined += doc.record(i).isDefined() ? 1 : 0;
    }
    out << "Frames: " << defined << '\n';
    for (int i = 0; i < kRecordCount; ++i) {
        if (doc.record(i).isDefined()) {
            printFrame(out, i, doc.record(i), layout);
        }
    }
}

}  // namespace tarn

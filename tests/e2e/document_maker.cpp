/*
 * Builds a document whose content follows from the record and slot numbers alone, so equal
 * arguments give equal documents. It starts from the defaults, sets the basic parameters and then
 * fills the records in order.
 */
#include "e2e/document_maker.h"

#include <cstdio>

namespace tarn::e2e {

void fillDocument(FrameDocument& doc, int frames, int segments) {
    Documents docs;
    resetDocument(docs);
    doc = docs.saved;
    doc.setStation(7);
    doc.setMonitorEntry(1);
    doc.setLineType(1);
    doc.setSerialSettings(0x0017);
    doc.setInitCommand("ATZ&F0");
    // Counts above kRecordCount or kSlotCount are cut off by the loop conditions.
    for (int i = 0; i < frames && i < kRecordCount; ++i) {
        RecordView r = doc.record(i);
        char name[16];
        std::snprintf(name, sizeof name, "FRAME%02d", i);
        // Even records get 1 (Send), odd ones 2 (Receive).
        r.setTxRx(static_cast<std::uint16_t>(i % 2 + 1));
        r.setName(name);
        r.header()[0] = 0x02;
        r.header()[1] = static_cast<std::uint8_t>('A' + i % 26);
        r.header()[2] = kListEnd;
        for (int j = 0; j < segments && j < kSlotCount; ++j) {
            SlotView s = r.slot(j);
            char text[32];
            // Even slots hold constants sized by their text, odd ones arrays of size j + 1: record
            // 3 gives "C03-0" with size 5, then "D0031" with size 2.
            if (j % 2 == 0) {
                std::snprintf(text, sizeof text, "C%02d-%d", i, j);
                s.setKind(SegmentKind::ConstAscii);
                s.setText(text);
                s.setSize(static_cast<std::uint16_t>(std::char_traits<char>::length(text)));
            } else {
                std::snprintf(text, sizeof text, "D%04d", i * 10 + j);
                s.setKind(SegmentKind::ArrayConvert);
                s.setText(text);
                s.setSize(static_cast<std::uint16_t>(j + 1));
            }
        }
        r.tail()[0] = 0x03;
        r.tail()[1] = kBccMarker;
        r.tail()[2] = kListEnd;
    }
}

}  // namespace tarn::e2e

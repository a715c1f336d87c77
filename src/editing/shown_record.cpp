/*
 * Copies a record for display and resets the copy when the record is undefined.
 */
#include "editing/shown_record.h"

#include <algorithm>

namespace tarn {

RecordBytes shownRecord(ConstRecordView r) {
    RecordBytes shown;
    std::ranges::copy(r.bytes(), shown.begin());
    if (!r.isDefined()) {
        resetRecord(RecordView(shown.data()));
    }
    return shown;
}

}  // namespace tarn

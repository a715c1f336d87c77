#pragma once

// A difference between two documents (Verify's, diff's) as an object of a JSON result:
// {"kind", "record", "name", "field", "first", "second", "note", "text"}, the text as the
// words give it.

#include "cli/json_output.h"
#include "editing/frame_compare.h"

namespace tarn {

JsonResult differenceJson(const Difference& d, const CompareWords& words = {});
JsonResult differencesJson(const std::vector<Difference>& ds, const CompareWords& words = {});

}  // namespace tarn

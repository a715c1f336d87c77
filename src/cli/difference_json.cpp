/*
 * Turns document differences into JSON objects with a fixed set of keys: a key that does not apply
 * to a difference's kind is null, not left out. differencesJson builds the list by calling
 * differenceJson for each entry, in the order given.
 */
#include "cli/difference_json.h"

#include "editing/json_fields.h"

namespace tarn {

namespace {

const char* kindWord(Difference::Kind kind) {
    switch (kind) {
        case Difference::Kind::Values:
            return "values";
        case Difference::Kind::Hidden:
            return "hidden";
        case Difference::Kind::OnlyInFirst:
            return "only-in-first";
        case Difference::Kind::OnlyInSecond:
            return "only-in-second";
    }
    return "values";
}

}  // namespace

JsonResult differenceJson(const Difference& d, const CompareWords& words) {
    // Names and texts come from the documents, byte for character.
    JsonResult j;
    j["kind"] = kindWord(d.kind);
    j["record"] = d.record ? JsonResult(*d.record) : JsonResult(nullptr);
    // Tied to the record, not to the name's own text: a difference outside any record has a null
    // name.
    j["name"] = d.record ? JsonResult(latin1ToUtf8(d.name)) : JsonResult(nullptr);
    j["field"] = textOrNull(d.field);
    // JSON text is UTF-8, so Latin-1 bytes are converted: 0xE9 becomes the two bytes C3 A9. Only a
    // Values difference has two texts to show.
    j["first"] = d.kind == Difference::Kind::Values ? JsonResult(latin1ToUtf8(d.first))
                                                    : JsonResult(nullptr);
    j["second"] = d.kind == Difference::Kind::Values ? JsonResult(latin1ToUtf8(d.second))
                                                     : JsonResult(nullptr);
    j["note"] =
        d.kind == Difference::Kind::Hidden ? JsonResult(latin1ToUtf8(d.note)) : JsonResult(nullptr);
    j["text"] = latin1ToUtf8(differenceText(d, words));
    return j;
}

JsonResult differencesJson(const std::vector<Difference>& ds, const CompareWords& words) {
    // Made an array from the start, so that no differences print as [] and not as null.
    JsonResult list = JsonResult::array();
    for (const Difference& d : ds) {
        list.push_back(differenceJson(d, words));
    }
    return list;
}

}  // namespace tarn

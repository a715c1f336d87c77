#include "text/csv_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

// Every field in quotes; a quote inside is doubled, commas and line ends stay as they are.
TEST(CsvText, QuotesAFieldAndDoublesTheQuotesInside) {
    using namespace std::string_literals;
    const struct {
        std::string field;
        std::string quoted;
    } cases[] = {{"", "\"\""},       {"POLL", "\"POLL\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"\"", "\"\"\"\""}, {"a,b\nc", "\"a,b\nc\""}, {"\0x"s, "\"\0x\""s}};
    for (const auto& c : cases) {
        EXPECT_EQ(csvQuoted(c.field), c.quoted) << c.field;
    }
}

}  // namespace
}  // namespace tarn

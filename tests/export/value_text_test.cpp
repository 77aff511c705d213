// The exports' value texts: exact numbers whatever the form they were stored
// in, ISO 8601 dates and times, base64, and file names that stay inside
// their folder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export/blob_files.h"
#include "export/value_text.h"

namespace {

// The expected texts drop spare leading zeros, add the zero missing before the point, drop a bare
// final point, and keep both the decimals and the sign, so "-000.0100" becomes "-0.0100" and "-0"
// keeps its minus. Trailing zeros don't count as significant: 1000000000000000000.00 is still
// marked exact, while sixteen mixed digits are not.
TEST(ExportValueText, StoredDecimalsAreTidiedWithoutLosingADigit) {
    struct Case { const char* stored; const char* text; bool exactAsDouble; };
    const Case cases[] = {
        {"0012.50", "12.50", true}, {"-.25", "-0.25", true}, {".5", "0.5", true}, {"5.", "5", true},
        {"-0", "-0", true}, {"000", "0", true}, {"-000.0100", "-0.0100", true},
        {"123456789012345", "123456789012345", true},
        // More significant digits than a double holds: strings in JSON.
        {"1234567890123456", "1234567890123456", false},
        {"-12345678901234567.89", "-12345678901234567.89", false},
        {"1000000000000000000.00", "1000000000000000000.00", true},
    };
    for (const Case& c : cases) {
        engine::Value v;
        // The number given beside the text is 0 in all cases, so a result such as "12.50" can only
        // come from the stored digits.
        v.setDecimal(0, c.stored);
        const exports::NumberText n = exports::numberText(engine::ftFloat, v);
        EXPECT_EQ(n.text, c.text) << c.stored;
        EXPECT_EQ(n.exactAsDouble, c.exactAsDouble) << c.stored;
    }
}

TEST(ExportValueText, NumbersWithoutStoredTextAreExact) {
    struct Case { engine::TFieldType kind; double number; std::int64_t integer; const char* text; bool exact; };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {engine::ftFloat, 0.1, 0, "0.1", true},
        {engine::ftFloat, 1e300, 0, "1e+300", true},
        {engine::ftFloat, -2.5, 0, "-2.5", true},
        {engine::ftCurrency, 12.3456, 0, "12.3456", true},
        {engine::ftFloat, inf, 0, "Infinity", false},
        {engine::ftFloat, -inf, 0, "-Infinity", false},
        {engine::ftFloat, std::nan(""), 0, "NaN", false},
        // Fixed point: the integer is the value times 10 000.
        {engine::ftBCD, 0, 123450000, "12345", true},
        {engine::ftBCD, 0, -5, "-0.0005", true},
        {engine::ftFMTBcd, 0, 120000, "12", true},
        {engine::ftBCD, 0, std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808", false},
    };
    for (const Case& c : cases) {
        engine::Value v;
        // The two fixed-point kinds are read from the integer, the others from the double. For
        // ftBCD, -5 means -5 / 10 000, hence "-0.0005".
        if (c.kind == engine::ftBCD || c.kind == engine::ftFMTBcd)
            v.setInteger(c.integer);
        else
            v.setNumber(c.number);
        const exports::NumberText n = exports::numberText(c.kind, v);
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.exactAsDouble, c.exact) << c.text;
    }
}

TEST(ExportValueText, DatesAndTimesAreIso8601) {
    std::string s;
    char text[64];
    // Years are padded to four digits, and one past 9999 gets a plus sign.
    for (const engine::CivilDate& date : {engine::CivilDate{2024, 2, 29}, engine::CivilDate{1, 1, 1},
                                          engine::CivilDate{12345, 6, 7}, engine::CivilDate{-2190, 1, 1}})
        s.append(text, exports::writeIsoDate(text, date)) += ' ';
    // The fraction appears only when milliseconds are not zero. Hours don't wrap at 24: 2147483647
    // ms is 596 h, 31 min and 23.647 s.
    for (const std::int32_t ms : {0, 13 * 3600000 + 5 * 60000 + 9000 + 250, 86399999, 2147483647})
        s.append(text, exports::writeIsoTime(text, ms)) += ' ';
    EXPECT_EQ(s, "2024-02-29 0001-01-01 +12345-06-07 -2190-01-01 00:00:00 13:05:09.250 23:59:59.999 "
                 "596:31:23.647 ");
}

// In "../../etc" the slashes become underscores, then the leading dot gets one in front. An empty
// name becomes "_", and 300 characters are cut to 200.
TEST(ExportValueText, FileNamesFromTablesStayInTheirFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"PHOTO", "PHOTO"}, {"../../etc", "_.._.._etc"}, {"..", "_.."}, {".hidden", "_.hidden"},
        {"", "_"}, {"a/b", "a_b"}, {std::string("a\nb\x7F", 4), "a_b_"}, {std::string(300, 'x'), std::string(200, 'x')},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(exports::safeFileName(name), safe) << name;
}

}  // namespace

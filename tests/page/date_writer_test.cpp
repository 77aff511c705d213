// A compiled date pattern writes what the general date writer writes,
// converted to page bytes; patterns it does not compile are left to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "page/date_time_text.h"
#include "page/date_writer.h"
#include "page/page_encoding.h"

namespace {

// The expected text comes in two steps: the general writer fills a UTF-8 string, which then goes
// through the page conversion, so a compiled writer has to match the result of both.
std::string generalDate(std::string_view pattern, const engine::CivilDate& date,
                        const page::RegionalSettings& settings) {
    page::DateTimeParts parts;
    parts.date = date;
    std::string utf8;
    page::appendDateTime(utf8, pattern, parts, settings);
    std::string out;
    page::appendPageText(out, utf8, true);
    return out;
}

}  // namespace

TEST(DateWriter, CompiledPatternsWriteTheGeneralText) {
    // Besides plain dates, these cover mixed case, runs longer than four letters, an empty
    // pattern, markup characters, letters beyond ASCII, lone lead bytes that are not valid UTF-8,
    // and a time separator between date parts.
    const char* patterns[] = {"m/d/yy", "dd.mm.yyyy", "dd/mm/yyyy", "d/m/y", "yyyy-mm-dd", "Dd/mM/YYYYYYYY", "yyy",
                              "", "d&m<y>", "yyyy\u5E74m\u6708d\u65E5", "\xD0yy\xD0", "mm:dd"};
    const char32_t separators[] = {U'/', U'.', U'&', U'\0', U'\u00B7', U'\u0416'};
    // Years 1 and 987 have fewer than four digits, and 1905 needs a leading zero when cut to two.
    const engine::CivilDate dates[] = {{1, 1, 1}, {2024, 2, 29}, {9999, 12, 31}, {1905, 10, 7}, {987, 11, 10}};
    for (const char* pattern : patterns) {
        for (const char32_t separator : separators) {
            page::RegionalSettings settings;
            settings.dateSeparator = separator;
            settings.timeSeparator = separator;
            const std::optional<page::DateWriter> writer = page::DateWriter::compile(pattern, settings);
            // This must stop the test, since the writer is dereferenced below.
            ASSERT_TRUE(writer) << pattern;
            for (const engine::CivilDate& date : dates) {
                // Text already present shows that append adds to the end and keeps what was there.
                std::string out = "<td>";
                writer->append(out, date);
                const std::string expected = generalDate(pattern, date, settings);
                EXPECT_EQ(out, "<td>" + expected)
                    << pattern << " with separator U+" << std::hex << static_cast<unsigned>(separator);
                // The same date as its stored digits.
                char digits[20];
                // Zero padding keeps each part at a fixed place: 987-11-10 becomes 09871110.
                std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year, date.month, date.day);
                // The buffer is sized to the writer's upper bound, then cut at the returned end
                // pointer.
                std::string stored(writer->mostStoredBytes(), '\0');
                stored.resize(static_cast<std::size_t>(writer->writeStored(stored.data(), digits) - stored.data()));
                EXPECT_EQ(stored, expected) << pattern << " stored as " << digits;
                // And written from the date in place.
                std::string direct(writer->mostStoredBytes(), '\0');
                // The same bound has to hold for this call too.
                direct.resize(static_cast<std::size_t>(writer->write(direct.data(), date) - direct.data()));
                EXPECT_EQ(direct, expected) << pattern << " written in place";
            }
        }
    }
}

TEST(DateWriter, PatternsOfNamesTimesAndQuotesAreLeftToTheGeneralWriter) {
    // One unsupported part refuses the whole pattern: m/d/yy compiles above, but not with AMPM
    // after it.
    for (const char* pattern : {"d mmm yyyy", "dddd", "ddddd", "yyyy 'y'", "\"d\"", "h:nn", "c", "m/d/yy AMPM"})
        EXPECT_FALSE(page::DateWriter::compile(pattern, page::RegionalSettings::fallback())) << pattern;
}

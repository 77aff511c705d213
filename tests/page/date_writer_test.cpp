// A compiled date pattern writes what the general date writer writes,
// converted to page bytes; patterns it does not compile are left to it.
#include <gtest/gtest.h>

#include <string>

#include "page/date_time_text.h"
#include "page/date_writer.h"
#include "page/page_encoding.h"

namespace {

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
    const char* patterns[] = {"m/d/yy", "dd.mm.yyyy", "dd/mm/yyyy", "d/m/y", "yyyy-mm-dd", "Dd/mM/YYYYYYYY", "yyy",
                              "", "d&m<y>", "yyyy\u5E74m\u6708d\u65E5", "\xD0yy\xD0", "mm:dd"};
    const char32_t separators[] = {U'/', U'.', U'&', U'\0', U'\u00B7', U'\u0416'};
    const engine::CivilDate dates[] = {{1, 1, 1}, {2024, 2, 29}, {9999, 12, 31}, {1905, 10, 7}};
    for (const char* pattern : patterns) {
        for (const char32_t separator : separators) {
            page::RegionalSettings settings;
            settings.dateSeparator = separator;
            settings.timeSeparator = separator;
            const std::optional<page::DateWriter> writer = page::DateWriter::compile(pattern, settings);
            ASSERT_TRUE(writer) << pattern;
            for (const engine::CivilDate& date : dates) {
                std::string out = "<td>";
                writer->append(out, date);
                EXPECT_EQ(out, "<td>" + generalDate(pattern, date, settings))
                    << pattern << " with separator U+" << std::hex << static_cast<unsigned>(separator);
            }
        }
    }
}

TEST(DateWriter, PatternsOfNamesTimesAndQuotesAreLeftToTheGeneralWriter) {
    for (const char* pattern : {"d mmm yyyy", "dddd", "ddddd", "yyyy 'y'", "\"d\"", "h:nn", "c", "m/d/yy AMPM"})
        EXPECT_FALSE(page::DateWriter::compile(pattern, page::RegionalSettings::fallback())) << pattern;
}

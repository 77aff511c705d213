// The page buffer is reserved from the driver's record count; whatever that
// count claims, the page holds exactly the rows walked.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "page/page_generator.h"
#include "support/memory_table.h"

using namespace testing_support;

namespace {

// Enough records that the reservation happens after the first rows.
std::shared_ptr<MemoryTable> numberedTable(std::size_t records) {
    // The two field definitions set the order of the cells in each record below: the number first,
    // then the text. Text lengths cycle from 0 to 49 letters before the fixed ending.
    auto t = std::make_shared<MemoryTable>();
    t->fields = {{"N", engine::ftInteger}, {"TEXT", engine::ftString}};
    for (std::size_t i = 0; i < records; ++i) {
        engine::Value n;
        n.setInteger(static_cast<std::int64_t>(i));
        t->records.push_back({n, t->text(std::string(i % 50, 'x') + "Ёж")});
    }
    return t;
}

// A fresh table is opened on the same shared records for each call, so a changed hint in `data`
// takes effect and no cursor carries over.
std::string pageOf(std::shared_ptr<MemoryTable> data) {
    engine::TTable table("Table1");
    useMemoryTable(table, std::move(data));
    table.SetTableName("/data/numbers.db");
    table.Open();
    return std::string(page::buildPage(table, page::RegionalSettings::fallback()).bytes());
}

}  // namespace

TEST(PageReservation, AnyRecordCountClaimGivesThePageOfTheRecordsWalked) {
    constexpr std::size_t kRecords = 3000;
    auto data = numberedTable(kRecords);
    const std::string expected = pageOf(data);
    // The last record is 2999, and 2999 % 50 = 49, hence 49 letters. Checking it and the closing
    // tags proves the baseline itself is whole before other pages are compared with it.
    ASSERT_NE(expected.find("<td>2999</td>\r\n<td>" + std::string(49, 'x')), std::string::npos);
    ASSERT_TRUE(expected.ends_with("</tr>\r\n</table>\r\n</BODY>\r\n</HTML>\r\n"));

    // The exact count, one far too low, one a hundred times too high (300000), and two so large
    // that no buffer of that size could be reserved.
    const std::uint64_t claims[] = {kRecords, 10, kRecords * 100, std::uint64_t{1} << 50,
                                    std::numeric_limits<std::uint64_t>::max()};
    for (std::uint64_t claim : claims) {
        data->recordCountHint = claim;
        EXPECT_EQ(pageOf(data), expected) << "claimed " << claim << " records";
    }
}

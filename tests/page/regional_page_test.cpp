// Whole pages of a table holding every field kind, under the settings of a
// Russian and an English locale read from the environment.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "page/locale_settings.h"
#include "page/page_generator.h"
#include "support/locale_environment.h"
#include "support/memory_table.h"

using engine::Value;
using testing_support::MemoryTable;

namespace {

Value integer(std::int64_t v) {
    Value x;
    x.setInteger(v);
    return x;
}

Value number(double v) {
    Value x;
    x.setNumber(v);
    return x;
}

// Carries only the fact that something is stored, not the bytes. That is enough, as the page shows
// such fields by a word in brackets.
Value content() {
    Value x;
    x.setHasContent(true);
    return x;
}

// The time is kept as milliseconds since midnight: 23:59:59 becomes 86399 * 1000 = 86399000.
Value dateTime(int h, int m, int s) {
    Value x;
    x.setDateTime({2024, 3, 5}, ((h * 60 + m) * 60 + s) * 1000);
    return x;
}

// One field of each kind the table component lists; a record with a value
// in every field and a record of nulls.
std::shared_ptr<MemoryTable> everyKindTable() {
    auto t = std::make_shared<MemoryTable>();
    using namespace engine;
    // The order here is a contract: the 25 values of the record below, the expected rows in both
    // tests and kNullRow all follow it position by position. A kind added here needs a cell in
    // each.
    const TFieldType kinds[] = {ftString,   ftSmallint, ftInteger,    ftWord,       ftBoolean,     ftFloat,
                                ftCurrency, ftBCD,      ftDate,       ftTime,       ftDateTime,    ftBytes,
                                ftVarBytes, ftAutoInc,  ftBlob,       ftMemo,       ftGraphic,     ftFmtMemo,
                                ftParadoxOle, ftDBaseOle, ftTypedBinary, ftLargeint, ftOraBlob,   ftOraClob,
                                ftTimeStamp};
    for (const TFieldType kind : kinds) t->fields.push_back({std::string(fieldTypeName(kind)), kind});
    Value date, time;
    date.setDate({2024, 3, 5});
    // 13:05:09 is 47109 seconds, stored as 47109000 milliseconds.
    time.setTime(((13 * 60 + 5) * 60 + 9) * 1000);
    // Some values are stored differently from how they are shown: the BCD field's 125000 counts
    // ten-thousandths and appears as 12.5, and the Boolean's 1 appears as True. The first date and
    // time is at midnight, for which the page gives the date alone.
    t->records.push_back({t->text("Чай"), integer(-5), integer(123456), integer(65535), integer(1),
                          number(1234.5), number(-1234567.891), integer(125000), date, time, dateTime(0, 0, 0),
                          content(), content(), integer(7), content(), content(), content(), content(), content(),
                          content(), content(), integer(123456789012345678), content(), content(),
                          dateTime(23, 59, 59)});
    // Default values are nulls, one for each field, so this record stays as wide as the field
    // list.
    t->records.emplace_back(t->fields.size(), Value{});
    return t;
}

// Cells are put in as given, so expected text must already be in the page's code page, with
// character references written out.
std::string row(std::initializer_list<std::string> cells) {
    std::string r = "<tr>\r\n";
    for (const std::string& c : cells) r += "<td>" + c + "</td>\r\n";
    return r + "</tr>\r\n";
}

std::string pageUnder(const char* locale) {
    // Declared first so that the changed environment is still in force when the settings are read
    // during the building of the page below.
    testing_support::ScopedLocaleEnvironment environment;
    environment.set("LANG", locale);
    engine::TTable table;
    testing_support::useMemoryTable(table, everyKindTable());
    table.SetTableName("/data/kinds.db");
    table.Open();
    return std::string(page::buildPage(table, page::regionalSettingsFromEnvironment()).bytes());
}

// Null fields show an underscore, except the kinds with bracketed words, which show the word in
// mixed case. The same word in capitals means that there is content, so case alone tells "(Memo)"
// from "(MEMO)".
const std::string kNullRow = row({"_", "_", "_", "_", "_", "_", "_", "_", "_", "_", "_", "(Bytes)", "(VarBytes)", "_",
                                  "(Blob)", "(Memo)", "(Graphic)", "(FmtMemo)", "(ParadoxOle)", "(dBaseOle)",
                                  "(TypedBinary)", "_", "(OraBlob)", "(OraClob)", "_"});

}  // namespace

TEST(RegionalPage, RussianLocale) {
    SKIP_UNLESS_LOCALE_INSTALLED("ru_RU.UTF-8");
    const std::string page = pageUnder("ru_RU.UTF-8");
    // Windows-1251 bytes: "Чай"; the narrow no-break space that groups the
    // digits and the rouble sign are not in the code page and become
    // character references.
    const std::string values =
        row({"\xD7\xE0\xE9", "-5", "123456", "65535", "True", "1234,5", "-1&#8239;234&#8239;567,89 &#8381;",
             "12,5", "05.03.2024", "13:05:09", "05.03.2024", "(BYTES)", "(VARBYTES)", "7", "(BLOB)", "(MEMO)",
             "(GRAPHIC)", "(FMTMEMO)", "(PARADOXOLE)", "(DBASEOLE)", "(TYPEDBINARY)", "123456789012345678",
             "(ORABLOB)", "(ORACLOB)", "05.03.2024 23:59:59"});
    // Both rows are looked for as one run ending at the table's close, which also proves their
    // order and that no row follows them. The currency value -1234567.891 is rounded to two
    // decimals.
    EXPECT_NE(page.find(values + kNullRow + "</table>\r\n"), std::string::npos) << page;
}

TEST(RegionalPage, EnglishLocale) {
    SKIP_UNLESS_LOCALE_INSTALLED("en_US.UTF-8");
    const std::string page = pageUnder("en_US.UTF-8");
    // The same stored values as in the Russian test; only separators, the currency sign and its
    // place, date order and the 12-hour clock differ. Whole numbers stay ungrouped in both: 123456
    // has no separator, while the currency does.
    const std::string values =
        row({"\xD7\xE0\xE9", "-5", "123456", "65535", "True", "1234.5", "-$1,234,567.89", "12.5", "03/05/2024",
             "01:05:09 PM", "03/05/2024", "(BYTES)", "(VARBYTES)", "7", "(BLOB)", "(MEMO)", "(GRAPHIC)", "(FMTMEMO)",
             "(PARADOXOLE)", "(DBASEOLE)", "(TYPEDBINARY)", "123456789012345678", "(ORABLOB)", "(ORACLOB)",
             "03/05/2024 11:59:59 PM"});
    EXPECT_NE(page.find(values + kNullRow + "</table>\r\n"), std::string::npos) << page;
}

// Display texts of every field kind under given regional settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/exception.h"
#include "engine/calendar.h"
#include "page/cell_text.h"

using engine::Value;
using page::RegionalSettings;
using page::displayText;
namespace ft = engine;

namespace {

// One character in two forms: a single code point for the settings' separators, and a string for
// building the expected texts.
constexpr char32_t kNoBreakSpace = U'\u00A0';
const std::string kNbsp = "\u00A0";

Value number(double v) {
    Value x;
    x.setNumber(v);
    return x;
}

// Serves more than the integer kinds: the boolean cases pass their flag through it, and the BCD
// cases pass the value times 10 000.
Value integer(std::int64_t v) {
    Value x;
    x.setInteger(v);
    return x;
}

Value date(int y, int m, int d) {
    Value x;
    x.setDate({y, static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)});
    return x;
}

// Nothing is range-checked here, and the failure tests depend on that: 25 hours gives 90000000 and
// a milli of -1 at midnight gives -1. In range, 13:05:09.007 gives 47109007.
std::int32_t ms(int h, int m, int s, int milli = 0) { return ((h * 60 + m) * 60 + s) * 1000 + milli; }

Value timeOfDay(int h, int m, int s, int milli = 0) {
    Value x;
    x.setTime(ms(h, m, s, milli));
    return x;
}

// Month and day are narrowed to eight bits, which still lets through impossible dates such as
// month 13 or day 40. The tests for timestamps and for dates outside the calendar need those
// values to arrive unchanged, so a check added here would defeat them.
Value dateTime(int y, int mo, int d, int h, int mi, int s, int milli = 0) {
    Value x;
    x.setDateTime({y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d)}, ms(h, mi, s, milli));
    return x;
}

// Changes one setting and leaves the rest at their defaults, so the general float form is tested
// for taking its decimal separator from the settings.
RegionalSettings withDecimalComma() {
    RegionalSettings s;
    s.decimalSeparator = U',';
    return s;
}

// Russian-style: decimal comma, no-break-space groups, rouble sign after
// the number, day.month.year, 24-hour clock with leading zeros.
RegionalSettings russian() {
    RegionalSettings s;
    s.decimalSeparator = U',';
    s.thousandSeparator = kNoBreakSpace;
    s.currencyString = "₽";
    // Positive pattern 3 is number, space, symbol. Negative pattern 8 is the same with a minus in
    // front, so -5 becomes "-5,00 ₽". CurrencyArrangedByEveryPattern spells out the whole
    // numbering.
    s.currencyFormat = 3;
    s.negCurrFormat = 8;
    s.currencyDecimals = 2;
    s.dateSeparator = U'.';
    s.shortDateFormat = "dd.MM.yyyy";
    s.longDateFormat = "d MMMM yyyy \"г.\"";
    s.longTimeFormat = "hh:mm:ss";
    s.longMonthNames = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                        "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    s.shortDayNames = {"вс", "пн", "вт", "ср", "чт", "пт", "сб"};
    return s;
}

// English-style: dollar sign in front, negative amounts in parentheses,
// month/day/year, 12-hour clock with AM/PM.
RegionalSettings english() {
    // The currency patterns, separators, short date and long time patterns are left at the
    // defaults of RegionalSettings. Tests using these settings therefore also pin those defaults:
    // parentheses for negative amounts, commas between groups, m/d/yy dates and a 12-hour clock.
    RegionalSettings s;
    s.currencyString = "$";
    s.currencyDecimals = 2;
    s.longDateFormat = "dddd, mmmm d, yyyy";
    s.timeAMString = "AM";
    s.timePMString = "PM";
    return s;
}

struct Case {
    const char* name;
    ft::TFieldType kind;
    Value value;
    std::string expected;
};

// The checks don't stop at the first mismatch, so one run reports all wrong cases of a table. The
// name is what tells them apart in the output, because the expected text alone may occur twice.
void expectTexts(const std::vector<Case>& cases, const RegionalSettings& settings) {
    for (const Case& c : cases) EXPECT_EQ(displayText(c.kind, c.value, settings), c.expected) << c.name;
}

}  // namespace

// A default-constructed Value is null. The byte, memo and blob kinds are left out of this list
// because they show a marker even then, which the next test covers.
TEST(CellText, NullIsEmptyExceptForByteAndBlobKinds) {
    const Value null;
    for (auto kind : {ft::ftString, ft::ftSmallint, ft::ftInteger, ft::ftWord, ft::ftBoolean, ft::ftFloat,
                      ft::ftCurrency, ft::ftBCD, ft::ftDate, ft::ftTime, ft::ftDateTime, ft::ftAutoInc,
                      ft::ftLargeint, ft::ftTimeStamp})
        EXPECT_EQ(displayText(kind, null, english()), "") << ft::fieldTypeName(kind);
}

TEST(CellText, ByteAndBlobMarkersAreCapitalisedWhenTheFieldHasContent) {
    Value content;
    // The flag is set without storing any bytes, so the capitalised marker has to follow from the
    // flag alone and not from the size or content of the data.
    content.setHasContent(true);
    const Value none;
    const struct {
        ft::TFieldType kind;
        const char* empty;
        const char* full;
    } markers[] = {
        {ft::ftBytes, "(Bytes)", "(BYTES)"},           {ft::ftVarBytes, "(VarBytes)", "(VARBYTES)"},
        {ft::ftBlob, "(Blob)", "(BLOB)"},              {ft::ftMemo, "(Memo)", "(MEMO)"},
        {ft::ftGraphic, "(Graphic)", "(GRAPHIC)"},     {ft::ftFmtMemo, "(FmtMemo)", "(FMTMEMO)"},
        {ft::ftParadoxOle, "(ParadoxOle)", "(PARADOXOLE)"}, {ft::ftDBaseOle, "(dBaseOle)", "(DBASEOLE)"},
        {ft::ftTypedBinary, "(TypedBinary)", "(TYPEDBINARY)"}, {ft::ftOraBlob, "(OraBlob)", "(ORABLOB)"},
        {ft::ftOraClob, "(OraClob)", "(ORACLOB)"},
    };
    for (const auto& m : markers) {
        EXPECT_EQ(displayText(m.kind, none, english()), m.empty);
        EXPECT_EQ(displayText(m.kind, content, english()), m.full);
    }
}

TEST(CellText, StringsIntegersAndBooleans) {
    Value blanks, cyrillic, withNul, emptyText;
    blanks.setText("   ");
    cyrillic.setText("Чай <и> кофе");
    // The explicit length of 5 carries the NUL and the letters after it into the value. Without it
    // the view would end at "ab" by itself and the case would prove nothing about where the
    // display text stops.
    withNul.setText(std::string_view("ab\0cd", 5));
    emptyText.setText("");
    // The Russian settings group thousands with a no-break space, so the long integers in this
    // table would show it if grouping were applied to them. The 32-bit minimum is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    expectTexts(
        {
            {"blanks kept", ft::ftString, blanks, "   "},
            {"text unchanged", ft::ftString, cyrillic, "Чай <и> кофе"},
            {"text ends at NUL", ft::ftString, withNul, "ab"},
            {"empty text", ft::ftString, emptyText, ""},
            {"a GUID shows as its text", ft::ftGuid, cyrillic, "Чай <и> кофе"},
            {"zero", ft::ftSmallint, integer(0), "0"},
            {"smallint minimum", ft::ftSmallint, integer(-32768), "-32768"},
            {"word maximum", ft::ftWord, integer(65535), "65535"},
            {"integer, no groups under any settings", ft::ftInteger, integer(-2147483647 - 1), "-2147483648"},
            {"autoinc", ft::ftAutoInc, integer(17), "17"},
            {"largeint maximum", ft::ftLargeint, integer(std::numeric_limits<std::int64_t>::max()),
             "9223372036854775807"},
            {"largeint minimum", ft::ftLargeint, integer(std::numeric_limits<std::int64_t>::min()),
             "-9223372036854775808"},
            {"false", ft::ftBoolean, integer(0), "False"},
            {"true", ft::ftBoolean, integer(1), "True"},
            {"any non-zero flag is true", ft::ftBoolean, integer(-2), "True"},
        },
        russian());
}

TEST(CellText, FloatGeneralForm) {
    const double inf = std::numeric_limits<double>::infinity();
    expectTexts(
        {
            {"fraction", ft::ftFloat, number(12.5), "12,5"},
            {"whole", ft::ftFloat, number(100), "100"},
            {"negative below one", ft::ftFloat, number(-0.5), "-0,5"},
            {"zero", ft::ftFloat, number(0), "0"},
            {"negative zero", ft::ftFloat, number(-0.0), "0"},
            {"lowest positional", ft::ftFloat, number(0.0001), "0,0001"},
            {"first scientific below", ft::ftFloat, number(0.00001), "1E-5"},
            {"positional with zeros after the point", ft::ftFloat, number(0.000123), "0,000123"},
            {"rounds up into positional", ft::ftFloat, number(9.999999999999999e-5), "0,0001"},
            {"fifteen nines", ft::ftFloat, number(999999999999999.0), "999999999999999"},
            {"ten to the fifteenth", ft::ftFloat, number(1e15), "1E15"},
            {"rounds up to ten to the fifteenth", ft::ftFloat, number(999999999999999.9), "1E15"},
            {"negative scientific", ft::ftFloat, number(-1.5e-7), "-1,5E-7"},
            {"eighteen-digit integer", ft::ftFloat, number(123456789012345678.0), "1,23456789012346E17"},
            {"one third", ft::ftFloat, number(1.0 / 3), "0,333333333333333"},
            {"two thirds rounds up", ft::ftFloat, number(2.0 / 3), "0,666666666666667"},
            {"binary fraction shown by its decimal digits", ft::ftFloat, number(0.1 + 0.2), "0,3"},
            {"largest double", ft::ftFloat, number(std::numeric_limits<double>::max()), "1,79769313486232E308"},
            {"smallest subnormal by its exact digits", ft::ftFloat,
             number(std::numeric_limits<double>::denorm_min()), "4,94065645841247E-324"},
            {"not a number", ft::ftFloat, number(std::nan("")), "NAN"},
            {"infinity", ft::ftFloat, number(inf), "INF"},
            {"negative infinity", ft::ftFloat, number(-inf), "-INF"},
        },
        withDecimalComma());
}

// The 16th significant digit decides, on the double's exact value: an exact
// half goes away from zero (never to even), and a value whose shortest
// text ends in 5 may lie on either side of the half.
TEST(CellText, FloatRoundsHalvesAwayFromZeroOnTheExactValue) {
    // 1000000000000005 has sixteen digits and is stored exactly, so its last 5 is a true half.
    // Away from zero it gives 1.00000000000001E15, where rounding to even would give 1E15. The
    // double nearest 1568.416432208835 lies slightly below that decimal, so it must round down to
    // ...883. Rounding the shortest text instead of the exact value would get that case wrong.
    expectTexts(
        {
            {"exact half above an even digit", ft::ftFloat, number(1000000000000005.0), "1.00000000000001E15"},
            {"negative exact half", ft::ftFloat, number(-1000000000000005.0), "-1.00000000000001E15"},
            {"exact half after the point", ft::ftFloat, number(864082285503110.5), "864082285503111"},
            {"exact half after an even digit", ft::ftFloat, number(593591239185542.5), "593591239185543"},
            {"shortest text ends in 5, exact value below", ft::ftFloat, number(1568.416432208835),
             "1568.41643220883"},
            {"shortest text ends in 5, exact value above", ft::ftFloat, number(5.394220098367115e-05),
             "5.39422009836712E-5"},
            {"below half of a whole", ft::ftFloat, number(85279046.85616355), "85279046.8561635"},
        },
        RegionalSettings::fallback());
}

// A zero code point means that no separator character is written, not that a default takes its
// place. The digits then run together: 1234567.25 becomes "123456725", and 2.5e20 becomes "25E20"
// because the exponent is still that of 2.5. The Russian thousands separator stays set, which
// shows that floats are never grouped.
TEST(CellText, FloatWithoutDecimalSeparatorOrThousands) {
    RegionalSettings s = russian();
    s.decimalSeparator = U'\0';
    EXPECT_EQ(displayText(ft::ftFloat, number(1234567.25), s), "123456725");
    EXPECT_EQ(displayText(ft::ftFloat, number(2.5e20), s), "25E20");
}

// An amount is first cut to 15 significant digits, then to the currency's decimals:
// 12345678901234.567 becomes 12345678901234.6 and is filled up to ".60". The sign is judged on the
// rounded result, so -0.004 shows as "$0.00" without parentheses. From 1E15 on, again after
// rounding, the general float form takes over, with no symbol, groups or parentheses.
TEST(CellText, CurrencyForm) {
    // A zero thousands separator switches grouping off, just as a zero decimal separator leaves
    // out the point.
    RegionalSettings noGroups = english();
    noGroups.thousandSeparator = U'\0';
    RegionalSettings manyDecimals = english();
    manyDecimals.currencyDecimals = 4;
    const RegionalSettings fallback = RegionalSettings::fallback();
    expectTexts(
        {
            {"grouped with two decimals", ft::ftCurrency, number(1234567.891), "$1,234,567.89"},
            {"negative in parentheses", ft::ftCurrency, number(-1234.5), "($1,234.50)"},
            {"below one", ft::ftCurrency, number(0.05), "$0.05"},
            {"zero", ft::ftCurrency, number(0), "$0.00"},
            {"half a cent away from zero", ft::ftCurrency, number(0.125), "$0.13"},
            {"negative that rounds to zero is not negative", ft::ftCurrency, number(-0.004), "$0.00"},
            {"negative that rounds to a cent", ft::ftCurrency, number(-0.005), "($0.01)"},
            {"round up carries into a new group", ft::ftCurrency, number(999.999), "$1,000.00"},
            {"decimals beyond the 15th digit are zeros", ft::ftCurrency, number(12345678901234.567),
             "$12,345,678,901,234.60"},
            {"fifteen integer digits", ft::ftCurrency, number(999999999999999.0), "$999,999,999,999,999.00"},
            {"ten to the fifteenth in the general form", ft::ftCurrency, number(1e15), "1E15"},
            {"negative beyond fifteen digits", ft::ftCurrency, number(-2.5e17), "-2.5E17"},
            {"rounds up to ten to the fifteenth", ft::ftCurrency, number(999999999999999.9), "1E15"},
            {"not a number", ft::ftCurrency, number(std::nan("")), "NAN"},
        },
        english());
    expectTexts(
        {
            {"no thousands separator", ft::ftCurrency, number(1234567.891), "$1234567.89"},
        },
        noGroups);
    expectTexts(
        {
            {"four decimals filled with zeros", ft::ftCurrency, number(2.5), "$2.5000"},
        },
        manyDecimals);
    // The fallback settings have no symbol and no decimals, yet still group and still put negative
    // amounts in parentheses. Rounding to a whole number also goes away from zero, so -12.5
    // becomes "(13)", while -0.4 becomes a plain "0".
    expectTexts(
        {
            {"no decimals, half rounds up", ft::ftCurrency, number(12.5), "13"},
            {"no decimals, negative half", ft::ftCurrency, number(-12.5), "(13)"},
            {"no symbol, grouped", ft::ftCurrency, number(1234567), "1,234,567"},
            {"small negative rounds to zero", ft::ftCurrency, number(-0.4), "0"},
        },
        fallback);
    expectTexts(
        {
            {"symbol after, no-break-space groups", ft::ftCurrency, number(1234567.891),
             "1" + kNbsp + "234" + kNbsp + "567,89 ₽"},
            {"minus in front", ft::ftCurrency, number(-5), "-5,00 ₽"},
        },
        russian());
}

// Positive patterns run from 0 to 3 and negative ones from 0 to 15. The last entry of each table
// is one past that range and expects the same arrangement as the highest valid pattern, so an
// out-of-range setting must neither fail nor read past a table.
TEST(CellText, CurrencyArrangedByEveryPattern) {
    RegionalSettings s;
    s.currencyString = "€";
    s.currencyDecimals = 1;
    const char* positive[] = {"€1.5", "1.5€", "€ 1.5", "1.5 €", "1.5 €"};
    for (int p = 0; p < 5; ++p) {
        s.currencyFormat = p;
        EXPECT_EQ(displayText(ft::ftCurrency, number(1.5), s), positive[p]) << "positive pattern " << p;
    }
    const char* negative[] = {"(€1.5)", "-€1.5", "€-1.5", "€1.5-", "(1.5€)", "-1.5€",  "1.5-€",   "1.5€-",  "-1.5 €",
                              "-€ 1.5", "1.5 €-", "€ 1.5-", "€ -1.5", "1.5- €", "(€ 1.5)", "(1.5 €)", "(1.5 €)"};
    for (int p = 0; p < 17; ++p) {
        s.negCurrFormat = p;
        EXPECT_EQ(displayText(ft::ftCurrency, number(-1.5), s), negative[p]) << "negative pattern " << p;
    }
}

// The integer is the value times 10 000: 125000 gives 12.5 after the trailing zeros are dropped,
// and -5 gives -0.0005, which needs zeros filled in after the point. The most negative integer has
// no positive counterpart in 64 bits, so the formatting can't simply negate the value to get its
// digits.
TEST(CellText, BcdFixedPoint) {
    Value overflow;
    overflow.setBcdOverflow();
    expectTexts(
        {
            {"four decimals", ft::ftBCD, integer(123456), "12,3456"},
            {"trailing zeros dropped", ft::ftBCD, integer(125000), "12,5"},
            {"whole", ft::ftBCD, integer(120000), "12"},
            {"zero", ft::ftBCD, integer(0), "0"},
            {"negative below one", ft::ftBCD, integer(-5), "-0,0005"},
            {"no groups", ft::ftBCD, integer(123456789000000), "12345678900"},
            {"most negative", ft::ftBCD, integer(std::numeric_limits<std::int64_t>::min()),
             "-922337203685477,5808"},
            {"overflow", ft::ftBCD, overflow, "BCD overflow"},
            {"FMT BCD like BCD", ft::ftFMTBcd, integer(125000), "12,5"},
            {"FMT BCD overflow", ft::ftFMTBcd, overflow, "BCD overflow"},
        },
        russian());
}

TEST(CellText, DatesByTheShortDatePattern) {
    RegionalSettings names = english();
    // Takes the settings by value, so the pattern of one case can't leak into the next and the
    // shared names object stays as it is.
    const auto withPattern = [](RegionalSettings s, std::string pattern) {
        s.shortDateFormat = std::move(pattern);
        return s;
    };
    const Value tuesday = date(2024, 3, 5);
    const struct {
        const char* name;
        RegionalSettings settings;
        Value value;
        const char* expected;
    } cases[] = {
        {"fallback m/d/yy", RegionalSettings::fallback(), tuesday, "3/5/24"},
        {"dd.MM.yyyy", russian(), tuesday, "05.03.2024"},
        {"two-digit year keeps its zero", RegionalSettings::fallback(), date(2005, 11, 20), "11/20/05"},
        {"four-digit year is padded", withPattern(names, "yyyy-mm-dd"), date(5, 1, 2), "0005-01-02"},
        {"three y is the full year", withPattern(names, "yyy"), tuesday, "2024"},
        {"letters in any case, Mm is two pieces", withPattern(names, "DD/Mm/YY"), tuesday, "05/33/24"},
        {"month names", withPattern(names, "mmm d, yyyy / mmmm / mmmmm"), tuesday, "Mar 5, 2024 / March / March"},
        {"day names", withPattern(names, "ddd dddd aaa aaaa"), tuesday, "Tue Tuesday Tue Tuesday"},
        {"a alone is itself", withPattern(names, "a aa"), tuesday, "a aa"},
        {"quoted text", withPattern(names, "yyyy \"year\" 'mm/dd' \"it's\""), tuesday, "2024 year mm/dd it's"},
        {"unclosed quote runs to the end", withPattern(names, "d 'of m"), tuesday, "5 of m"},
        {"other characters are themselves", withPattern(names, "[d] #x ё"), tuesday, "[5] #x ё"},
        {"Russian names", withPattern(russian(), "ddd, d mmmm"), tuesday, "вт, 5 март"},
        {"first day of the calendar", withPattern(names, "dddd d mmm yyyy"), date(1, 1, 1),
         "Monday 1 Jan 0001"},
    };
    // A run of one letter is one piece, and a change of case ends the run. In "DD/Mm/YY" the M and
    // the m each write the month, giving "33" for March. Runs of a name a weekday from three
    // letters on, and shorter ones stand for themselves.
    for (const auto& c : cases) EXPECT_EQ(displayText(ft::ftDate, c.value, c.settings), c.expected) << c.name;
}

// A date field has no time, so its hour and minute pieces write 0. The m here follows a day piece,
// which makes it the month, whereas n is always the minute.
TEST(CellText, SeparatorsOfTheSettingsReplaceSlashAndColon) {
    RegionalSettings s;
    s.shortDateFormat = "d/m/yy h:n";
    s.dateSeparator = U'-';
    s.timeSeparator = U'.';
    EXPECT_EQ(displayText(ft::ftDate, date(2024, 3, 5), s), "5-3-24 0.0");
    // With both separators zero the slashes and the colon vanish, leaving "5324 00". The space
    // stays, because it is an ordinary character of the pattern.
    s.dateSeparator = U'\0';
    s.timeSeparator = U'\0';
    EXPECT_EQ(displayText(ft::ftDate, date(2024, 3, 5), s), "5324 00");
    // A separator may be any code point, including one that takes several bytes in the text.
    s.dateSeparator = U'年';
    EXPECT_EQ(displayText(ft::ftDate, date(2024, 3, 5), s), "5年3年24 00");
}

// An hour is written by the 12-hour clock when a marker governs it, and the first unquoted a after
// it decides that: in "h aaa AMPM" that a begins a weekday, so the hour stays 13. The search ends
// at the next hour piece, which is why "h:mm h AMPM" gives "13:05 1 PM". A marker placed before
// the hour counts too.
TEST(CellText, TimesByTheLongTimePattern) {
    const auto withPattern = [](std::string pattern) {
        RegionalSettings s = english();
        s.longTimeFormat = std::move(pattern);
        return s;
    };
    // The units all differ, so a piece that reads the wrong one shows up. The 7 ms also separates
    // z, zz and zzz, which write 7, 07 and 007.
    const Value afternoon = timeOfDay(13, 5, 9, 7);
    const Value morning = timeOfDay(9, 5, 9);
    const struct {
        const char* name;
        RegionalSettings settings;
        Value value;
        const char* expected;
    } cases[] = {
        {"fallback 12-hour", RegionalSettings::fallback(), afternoon, "1:05:09 pm"},
        {"midnight is 12 am", RegionalSettings::fallback(), timeOfDay(0, 0, 0), "12:00:00 am"},
        {"noon is 12 pm", RegionalSettings::fallback(), timeOfDay(12, 0, 0), "12:00:00 pm"},
        {"24-hour with leading zero", russian(), timeOfDay(7, 5, 9), "07:05:09"},
        {"24-hour midnight without leading zero", withPattern("h:mm:ss"), timeOfDay(0, 0, 0), "0:00:00"},
        {"marker first", withPattern("AMPM h:mm:ss"), afternoon, "PM 1:05:09"},
        {"AM/PM in its case", withPattern("h:mm AM/PM"), afternoon, "1:05 PM"},
        {"am/pm in its case", withPattern("h:mm am/pm"), morning, "9:05 am"},
        {"A/P", withPattern("hh:nn A/P"), morning, "09:05 A"},
        {"a/p", withPattern("hh:nn a/p"), afternoon, "01:05 p"},
        {"marker before the hour counts", withPattern("am/pm h"), afternoon, "pm 1"},
        {"quoted marker does not count", withPattern("h 'AMPM' \"am/pm\""), afternoon, "13 AMPM am/pm"},
        {"marker after another hour counts only there", withPattern("h:mm h AMPM"), afternoon, "13:05 1 PM"},
        {"first a decides", withPattern("h aaa AMPM"), afternoon, "13 Sat PM"},
        {"m after h is minutes", withPattern("h:m"), afternoon, "13:5"},
        {"m after something else is the month", withPattern("s:m"), afternoon, "9:12"},
        {"longer runs stay two digits", withPattern("hhh:nnn:sss"), morning, "09:05:09"},
        {"milliseconds", withPattern("s.z s.zz s.zzz s.zzzz"), afternoon, "9.7 9.07 9.007 9.007"},
        {"a time field stands on 30 Dec 1899", withPattern("dddd d/mm/yyyy"), afternoon, "Saturday 30/12/1899"},
    };
    // AMPM writes the strings of the settings, while AM/PM and A/P copy the case used in the
    // pattern. An m directly after an hour piece means minutes and otherwise the month: "h:m"
    // gives "13:5", but "s:m" gives "9:12", the 12 being December of the day a time field stands
    // on.
    for (const auto& c : cases) EXPECT_EQ(displayText(ft::ftTime, c.value, c.settings), c.expected) << c.name;
}

TEST(CellText, DateTimesLeaveOutMidnight) {
    const RegionalSettings r = russian();
    for (auto kind : {ft::ftDateTime, ft::ftTimeStamp}) {
        EXPECT_EQ(displayText(kind, dateTime(2024, 3, 5, 0, 0, 0), r), "05.03.2024");
        // Whole seconds decide whether the time is shown, so half a second past midnight still
        // counts as midnight.
        EXPECT_EQ(displayText(kind, dateTime(2024, 3, 5, 0, 0, 0, 500), r), "05.03.2024");
        EXPECT_EQ(displayText(kind, dateTime(2024, 3, 5, 0, 0, 1), r), "05.03.2024 00:00:01");
        // Milliseconds are cut off, not rounded. Rounding 23:59:59.999 would reach midnight of the
        // next day.
        EXPECT_EQ(displayText(kind, dateTime(2024, 3, 5, 23, 59, 59, 999), r), "05.03.2024 23:59:59");
        EXPECT_EQ(displayText(kind, dateTime(2024, 3, 5, 13, 5, 9), english()), "3/5/24 1:05:09 PM");
    }
}

// A piece that writes a pattern in place (ddddd, dddddd, t, tt, c) works
// in the pattern the text is written by and writes nothing one level down.
TEST(CellText, NestedPatternsGoOneLevelDeep) {
    RegionalSettings s = russian();
    s.longDateFormat = "d mmmm yyyy [dddddd]";
    // Captures the settings by reference and overwrites their short date pattern on each call. The
    // long date and long time patterns set outside stay in force, so the order of the statements
    // in this test matters.
    const auto dateBy = [&](std::string pattern, const Value& v) {
        s.shortDateFormat = std::move(pattern);
        return displayText(ft::ftDate, v, s);
    };
    const Value day = date(2024, 3, 5);
    // The outer dddddd writes the long date pattern. The dddddd inside that pattern is one level
    // down and writes nothing, leaving the empty brackets. Without such a limit a pattern that
    // names itself would never end.
    EXPECT_EQ(dateBy("dddddd", day), "5 март 2024 []");
    EXPECT_EQ(dateBy("<ddddd>", day), "<<>>");
    EXPECT_EQ(dateBy("dd.mm t|tt", day), "05.03 00:00|00:00:00");
    // The c writes the short date pattern, here "[c]" again, whose inner c is empty. It adds no
    // time because a date field stands at midnight.
    EXPECT_EQ(dateBy("[c]", day), "[[]]");

    // Under a date-time the short date pattern is already one level down.
    s.shortDateFormat = "dd.mm t dddddd";
    // The t and dddddd write nothing here, but the two spaces in front of them remain. The third
    // space is the one between date and time.
    EXPECT_EQ(displayText(ft::ftDateTime, dateTime(2024, 3, 5, 13, 5, 9), s), "05.03   13:05:09");

    s.shortDateFormat = "dd.mm.yyyy";
    s.longTimeFormat = "c|";
    // The c writes the date, a space and the long time pattern one level down, where "c|" leaves
    // just "|". The outer "|" follows, hence two bars. At midnight c leaves out the time and its
    // space, so one bar remains.
    EXPECT_EQ(displayText(ft::ftTime, timeOfDay(13, 5, 9), s), "30.12.1899 ||");
    EXPECT_EQ(displayText(ft::ftTime, timeOfDay(0, 0, 0), s), "30.12.1899|");

    // The short time pattern is the long one without ":ss".
    s.longTimeFormat = "h:mm:ss AMPM";
    // The marker after the seconds survives the shortening, so the hour is still written by the
    // 12-hour clock and midnight reads 12.
    EXPECT_EQ(dateBy("t", day), "12:00 am");
}

// Years 1 to 9999 and real calendar days are accepted, and a time must lie from 0 up to but not
// including 24 hours. The date is checked first: 30 February at 25:00 is wrong in both ways, and
// the message names the date.
TEST(CellText, TimeStampThatIsNoCalendarDateOrTimeFails) {
    const struct {
        Value value;
        const char* message;
    } cases[] = {
        {dateTime(2024, 13, 1, 0, 0, 0), "Invalid argument to date encode"},
        {dateTime(2024, 0, 1, 0, 0, 0), "Invalid argument to date encode"},
        {dateTime(2023, 2, 29, 0, 0, 0), "Invalid argument to date encode"},
        {dateTime(0, 1, 1, 0, 0, 0), "Invalid argument to date encode"},
        {dateTime(10000, 1, 1, 0, 0, 0), "Invalid argument to date encode"},
        {dateTime(2024, 2, 30, 25, 0, 0), "Invalid argument to date encode"},
        {dateTime(2024, 2, 29, 24, 0, 0), "Invalid argument to time encode"},
        {dateTime(2024, 2, 29, 0, 0, 0, -1), "Invalid argument to time encode"},
    };
    for (const auto& c : cases) {
        try {
            displayText(ft::ftTimeStamp, c.value, russian());
            // Reached only when the call above returned normally. Without it a value that is
            // wrongly accepted would pass the test unnoticed.
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const vel::Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The last millisecond of a leap day is the upper limit of both checks and must still be
    // accepted.
    EXPECT_EQ(displayText(ft::ftTimeStamp, dateTime(2024, 2, 29, 23, 59, 59, 999), russian()),
              "29.02.2024 23:59:59");
}

// Unlike ftTimeStamp, the kinds ftDateTime and ftTime are not checked. Day 40 and month 13 are
// written as plain numbers, and the month name comes out empty, which leaves the space at the end.
// An implementation that looks names up by month must guard the index for this.
TEST(CellText, DateTimeOutsideTheCalendarIsShownWithoutFailing) {
    RegionalSettings s = russian();
    s.shortDateFormat = "dd.mm.yyyy mmm";
    EXPECT_EQ(displayText(ft::ftDateTime, dateTime(2024, 13, 40, 0, 0, 0), s), "40.13.2024 ");
    Value pastMidnight, beforeMidnight;
    // Times outside one day wrap around it: a day plus 1000 ms is 00:00:01, and -1000 ms is
    // 23:59:59. A plain remainder would stay negative in the second case.
    pastMidnight.setTime(engine::kMsPerDay + 1000);
    beforeMidnight.setTime(-1000);
    EXPECT_EQ(displayText(ft::ftTime, pastMidnight, s), "00:00:01");
    EXPECT_EQ(displayText(ft::ftTime, beforeMidnight, s), "23:59:59");
}

// Two calls share one buffer, so the function must neither clear it nor put a separator between
// the texts. The second value is null, which for a memo still adds its marker.
TEST(CellText, AppendsToWhatTheBufferHolds) {
    std::string out = "x";
    page::appendDisplayText(out, ft::ftFloat, number(1.5), RegionalSettings::fallback());
    page::appendDisplayText(out, ft::ftMemo, Value{}, RegionalSettings::fallback());
    EXPECT_EQ(out, "x1.5(Memo)");
}

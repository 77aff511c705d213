// The regional settings read from the locale environment variables.
#include <gtest/gtest.h>

#include <string>

#include "page/cell_text.h"
#include "page/locale_settings.h"
#include "page/qt_format_translation.h"
#include "support/locale_environment.h"

using page::RegionalSettings;

namespace {

// Each test starts with no locale variable set and leaves the environment
// as it found it.
class LocaleSettings : public ::testing::Test {
protected:
    void set(const char* variable, const char* value) { environment_.set(variable, value); }

private:
    testing_support::ScopedLocaleEnvironment environment_;
};

engine::Value dateTime(int y, int mo, int d, int h, int mi, int s) {
    engine::Value v;
    v.setDateTime({y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d)}, ((h * 60 + mi) * 60 + s) * 1000);
    return v;
}

engine::Value number(double x) {
    engine::Value v;
    v.setNumber(x);
    return v;
}

std::string cell(engine::TFieldType kind, const engine::Value& v, const RegionalSettings& s) {
    return page::displayText(kind, v, s);
}

}  // namespace

TEST_F(LocaleSettings, RussianLocale) {
    set("LC_ALL", "ru_RU.UTF-8");
    const RegionalSettings s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.decimalSeparator, U',');
    EXPECT_TRUE(s.thousandSeparator == U'\u00A0' || s.thousandSeparator == U' ');
    EXPECT_EQ(s.currencyString, "₽");
    EXPECT_EQ(s.currencyFormat, 3);
    EXPECT_EQ(s.negCurrFormat, 8);
    EXPECT_EQ(s.currencyDecimals, 2);
    EXPECT_EQ(s.dateSeparator, U'.');
    EXPECT_EQ(s.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(s.timeSeparator, U':');
    EXPECT_EQ(s.longTimeFormat, "hh:mm:ss");
    EXPECT_EQ(s.longMonthNames[0], "январь");
    EXPECT_EQ(s.longDayNames[0], "воскресенье");

    const std::string group = s.thousandSeparator == U' ' ? " " : "\u00A0";
    EXPECT_EQ(cell(engine::ftDateTime, dateTime(2024, 3, 5, 13, 5, 9), s), "05.03.2024 13:05:09");
    EXPECT_EQ(cell(engine::ftCurrency, number(-1234567.891), s), "-1" + group + "234" + group + "567,89 ₽");
    EXPECT_EQ(cell(engine::ftFloat, number(1234.5), s), "1234,5");
}

TEST_F(LocaleSettings, EnglishLocaleFromLang) {
    set("LANG", "en_US.UTF-8");
    const RegionalSettings s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.decimalSeparator, U'.');
    EXPECT_EQ(s.thousandSeparator, U',');
    EXPECT_EQ(s.currencyString, "$");
    EXPECT_EQ(s.currencyFormat, 0);
    EXPECT_EQ(s.negCurrFormat, 0);
    EXPECT_EQ(s.shortDateFormat, "M/d/yy");
    EXPECT_EQ(s.longDateFormat, "dddd, MMMM d, yyyy");
    EXPECT_EQ(s.longTimeFormat, "h:mm:ss AMPM");
    EXPECT_EQ(s.timeAMString, "AM");
    EXPECT_EQ(s.timePMString, "PM");
    EXPECT_EQ(s.shortMonthNames[11], "Dec");
    EXPECT_EQ(s.shortDayNames[6], "Sat");

    EXPECT_EQ(cell(engine::ftDateTime, dateTime(2024, 3, 5, 13, 5, 9), s), "3/5/24 1:05:09 PM");
    EXPECT_EQ(cell(engine::ftDateTime, dateTime(2024, 3, 5, 0, 0, 1), s), "3/5/24 12:00:01 AM");
    EXPECT_EQ(cell(engine::ftCurrency, number(-1234.5), s), "($1,234.50)");
}

TEST_F(LocaleSettings, CAndPosixAndUnknownLocalesGiveTheFallback) {
    EXPECT_EQ(page::regionalSettingsFromEnvironment(), RegionalSettings::fallback()) << "nothing set";
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_YY.UTF-8"}) {
        set("LC_ALL", name);
        EXPECT_EQ(page::regionalSettingsFromEnvironment(), RegionalSettings::fallback()) << name;
    }
}

TEST_F(LocaleSettings, EachCategoryFollowsItsOwnVariable) {
    set("LANG", "C");
    set("LC_NUMERIC", "ru_RU.UTF-8");
    set("LC_TIME", "en_US.UTF-8");
    RegionalSettings s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.decimalSeparator, U',');
    EXPECT_EQ(s.currencyString, "") << "money follows LANG";
    EXPECT_EQ(s.shortDateFormat, "M/d/yy");

    // An empty LC_ALL counts as unset; a set one overrides every category.
    set("LC_ALL", "");
    EXPECT_EQ(page::regionalSettingsFromEnvironment(), s);
    set("LC_ALL", "de_DE.UTF-8");
    s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.shortDateFormat, "dd.MM.yy");
    EXPECT_EQ(s.currencyString, "€");
    EXPECT_EQ(s.thousandSeparator, U'.');
}

TEST_F(LocaleSettings, LatinModifierChoosesTheLatinScript) {
    set("LC_ALL", "sr_RS.UTF-8@latin");
    EXPECT_EQ(page::regionalSettingsFromEnvironment().longMonthNames[2], "mart");
    set("LC_ALL", "sr_RS.UTF-8");
    EXPECT_EQ(page::regionalSettingsFromEnvironment().longMonthNames[2], "март");
}

TEST_F(LocaleSettings, ReadingAgainFollowsAChangedLocale) {
    set("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(page::regionalSettingsFromEnvironment().decimalSeparator, U'.');
    set("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(page::regionalSettingsFromEnvironment().decimalSeparator, U',');
}

// Locales that exercise the other shapes of the locale data: symbol in
// front with a blank, minus signs other than "-", a time separator that is
// not a colon, the marker before the hour, quoted words and no decimals.
TEST_F(LocaleSettings, OtherLocaleShapes) {
    const struct {
        const char* locale;
        int positive, negative, decimals;
        char32_t timeSeparator;
        const char* longTime;
        const char* longDate;
    } cases[] = {
        {"nl_NL.UTF-8", 2, 14, 2, U':', "hh:mm:ss", "dddd d MMMM yyyy"},
        {"fi_FI.UTF-8", 3, 8, 2, U'.', "h:mm:ss", "dddd d. MMMM yyyy"},
        {"ko_KR.UTF-8", 0, 0, 0, U':', "AMPM h:mm:ss", "yyyy년 M월 d일 dddd"},
        {"es_ES.UTF-8", 3, 8, 2, U':', "h:mm:ss", "dddd, d \"de\" MMMM \"de\" yyyy"},
        {"hi_IN.UTF-8", 0, 2, 2, U':', "h:mm:ss AMPM", "dddd, d MMMM yyyy"},
    };
    for (const auto& c : cases) {
        set("LC_ALL", c.locale);
        const RegionalSettings s = page::regionalSettingsFromEnvironment();
        EXPECT_EQ(s.currencyFormat, c.positive) << c.locale;
        EXPECT_EQ(s.negCurrFormat, c.negative) << c.locale;
        EXPECT_EQ(s.currencyDecimals, c.decimals) << c.locale;
        EXPECT_EQ(s.timeSeparator, c.timeSeparator) << c.locale;
        EXPECT_EQ(s.longTimeFormat, c.longTime) << c.locale;
        EXPECT_EQ(s.longDateFormat, c.longDate) << c.locale;
    }
}

TEST(QtFormatTranslation, DatePatterns) {
    const struct {
        const char16_t* qt;
        char32_t separator;
        const char* expected;
    } cases[] = {
        {u"dd.MM.yyyy", U'.', "dd.MM.yyyy"},
        {u"M/d/yy", U'/', "M/d/yy"},
        {u"dd/MM/yyyy", U'-', "dd\"/\"MM\"/\"yyyy"},
        {u"d 'de' MMMM", U'/', "d \"de\" MMMM"},
        {u"yyyy''MM 'it''s'", U'/', "yyyy\"'\"MM \"it's\""},
        {u"d 'say \"hi\"'", U'/', "d \"say\" '\"'\"hi\"'\"'"},
        {u"ddddd yyy", U'/', "dddd\"\"d yy\"\"yyyy"},
        {u"d. MMMM yyyy 'г'.", U'.', "d. MMMM yyyy г."},
        {u"d HH:mm", U'/', "d \":\""},
    };
    for (const auto& c : cases) EXPECT_EQ(page::datePatternFromQt(QStringView(c.qt), c.separator), c.expected);
}

// The regional settings read from the locale: the C library's locale data
// (the locales the test command builds into LOCPATH), and the fixed values
// of C, which a locale that is named but not installed gets too.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "page/cell_text.h"
#include "page/locale_settings.h"
#include "page/strftime_translation.h"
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

engine::Value date(int y, int mo, int d) {
    engine::Value v;
    v.setDate({y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d)});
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

// What a locale's data gives, and how three cells come out under it.
struct LocaleCase {
    const char* locale;
    char32_t decimalSeparator, thousandSeparator;
    const char* currency;
    int positive, negative, decimals;
    char32_t dateSeparator;
    const char* shortDate;
    const char* longDate;
    char32_t timeSeparator;
    const char* longTime;
    const char* am;
    const char* march;
    const char* shortSunday;
    const char* lateDate;      // 2345-12-31: the year as the locale writes it
    const char* afternoon;     // 2024-03-05 13:05:09
    const char* money;         // -1234567.891
};

const LocaleCase kLocaleCases[] = {
    {"en_US.UTF-8", U'.', U',', "$", 0, 1, 2, U'/', "MM/dd/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss AMPM", "AM",
     "March", "Sun", "12/31/2345", "03/05/2024 01:05:09 PM", "-$1,234,567.89"},
    {"de_DE.UTF-8", U',', U'.', "€", 3, 8, 2, U'.', "dd.MM.yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am", "März",
     "So", "31.12.2345", "05.03.2024 13:05:09", "-1.234.567,89 €"},
    {"ru_RU.UTF-8", U',', U'\u202F', "₽", 3, 8, 2, U'.', "dd.MM.yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am",
     "Март", "Вс", "31.12.2345", "05.03.2024 13:05:09", "-1\u202F234\u202F567,89 ₽"},
    // The locale's own short date has a two-digit year, and so has ours.
    {"uk_UA.UTF-8", U',', U'\u202F', "грн.", 1, 8, 2, U'.', "dd.MM.yy", "ddd, dd-MMM-yyyy", U':', "hh:mm:ss", "am",
     "березень", "нд", "31.12.45", "05.03.24 13:05:09", "-1\u202F234\u202F567,89 грн."},
    {"pl_PL.UTF-8", U',', U'\u202F', "zł", 3, 8, 2, U'.', "dd.MM.yyyy", "ddd, d MMM yyyy", U':', "hh:mm:ss", "am",
     "marzec", "nie", "31.12.2345", "05.03.2024 13:05:09", "-1\u202F234\u202F567,89 zł"},
    {"fr_FR.UTF-8", U',', U'\u202F', "€", 3, 8, 2, U'/', "dd/MM/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am",
     "mars", "dim.", "31/12/2345", "05/03/2024 13:05:09", "-1\u202F234\u202F567,89 €"},
    // Words between the fields; the time separator is the one after the hour.
    {"ja_JP.UTF-8", U'.', U',', "￥", 0, 2, 0, U'年', "yyyy年MM月dd日", "yyyy年MM月dd日", U'時', "hh:mm分ss秒", "午前",
     "3月", "日", "2345年12月31日", "2024年03月05日 13時05分09秒", "￥-1,234,568"},
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.locale; }

class SystemLocale : public ::testing::TestWithParam<LocaleCase> {
    testing_support::ScopedLocaleEnvironment environment_;
};

}  // namespace

TEST_P(SystemLocale, SettingsAndCellsAsTheLocaleDataGivesThem) {
    const LocaleCase& c = GetParam();
    SKIP_UNLESS_LOCALE_INSTALLED(c.locale);
    setenv("LANG", c.locale, 1);
    const RegionalSettings s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.decimalSeparator, c.decimalSeparator);
    EXPECT_EQ(s.thousandSeparator, c.thousandSeparator);
    EXPECT_EQ(s.currencyString, c.currency);
    EXPECT_EQ(s.currencyFormat, c.positive);
    EXPECT_EQ(s.negCurrFormat, c.negative);
    EXPECT_EQ(s.currencyDecimals, c.decimals);
    EXPECT_EQ(s.dateSeparator, c.dateSeparator);
    EXPECT_EQ(s.shortDateFormat, c.shortDate);
    EXPECT_EQ(s.longDateFormat, c.longDate);
    EXPECT_EQ(s.timeSeparator, c.timeSeparator);
    EXPECT_EQ(s.longTimeFormat, c.longTime);
    EXPECT_EQ(s.timeAMString, c.am);
    EXPECT_EQ(s.longMonthNames[2], c.march);
    EXPECT_EQ(s.shortDayNames[0], c.shortSunday);

    EXPECT_EQ(cell(engine::ftDate, date(2345, 12, 31), s), c.lateDate);
    EXPECT_EQ(cell(engine::ftDateTime, dateTime(2024, 3, 5, 13, 5, 9), s), c.afternoon);
    EXPECT_EQ(cell(engine::ftCurrency, number(-1234567.891), s), c.money);

    EXPECT_EQ(page::regionalSettingsOfLocale(c.locale), s) << "a named locale reads as the environment's";
}

INSTANTIATE_TEST_SUITE_P(Locales, SystemLocale, ::testing::ValuesIn(kLocaleCases),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) {
                             return std::string(param.param.locale).substr(0, 5);
                         });

TEST_F(LocaleSettings, CAndPosixGiveTheFixedValues) {
    EXPECT_EQ(page::regionalSettingsFromEnvironment(), RegionalSettings::fallback()) << "nothing set";
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "xx_YY.UTF-8"}) {
        set("LC_ALL", name);
        EXPECT_EQ(page::regionalSettingsFromEnvironment(), RegionalSettings::fallback()) << name;
    }
    for (const char* name : {"C", "POSIX", "C.UTF-8"})
        EXPECT_EQ(page::regionalSettingsOfLocale(name), RegionalSettings::fallback()) << name;
    EXPECT_EQ(page::regionalSettingsOfLocale("xx_YY.UTF-8"), std::nullopt) << "known to no one";
}

// The C library reads a folder of locale files for a name with a slash, and
// reads "NAME" for "NAME@MODIFIER" when it has no such modifier: neither is
// a locale installed under that name.
TEST_F(LocaleSettings, ANamedLocaleIsOneInstalledUnderThatName) {
    for (const char* name : {"", ".", "..", "../../../tmp/x", "/usr/lib/locale/C.utf8", "./C.utf8", "C.UTF-8@evil",
                             "C@evil", "POSIX@x", "C.ISO-8859-1"})
        EXPECT_EQ(page::regionalSettingsOfLocale(name), std::nullopt) << name;
    if (!testing_support::localeInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ASSERT_NE(page::regionalSettingsOfLocale("de_DE.UTF-8"), std::nullopt);
    EXPECT_EQ(page::regionalSettingsOfLocale("de_DE.UTF-8@evil"), std::nullopt);
}

TEST_F(LocaleSettings, EachCategoryFollowsItsOwnVariable) {
    SKIP_UNLESS_LOCALE_INSTALLED("ru_RU.UTF-8");
    SKIP_UNLESS_LOCALE_INSTALLED("en_US.UTF-8");
    SKIP_UNLESS_LOCALE_INSTALLED("de_DE.UTF-8");
    set("LANG", "C");
    set("LC_NUMERIC", "ru_RU.UTF-8");
    set("LC_TIME", "en_US.UTF-8");
    RegionalSettings s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.decimalSeparator, U',');
    EXPECT_EQ(s.currencyString, "") << "money follows LANG";
    EXPECT_EQ(s.shortDateFormat, "MM/dd/yyyy");

    // An empty LC_ALL counts as unset; a set one overrides every category.
    set("LC_ALL", "");
    EXPECT_EQ(page::regionalSettingsFromEnvironment(), s);
    set("LC_ALL", "de_DE.UTF-8");
    s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.shortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(s.currencyString, "€");
    EXPECT_EQ(s.thousandSeparator, U'.');
}

// A locale the C library does not have leaves its categories at the C
// values, as every program built on the C library does, and is named once
// so that the user can be told.
TEST_F(LocaleSettings, ALocaleThatIsNotInstalledGivesTheCValuesAndIsNamed) {
    SKIP_UNLESS_LOCALE_INSTALLED("ru_RU.UTF-8");
    for (const char* name : {"nl_NL.UTF-8", "xx_YY"})
        if (testing_support::localeInstalled(name)) GTEST_SKIP() << name << " is installed";
    EXPECT_EQ(page::uninstalledLocalesOfEnvironment(), std::vector<std::string>{}) << "nothing set";

    // Neither falls through to the next variable, which the C library has.
    set("LANG", "ru_RU.UTF-8");
    set("LC_NUMERIC", "xx_YY");
    set("LC_MONETARY", "nl_NL.UTF-8");
    const RegionalSettings s = page::regionalSettingsFromEnvironment();
    EXPECT_EQ(s.decimalSeparator, RegionalSettings::fallback().decimalSeparator);
    EXPECT_EQ(s.currencyString, RegionalSettings::fallback().currencyString);
    EXPECT_EQ(s.shortDateFormat, "dd.MM.yyyy") << "an installed category is read as ever";
    EXPECT_EQ(page::uninstalledLocalesOfEnvironment(), (std::vector<std::string>{"xx_YY", "nl_NL.UTF-8"}));

    set("LC_ALL", "nl_NL.UTF-8");
    EXPECT_EQ(page::regionalSettingsFromEnvironment(), RegionalSettings::fallback());
    EXPECT_EQ(page::uninstalledLocalesOfEnvironment(), std::vector<std::string>{"nl_NL.UTF-8"}) << "named once";
    EXPECT_EQ(page::regionalSettingsOfLocale("nl_NL.UTF-8"), std::nullopt);
    for (const char* plain : {"C", "POSIX", "C.UTF-8"}) {
        set("LC_ALL", plain);
        EXPECT_EQ(page::uninstalledLocalesOfEnvironment(), std::vector<std::string>{}) << plain;
    }
}

TEST(FormatTranslation, StrftimeFormats) {
    const struct {
        const char* format;
        char32_t separator;  // the date or time separator
        const char* pattern;
    } dates[] = {
        {"%m/%d/%Y", U'/', "MM/dd/yyyy"},
        {"%-d.%-m.%y", U'.', "d.M.yy"},
        {"%e %B %Y", U'/', "d MMMM yyyy"},
        {"%D", U'/', "MM/dd/yy"},
        {"%F", U'-', "yyyy-MM-dd"},
        {"%a %Od %b %EY", U'/', "ddd dd MMM yyyy"},
        {"%d de %B, 100%%", U'/', "dd \"de\" MMMM, 100%"},
        {"%d/%m", U'.', "dd\"/\"MM"},
        {"%d%d", U'/', "dd\"\"dd"},
    }, times[] = {
        {"%H.%M.%S", U'.', "hh:mm:ss"},
        {"%r", U':', "hh:mm:ss AMPM"},
        {"%p %l:%M", U':', "AMPM h:mm"},
        {"%k h %M", U':', "h \"h\" mm"},
        {"%M:%S", U':', "nn:ss"},
    };
    for (const auto& c : dates) EXPECT_EQ(page::datePattern(page::piecesOfStrftime(c.format), c.separator), c.pattern);
    for (const auto& c : times) EXPECT_EQ(page::timePattern(page::piecesOfStrftime(c.format), c.separator), c.pattern);
    EXPECT_EQ(page::timePattern(page::piecesOfStrftime("%r", "%I时%M分"), U'时'), "hh:mm分");
    // The date part of a date-and-time format stops at its first time field.
    EXPECT_EQ(page::datePattern(page::datePart(page::piecesOfStrftime("%a, %-d %b %Y, %T")), U'/'), "ddd, d MMM yyyy");
    EXPECT_EQ(page::datePattern(page::datePart(page::piecesOfStrftime("%T %d.%m.%Y")), U'/'), "");
}

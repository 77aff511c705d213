// The regional settings read from the locale: the C library's locale data
// (the locales the test command builds into LOCPATH), and the fixed values
// of C, which a locale that is named but not installed gets too.
#include <gtest/gtest.h>

#include <locale.h>
#include <monetary.h>

#include <algorithm>
#include <optional>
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

// The short date, the long time and their separators are made of the
// locale's items only: its fields in their order and forms, and the one
// character that stands between every two of them (else "/" and ":").
const LocaleCase kLocaleCases[] = {
    {"en_US.UTF-8", U'.', U',', "$", 0, 1, 2, U'/', "MM/dd/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss AMPM", "AM",
     "March", "Sun", "12/31/2345", "03/05/2024 01:05:09 PM", "-$1,234,567.89"},
    {"de_DE.UTF-8", U',', U'.', "€", 3, 8, 2, U'.', "dd/MM/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am", "März",
     "So", "31.12.2345", "05.03.2024 13:05:09", "-1.234.567,89 €"},
    {"ru_RU.UTF-8", U',', U'\u202F', "₽", 3, 8, 2, U'.', "dd/MM/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am",
     "Март", "Вс", "31.12.2345", "05.03.2024 13:05:09", "-1\u202F234\u202F567,89 ₽"},
    // The locale's own short date has a two-digit year, and so has ours.
    {"uk_UA.UTF-8", U',', U'\u202F', "грн.", 1, 8, 2, U'.', "dd/MM/yy", "ddd, dd-MMM-yyyy", U':', "hh:mm:ss", "am",
     "березень", "нд", "31.12.45", "05.03.24 13:05:09", "-1\u202F234\u202F567,89 грн."},
    {"pl_PL.UTF-8", U',', U'\u202F', "zł", 3, 8, 2, U'.', "dd/MM/yyyy", "ddd, d MMM yyyy", U':', "hh:mm:ss", "am",
     "marzec", "nie", "31.12.2345", "05.03.2024 13:05:09", "-1\u202F234\u202F567,89 zł"},
    {"fr_FR.UTF-8", U',', U'\u202F', "€", 3, 8, 2, U'/', "dd/MM/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am",
     "mars", "dim.", "31/12/2345", "05/03/2024 13:05:09", "-1\u202F234\u202F567,89 €"},
    // Words between the fields: no one character separates them, so the
    // defaults do; the long date keeps its words.
    {"ja_JP.UTF-8", U'.', U',', "￥", 0, 2, 0, U'/', "yyyy/MM/dd", "yyyy年MM月dd日", U':', "hh:mm:ss", "午前", "3月",
     "日", "2345/12/31", "2024/03/05 13:05:09", "￥-1,234,568"},
    {"ko_KR.UTF-8", U'.', U',', "₩", 0, 2, 0, U'/', "yyyy/MM/dd", "yyyy년 MM월 dd일 (ddd)", U':', "hh:mm:ss", "오전",
     "3월", "일", "2345/12/31", "2024/03/05 13:05:09", "₩-1,234,568"},
    {"zh_CN.UTF-8", U'.', U',', "￥", 0, 2, 2, U'/', "yyyy/MM/dd", "yyyy年MM月dd日 dddd", U':', "hh:mm:ss", "上午",
     "三月", "日", "2345/12/31", "2024/03/05 13:05:09", "￥-1,234,567.89"},
    // "kl. %H.%M %z": the separator between hours and minutes, no "kl.", no
    // blank where the zone was; "%d. %b %Y" has no one separator.
    {"nb_NO.UTF-8", U',', U'\u202F', "kr", 0, 2, 2, U'/', "dd/MMM/yyyy", "ddd dd. MMM yyyy", U'.', "hh:mm:ss", "am",
     "mars", "sø.", "31/des./2345", "05/mars/2024 13.05.09", "kr-1\u202F234\u202F567,89"},
    // "%I:%M:%S %p %Z": nothing after the marker.
    {"hi_IN.UTF-8", U'.', U',', "₹", 0, 1, 2, U'/', "d/M/yy", "dddd dd MMM yyyy", U':', "hh:mm:ss AMPM", "पूर्वाह्न",
     "मार्च", "रवि", "31/12/45", "5/3/24 01:05:09 अपराह्न", "-₹1,234,567.89"},
    // A blank between the symbol and the sign, even an empty one.
    {"da_DK.UTF-8", U',', U'.', "kr.", 2, 12, 2, U'-', "dd/MM/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am",
     "marts", "søn", "31-12-2345", "05-03-2024 13:05:09", "kr. -1.234.567,89"},
    // "CHF- 2.50" has no Windows pattern: the one of its order without the blank.
    {"de_CH.UTF-8", U'.', U'\u2019', "CHF", 2, 2, 2, U'.', "dd/MM/yyyy", "ddd dd MMM yyyy", U':', "hh:mm:ss", "am",
     "März", "So", "31.12.2345", "05.03.2024 13:05:09", "CHF-1\u2019234\u2019567.89"},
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
    EXPECT_EQ(s.shortDateFormat, "dd/MM/yyyy");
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
    EXPECT_EQ(s.shortDateFormat, "dd/MM/yyyy") << "an installed category is read as ever";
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

// The short date, the long time and the long date of strftime formats: of
// the short date and the long time only the items, of the long date its
// fields and the text between them.
TEST(FormatTranslation, StrftimeFormats) {
    const page::LocaleFormats korean{"%Y년 %m월 %d일", "%H시 %M분 %S초", "%p %I시 %M분 %S초"};
    const struct {
        const char* format;
        const char* pattern;
        char32_t separator;
    } dates[] = {
        {"%m/%d/%Y", "MM/dd/yyyy", U'/'},
        {"%-d.%-m.%y", "d/M/yy", U'.'},
        {"%e %B %Y", "d/MMMM/yyyy", U' '},
        {"%D", "MM/dd/yy", U'/'},
        {"%F", "yyyy/MM/dd", U'-'},
        {"%a %Od %b %EY", "dd/MMM/yyyy", U' '},  // the day name left out
        {"%d. %m. %Y", "dd/MM/yyyy", U'.'},      // blanks around the separator
        {"%Y年%m月%d日", "yyyy/MM/dd", U'/'},     // words between, none after
        {"%d/%m-%Y", "dd/MM/yyyy", U'/'},         // two separators
        {"د %Y د %B %e", "yyyy/MMMM/d", U'/'},    // a letter separates nothing
        {"%x", "yyyy/MM/dd", U'/'},
    }, times[] = {
        {"%T", "hh:mm:ss", U':'},
        {"%r", "hh:mm:ss AMPM", U':'},
        {"%l:%M:%S %p", "h:mm:ss AMPM", U':'},
        {"%p %I:%M:%S", "AMPM hh:mm:ss", U':'},
        {"%Z %I:%M:%S %p %Z", "hh:mm:ss AMPM", U':'},
        {"%H.%M.%S", "hh:mm:ss", U'.'},
        {"kl. %H.%M %z", "hh:mm:ss", U'.'},
        {"%k.%M:%S", "h:mm:ss", U':'},
        {"%H時%M分%S秒", "hh:mm:ss", U':'},
        {"%X", "hh:mm:ss", U':'},
    };
    for (const auto& c : dates) {
        const auto date = page::shortDatePattern(page::piecesOfStrftime(c.format, korean));
        ASSERT_TRUE(date) << c.format;
        EXPECT_EQ(date->pattern, c.pattern) << c.format;
        EXPECT_EQ(date->separator, c.separator) << c.format;
    }
    for (const auto& c : times) {
        const auto time = page::longTimePattern(page::piecesOfStrftime(c.format));
        ASSERT_TRUE(time) << c.format;
        EXPECT_EQ(time->pattern, c.pattern) << c.format;
        EXPECT_EQ(time->separator, c.separator) << c.format;
    }
    EXPECT_EQ(page::longTimePattern(page::piecesOfStrftime("%r", korean))->pattern, "AMPM hh:mm:ss");
    EXPECT_FALSE(page::longTimePattern(page::piecesOfStrftime("%M:%S")));
    EXPECT_FALSE(page::shortDatePattern(page::piecesOfStrftime("%A")));

    const struct {
        const char* format;
        char32_t dateSeparator;
        const char* pattern;
    } longDates[] = {
        {"%a, %-d %b %Y, %T", U'/', "ddd, d MMM yyyy"},
        {"%T %d.%m.%Y", U'.', "dd.MM.yyyy"},
        {"%a %d. %b %Y kl. %H.%M %z", U'/', "ddd dd. MMM yyyy"},
        {"%Y年%m月%d日 (%A) %H點%M分%S秒", U'/', "yyyy年MM月dd日 (dddd)"},
        {"%x (%a) %r", U'/', "yyyy년 MM월 dd일 (ddd)"},
        {"%A, %-d %B de %Y, %T", U'/', "dddd, d MMMM \"de\" yyyy"},
        {"و %H:%M:%S ت %d %B %Y", U'/', "dd MMMM yyyy"},
        {"%d/%m %T", U'.', "dd\"/\"MM"},
        {"%d%d", U'/', "dd\"\"dd"},
        {"%T %Z", U'/', ""},
    };
    for (const auto& c : longDates)
        EXPECT_EQ(page::longDatePattern(page::piecesOfStrftime(c.format, korean), c.dateSeparator), c.pattern)
            << c.format;
}

// Every currency position as the C library's strfmon places it, for each
// locale the tests build: symbol, sign, parentheses and blanks (the number
// aside: its separators and rounding are the regional settings' own).
namespace {

constexpr std::string_view kGroupSeparators[] = {".", ",", "\u00A0", "\u202F", "\u2019"};

// Money text with its number, digits and separators, made "N".
std::string moneyShape(std::string_view text) {
    std::string shape;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] < '0' || text[i] > '9') {
            shape += text[i++];
            continue;
        }
        std::size_t end = i + 1;
        for (std::size_t j = end; j < text.size();) {
            if (text[j] >= '0' && text[j] <= '9') {
                end = ++j;
                continue;
            }
            const auto separator = std::find_if(std::begin(kGroupSeparators), std::end(kGroupSeparators),
                                                [&](std::string_view s) { return text.substr(j).starts_with(s); });
            if (separator == std::end(kGroupSeparators)) break;
            j += separator->size();
        }
        shape += 'N';
        i = end;
    }
    return shape;
}

}  // namespace

TEST(FormatTranslation, MoneyAsStrfmonPlacesItInEveryTestLocale) {
    int compared = 0;
    for (const LocaleCase& c : kLocaleCases) {
        if (!testing_support::localeInstalled(c.locale)) continue;
        const std::optional<RegionalSettings> s = page::regionalSettingsOfLocale(c.locale);
        ASSERT_TRUE(s) << c.locale;
        const locale_t locale = newlocale(LC_ALL_MASK, c.locale, static_cast<locale_t>(nullptr));
        for (const double amount : {2.3, -2.3}) {
            char placed[64];
            ASSERT_GT(strfmon_l(placed, sizeof placed, locale, "%n", amount), 0);
            std::string expected = moneyShape(placed);
            // "CHF- N": no Windows pattern has a blank there.
            if (std::string_view(c.locale).starts_with("de_CH") && amount < 0) std::erase(expected, ' ');
            EXPECT_EQ(moneyShape(cell(engine::ftCurrency, number(amount), *s)), expected)
                << c.locale << " " << amount << ": " << placed;
            ++compared;
        }
        freelocale(locale);
    }
    if (compared == 0) GTEST_SKIP() << "no test locale is built";
}

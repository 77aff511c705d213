#include "page/system_locale_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string_view>

#include "common/utf8.h"
#include "engine/code_pages/code_page.h"
#include "page/currency_patterns.h"
#include "page/strftime_translation.h"

namespace page {

namespace {

// One or more categories of a named locale, with the character set of its
// texts, which follows the locale's LC_CTYPE.
class LocaleData {
public:
    LocaleData(int categoryMask, const std::string& name)
        : handle_(newlocale(categoryMask | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
        if (handle_ != nullptr) codeSet_ = engine::CodePage::named(nl_langinfo_l(CODESET, handle_));
    }
    ~LocaleData() {
        if (handle_ != nullptr) freelocale(handle_);
    }
    LocaleData(const LocaleData&) = delete;
    LocaleData& operator=(const LocaleData&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // A text item in UTF-8.
    std::string text(nl_item item) const {
        const char* bytes = nl_langinfo_l(item, handle_);
        return codeSet_ != nullptr ? codeSet_->toUtf8(bytes) : std::string(bytes);
    }

    // A small number item; `unset` when the locale leaves it unspecified.
    int number(nl_item item, int unset) const {
        const char value = *nl_langinfo_l(item, handle_);
        return value == CHAR_MAX ? unset : value;
    }

private:
    locale_t handle_;
    const engine::CodePage* codeSet_ = nullptr;
};

void takeText(std::string& setting, std::string item) {
    if (!item.empty()) setting = std::move(item);
}

// How the monetary items place an amount, in the letters of the currency
// templates, following the POSIX rules for *_cs_precedes, *_sep_by_space
// and *_sign_posn as the C library's strfmon applies them. A sign the
// templates cannot show (an empty one, a "+") keeps its place for the
// blanks: with the symbol first, a blank between symbol and sign and the
// sign right after the symbol (Danish kroner), an empty sign leaves
// "kr. 2,50".
std::string currencyShape(bool symbolFirst, int separation, int signPosition, bool shownSign) {
    if (signPosition == 0) {
        const char* inner = symbolFirst ? (separation == 1 ? "$ n" : "$n") : (separation == 1 ? "n $" : "n$");
        return std::string("(") + inner + ")";
    }
    std::string items = symbolFirst ? "$n" : "n$";
    const std::size_t symbol = items.find('$');
    switch (signPosition) {
    case 2: items += '-'; break;
    case 3: items.insert(symbol, 1, '-'); break;
    case 4: items.insert(symbol + 1, 1, '-'); break;
    default: items.insert(0, 1, '-'); break;
    }
    const auto adjacent = [&items](std::size_t k, char a, char b) {
        return (items[k] == a && items[k + 1] == b) || (items[k] == b && items[k + 1] == a);
    };
    bool signBySymbol = false;
    for (std::size_t k = 0; k + 1 < items.size(); ++k) signBySymbol = signBySymbol || adjacent(k, '-', '$');
    std::string shape(1, items[0]);
    for (std::size_t k = 0; k + 1 < items.size(); ++k) {
        bool blank = false;
        if (separation == 1)
            blank = adjacent(k, 'n', '$') || (signBySymbol && adjacent(k, 'n', '-'));
        else if (separation == 2)
            blank = signBySymbol ? adjacent(k, '-', '$') : adjacent(k, '-', 'n');
        if (blank) shape += ' ';
        shape += items[k + 1];
    }
    if (shownSign) return shape;
    // The sign goes, and a blank it leaves at either end with it.
    shape.erase(shape.find('-'), 1);
    while (shape.front() == ' ') shape.erase(0, 1);
    while (shape.back() == ' ') shape.pop_back();
    return shape;
}

// The number of the Windows pattern of `shape`; where none has it (the
// sign and a blank between symbol and number, "$- n"), the one that has
// its items in its order without blanks.
template <std::size_t N>
std::optional<int> nearestCurrencyPattern(const std::array<std::string_view, N>& patterns, std::string shape) {
    if (const std::optional<int> exact = currencyPatternNumber(patterns, shape)) return exact;
    shape.erase(std::remove(shape.begin(), shape.end(), ' '), shape.end());
    return currencyPatternNumber(patterns, shape);
}

}  // namespace

bool readSystemNumbers(RegionalSettings& s, const std::string& name) {
    const LocaleData data(LC_NUMERIC_MASK, name);
    if (!data) return false;
    s.decimalSeparator = separatorOf(vel::utf32FromUtf8(data.text(RADIXCHAR)), s.decimalSeparator);
    s.thousandSeparator = separatorOf(vel::utf32FromUtf8(data.text(THOUSEP)), s.thousandSeparator);
    return true;
}

bool readSystemCurrency(RegionalSettings& s, const std::string& name) {
    const LocaleData data(LC_MONETARY_MASK, name);
    if (!data) return false;
    s.currencyString = data.text(CURRENCY_SYMBOL);
    s.currencyDecimals = data.number(FRAC_DIGITS, s.currencyDecimals);
    // The positive templates show no sign.
    const std::string positive = currencyShape(data.number(P_CS_PRECEDES, 1) == 1, data.number(P_SEP_BY_SPACE, 0),
                                               data.number(P_SIGN_POSN, 1), false);
    s.currencyFormat = nearestCurrencyPattern(kPositiveCurrencyPatterns, positive).value_or(s.currencyFormat);
    const std::string negative = currencyShape(data.number(N_CS_PRECEDES, 1) == 1, data.number(N_SEP_BY_SPACE, 0),
                                               data.number(N_SIGN_POSN, 1), true);
    s.negCurrFormat = nearestCurrencyPattern(kNegativeCurrencyPatterns, negative).value_or(s.negCurrFormat);
    return true;
}

bool readSystemDatesAndTimes(RegionalSettings& s, const std::string& name) {
    const LocaleData data(LC_TIME_MASK, name);
    if (!data) return false;
    const std::string dateFormat = data.text(D_FMT), timeFormat = data.text(T_FMT);
    const std::string twelveHourTime = data.text(T_FMT_AMPM);
    const LocaleFormats formats{dateFormat, timeFormat, twelveHourTime};

    if (const std::optional<SeparatedPattern> date = shortDatePattern(piecesOfStrftime(dateFormat, formats))) {
        s.shortDateFormat = date->pattern;
        s.dateSeparator = date->separator;
    }
    // The locale has no long date of its own; its date-and-time format
    // holds the date as the locale writes it in full.
    takeText(s.longDateFormat, longDatePattern(piecesOfStrftime(data.text(D_T_FMT), formats), s.dateSeparator));
    if (const std::optional<SeparatedPattern> time = longTimePattern(piecesOfStrftime(timeFormat, formats))) {
        s.longTimeFormat = time->pattern;
        s.timeSeparator = time->separator;
    }
    takeText(s.timeAMString, data.text(AM_STR));
    takeText(s.timePMString, data.text(PM_STR));

    // Month names as they stand alone (nominative where the language
    // inflects them), as the settings name months.
    for (int month = 0; month < 12; ++month) {
        const auto index = static_cast<std::size_t>(month);
        takeText(s.longMonthNames[index], data.text(static_cast<nl_item>(ALTMON_1 + month)));
        takeText(s.shortMonthNames[index], data.text(static_cast<nl_item>(_NL_ABALTMON_1 + month)));
    }
    // Both count days from Sunday.
    for (int day = 0; day < 7; ++day) {
        const auto index = static_cast<std::size_t>(day);
        takeText(s.longDayNames[index], data.text(static_cast<nl_item>(DAY_1 + day)));
        takeText(s.shortDayNames[index], data.text(static_cast<nl_item>(ABDAY_1 + day)));
    }
    return true;
}

}  // namespace page

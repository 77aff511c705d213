#include "page/locale_settings.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "page/currency_patterns.h"
#include "page/qt_format_translation.h"

namespace page {

namespace {

// The locale name that a category of settings follows, as the C library
// decides it: LC_ALL, then the category's own variable, then LANG. An empty
// variable counts as unset.
QString localeNameFor(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return QString::fromLocal8Bit(value);
    }
    return {};
}

// The locale of a name such as "ru_RU.UTF-8" or "sr_RS@latin"; none for the
// C and POSIX locales and for names Qt has no data for.
std::optional<QLocale> localeNamed(const QString& name) {
    QString base = name.section(u'@', 0, 0).section(u'.', 0, 0);
    if (base.isEmpty() || base == u"C" || base == u"POSIX") return std::nullopt;
    // The one modifier that changes the data: Serbian and others in Latin script.
    if (name.section(u'@', 1) == u"latin") {
        const QString territory = base.section(u'_', 1);
        base = base.section(u'_', 0, 0) + QStringLiteral("_Latn");
        if (!territory.isEmpty()) base += u'_' + territory;
    }
    QLocale locale(base);
    if (locale.language() == QLocale::C) return std::nullopt;
    return locale;
}

std::optional<QLocale> localeFor(const char* categoryVariable) { return localeNamed(localeNameFor(categoryVariable)); }

// A one-character setting takes an item of exactly one character; an empty
// item means no separator at all, a longer one counts as none.
char32_t oneCharacter(const QString& item, char32_t fallback) {
    const QList<uint> characters = item.toUcs4();
    if (characters.isEmpty()) return U'\0';
    return characters.size() == 1 ? static_cast<char32_t>(characters.front()) : fallback;
}

void takeText(std::string& setting, const QString& item) {
    if (!item.isEmpty()) setting = item.toStdString();
}

void readNumbers(RegionalSettings& s, const QLocale& locale) {
    s.decimalSeparator = oneCharacter(locale.decimalPoint(), s.decimalSeparator);
    s.thousandSeparator = oneCharacter(locale.groupSeparator(), s.thousandSeparator);
}

// How a locale writes an amount, reduced to the letters of the currency
// templates: "$" the symbol, "n" the number, "-" the minus sign, " " a
// blank, and parentheses. Counts the decimals along the way. Nothing when
// the text holds anything else.
std::optional<std::string> currencyTemplate(const QLocale& locale, double amount, int& decimals) {
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    const QString decimalPoint = locale.decimalPoint();
    const QString text = locale.toCurrencyString(amount);
    std::string shape;
    const auto add = [&shape](char letter) {
        if (shape.empty() || shape.back() != letter || letter == '(' || letter == ')') shape += letter;
    };
    decimals = 0;
    bool afterPoint = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!symbol.isEmpty() && QStringView(text).sliced(i).startsWith(symbol)) {
            add('$');
            afterPoint = false;
            i += symbol.size();
            continue;
        }
        const QChar c = text[i++];
        if (c.isDigit()) {
            add('n');
            if (afterPoint) ++decimals;
            continue;
        }
        if (decimalPoint == c && shape.ends_with('n')) {
            afterPoint = true;
            continue;
        }
        afterPoint = false;
        if (c == u'-' || c == QChar(0x2212))
            add('-');
        else if (c == u'(' || c == u')')
            add(static_cast<char>(c.unicode()));
        else if (c.isSpace())
            add(' ');
        else if (c.category() != QChar::Other_Format)
            // Bidirectional marks carry no layout of their own; anything
            // else is a form the currency patterns cannot express.
            return std::nullopt;
    }
    return shape;
}

template <std::size_t N>
std::optional<int> patternNumber(const std::array<std::string_view, N>& patterns, const std::string& shape) {
    for (std::size_t k = 0; k < N; ++k)
        if (patterns[k] == shape) return static_cast<int>(k);
    return std::nullopt;
}

void readCurrency(RegionalSettings& s, const QLocale& locale) {
    s.currencyString = locale.currencySymbol(QLocale::CurrencySymbol).toStdString();
    // 1.5 shows the decimals and, having no thousands, no group separator
    // that could be taken for a blank.
    int decimals = 0;
    int negativeDecimals = 0;
    const auto positive = currencyTemplate(locale, 1.5, decimals);
    const auto negative = currencyTemplate(locale, -1.5, negativeDecimals);
    if (positive) {
        s.currencyDecimals = decimals;
        s.currencyFormat = patternNumber(kPositiveCurrencyPatterns, *positive).value_or(s.currencyFormat);
    }
    if (negative) s.negCurrFormat = patternNumber(kNegativeCurrencyPatterns, *negative).value_or(s.negCurrFormat);
}

void readDatesAndTimes(RegionalSettings& s, const QLocale& locale) {
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    if (const auto separator = firstFieldSeparator(shortDate))
        s.dateSeparator = oneCharacter(*separator, s.dateSeparator);
    if (const std::string pattern = datePatternFromQt(shortDate, s.dateSeparator); !pattern.empty())
        s.shortDateFormat = pattern;
    if (const std::string pattern = datePatternFromQt(locale.dateFormat(QLocale::LongFormat), s.dateSeparator);
        !pattern.empty())
        s.longDateFormat = pattern;

    if (const auto clock = clockFactsFromQt(locale.timeFormat(QLocale::ShortFormat))) {
        if (clock->separatorAfterHour) s.timeSeparator = oneCharacter(*clock->separatorAfterHour, s.timeSeparator);
        s.longTimeFormat = longTimePattern(*clock);
    }
    takeText(s.timeAMString, locale.amText());
    takeText(s.timePMString, locale.pmText());

    for (int month = 1; month <= 12; ++month) {
        const auto index = static_cast<std::size_t>(month - 1);
        takeText(s.shortMonthNames[index], locale.standaloneMonthName(month, QLocale::ShortFormat));
        takeText(s.longMonthNames[index], locale.standaloneMonthName(month, QLocale::LongFormat));
    }
    // The settings count days from Sunday, Qt from Monday (1) to Sunday (7).
    for (std::size_t day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : static_cast<int>(day);
        takeText(s.shortDayNames[day], locale.standaloneDayName(qtDay, QLocale::ShortFormat));
        takeText(s.longDayNames[day], locale.standaloneDayName(qtDay, QLocale::LongFormat));
    }
}

}  // namespace

RegionalSettings regionalSettingsFromEnvironment() {
    RegionalSettings s = RegionalSettings::fallback();
    if (const auto numeric = localeFor("LC_NUMERIC")) readNumbers(s, *numeric);
    if (const auto monetary = localeFor("LC_MONETARY")) readCurrency(s, *monetary);
    if (const auto time = localeFor("LC_TIME")) readDatesAndTimes(s, *time);
    return s;
}

}  // namespace page

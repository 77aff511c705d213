#include "page/qt_locale_settings.h"

#include <QLocale>
#include <QString>
#include <optional>
#include <string_view>

#include "page/currency_patterns.h"
#include "page/qt_format_translation.h"

namespace page {

namespace {

// The locale of a name such as "ru_RU.UTF-8" or "sr_RS@latin"; none for
// names Qt has no data for.
std::optional<QLocale> localeNamed(const std::string& name) {
    const QString whole = QString::fromLocal8Bit(name);
    QString base = whole.section(u'@', 0, 0).section(u'.', 0, 0);
    if (base.isEmpty()) return std::nullopt;
    // The one modifier that changes the data: Serbian and others in Latin script.
    if (whole.section(u'@', 1) == u"latin") {
        const QString territory = base.section(u'_', 1);
        base = base.section(u'_', 0, 0) + QStringLiteral("_Latn");
        if (!territory.isEmpty()) base += u'_' + territory;
    }
    QLocale locale(base);
    if (locale.language() == QLocale::C) return std::nullopt;
    return locale;
}

char32_t separatorFrom(const QString& item, char32_t current) { return separatorOf(item.toStdU32String(), current); }

void takeText(std::string& setting, const QString& item) {
    if (!item.isEmpty()) setting = item.toStdString();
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

}  // namespace

bool readQtNumbers(RegionalSettings& s, const std::string& name) {
    const auto locale = localeNamed(name);
    if (!locale) return false;
    s.decimalSeparator = separatorFrom(locale->decimalPoint(), s.decimalSeparator);
    s.thousandSeparator = separatorFrom(locale->groupSeparator(), s.thousandSeparator);
    return true;
}

bool readQtCurrency(RegionalSettings& s, const std::string& name) {
    const auto locale = localeNamed(name);
    if (!locale) return false;
    s.currencyString = locale->currencySymbol(QLocale::CurrencySymbol).toStdString();
    // 1.5 shows the decimals and, having no thousands, no group separator
    // that could be taken for a blank.
    int decimals = 0;
    int negativeDecimals = 0;
    const auto positive = currencyTemplate(*locale, 1.5, decimals);
    const auto negative = currencyTemplate(*locale, -1.5, negativeDecimals);
    if (positive) {
        s.currencyDecimals = decimals;
        s.currencyFormat = currencyPatternNumber(kPositiveCurrencyPatterns, *positive).value_or(s.currencyFormat);
    }
    if (negative)
        s.negCurrFormat = currencyPatternNumber(kNegativeCurrencyPatterns, *negative).value_or(s.negCurrFormat);
    return true;
}

bool readQtDatesAndTimes(RegionalSettings& s, const std::string& name) {
    const auto locale = localeNamed(name);
    if (!locale) return false;
    const FormatPieces shortDate = piecesOfQtFormat(locale->dateFormat(QLocale::ShortFormat));
    if (const auto separator = firstFieldSeparator(shortDate))
        s.dateSeparator = separatorOf(*separator, s.dateSeparator);
    if (const std::string pattern = datePattern(shortDate, s.dateSeparator); !pattern.empty())
        s.shortDateFormat = pattern;
    if (const std::string pattern = datePattern(piecesOfQtFormat(locale->dateFormat(QLocale::LongFormat)),
                                                s.dateSeparator);
        !pattern.empty())
        s.longDateFormat = pattern;

    const FormatPieces time = piecesOfQtFormat(locale->timeFormat(QLocale::ShortFormat));
    if (const auto clock = clockFacts(time)) {
        if (const auto separator = separatorAfterHour(time)) s.timeSeparator = separatorOf(*separator, s.timeSeparator);
        s.longTimeFormat = longTimePattern(*clock);
    }
    takeText(s.timeAMString, locale->amText());
    takeText(s.timePMString, locale->pmText());

    for (int month = 1; month <= 12; ++month) {
        const auto index = static_cast<std::size_t>(month - 1);
        takeText(s.shortMonthNames[index], locale->standaloneMonthName(month, QLocale::ShortFormat));
        takeText(s.longMonthNames[index], locale->standaloneMonthName(month, QLocale::LongFormat));
    }
    // The settings count days from Sunday, Qt from Monday (1) to Sunday (7).
    for (std::size_t day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : static_cast<int>(day);
        takeText(s.shortDayNames[day], locale->standaloneDayName(qtDay, QLocale::ShortFormat));
        takeText(s.longDayNames[day], locale->standaloneDayName(qtDay, QLocale::LongFormat));
    }
    return true;
}

}  // namespace page

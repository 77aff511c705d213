/*
 * Turns the text of one field into a typed value, or into an empty optional when some part of it
 * does not fit. Dates and times go through a Cursor: readDate and readTime consume what they
 * recognise from the front, and the parse functions then insist that nothing is left over.
 * Integers and numbers have their sign split off first and leave the conversion to
 * std::from_chars, while booleans are compared as whole words.
 */
#include "engine/drivers/text_table/text_table_values.h"

#include <array>
#include <charconv>

#include "common/ascii_case.h"
#include "engine/calendar.h"
#include "engine/stored_field.h"

namespace engine {

namespace {

// Two-digit years below this are read as 20yy, the others as 19yy.
constexpr int kTwoDigitYearPivot = 50;

// A read position in a value's text.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    // `c` must not be '\0': peek() gives that at the end too, and the position would then step
    // past the text.
    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    // Matches a prefix, not a whole word, so callers must try the longer of two words first.
    bool acceptWord(std::string_view word) {
        if (text_.size() - pos_ < word.size() || !vel::equalsIgnoreAsciiCase(text_.substr(pos_, word.size()), word))
            return false;
        pos_ += word.size();
        return true;
    }

    // Between `minDigits` and `maxDigits` decimal digits; `count` says how
    // many there were.
    bool digits(std::size_t minDigits, std::size_t maxDigits, int& value, std::size_t& count) {
        // Digits beyond `maxDigits` stay unread: "20245" with a maximum of 4 gives 2024 and leaves
        // "5", which the caller's next check refuses.
        value = 0;
        count = 0;
        while (count < maxDigits && peek() >= '0' && peek() <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++count;
        }
        return count >= minDigits;
    }
    bool digits(std::size_t minDigits, std::size_t maxDigits, int& value) {
        std::size_t count = 0;
        return digits(minDigits, maxDigits, value, count);
    }

    std::size_t skipBlanks() {
        const std::size_t start = pos_;
        while (peek() == ' ' || peek() == '\t') ++pos_;
        return pos_ - start;
    }

    std::size_t position() const { return pos_; }
    void rewind(std::size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The count of digits decides, not the value: "49" is 2049 and "50" is 1950, but "0049" stays year
// 49.
int fullYear(int year, std::size_t digitCount) {
    if (digitCount > 2) return year;
    return year < kTwoDigitYearPivot ? 2000 + year : 1900 + year;
}

std::optional<CivilDate> readDate(Cursor& in) {
    int first = 0, second = 0, third = 0;
    std::size_t firstDigits = 0, thirdDigits = 0;
    if (!in.digits(1, 4, first, firstDigits)) return std::nullopt;
    const char separator = in.peek();
    if (separator != '/' && separator != '.' && separator != '-') return std::nullopt;
    in.accept(separator);
    if (!in.digits(1, 2, second) || !in.accept(separator) || !in.digits(1, 4, third, thirdDigits))
        return std::nullopt;

    int year = 0, month = 0, day = 0;
    // More than two leading digits can only be a year, whatever the separator; the last part is
    // then a day and may not have more than two.
    if (firstDigits > 2) {
        if (thirdDigits > 2) return std::nullopt;
        year = first, month = second, day = third;
    } else if (separator == '.') {
        // "5.3.2024" is 5 March, while "5/3/2024" and "5-3-2024" are May 3.
        day = first, month = second, year = fullYear(third, thirdDigits);
    } else {
        month = first, day = second, year = fullYear(third, thirdDigits);
    }
    if (year < 1 || !isValidDate(year, month, day)) return std::nullopt;
    return CivilDate{year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

// Gives milliseconds since midnight: "1:30 PM" becomes hour 13 and 48600000.
std::optional<std::int32_t> readTime(Cursor& in) {
    int hour = 0, minute = 0, second = 0, fraction = 0;
    std::size_t fractionDigits = 0;
    if (!in.digits(1, 2, hour) || !in.accept(':') || !in.digits(1, 2, minute)) return std::nullopt;
    if (in.accept(':')) {
        if (!in.digits(1, 2, second)) return std::nullopt;
        if (in.accept('.') && !in.digits(1, 3, fraction, fractionDigits)) return std::nullopt;
    }
    // Scales the fraction to milliseconds by its digit count: ".5" is 500, ".05" is 50.
    for (std::size_t i = fractionDigits; i < 3; ++i) fraction *= 10;

    const std::size_t beforeMarker = in.position();
    in.skipBlanks();
    // "AM" goes before "A"; the other way round, "A" would match and leave an "M" that fails the
    // caller's end check.
    const bool am = in.acceptWord("AM") || in.acceptWord("A");
    const bool pm = !am && (in.acceptWord("PM") || in.acceptWord("P"));
    if (am || pm) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 first, so 12 AM is hour 0 and 12 PM is hour 12.
        hour = hour % 12 + (pm ? 12 : 0);
    } else {
        // Without a marker the blanks are given back, so trailing blanks still count as unread
        // text.
        in.rewind(beforeMarker);
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return ((hour * 60 + minute) * 60 + second) * 1000 + fraction;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits off a leading sign; true for a minus.
bool takeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

}  // namespace

std::optional<std::int64_t> parseTextInteger(std::string_view text) {
    // from_chars takes no leading plus, so the sign comes off here. A second sign, as in "+-5",
    // leaves no digits at the front and is refused.
    const bool negative = takeSign(text);
    std::size_t digitCount = 0;
    while (digitCount < text.size() && isDigit(text[digitCount])) ++digitCount;
    if (digitCount == 0) return std::nullopt;
    // "12.00": an integer written with the field's decimals.
    std::string_view fraction = text.substr(digitCount);
    if (!fraction.empty()) {
        // The search starts after the dot, so "12." passes as well, and "12.50" is refused rather
        // than rounded.
        if (fraction.front() != '.' || fraction.find_first_not_of('0', 1) != std::string_view::npos)
            return std::nullopt;
    }
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + digitCount, magnitude);
    // A value too large for 64 bits ends here as an error.
    if (ec != std::errc() || end != text.data() + digitCount) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

std::optional<double> parseTextNumber(std::string_view text) {
    const bool negative = takeSign(text);
    // from_chars would also take "inf" and "nan", which no table writes.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.')) return std::nullopt;
    double magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Refuses trailing text such as "1.5x", and a lone ".".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

std::optional<bool> parseTextBoolean(std::string_view text) {
    // Most tables write the one letter, which is a stored logical's.
    if (text.size() == 1) {
        switch (storedLogical(static_cast<std::uint8_t>(text[0]))) {
        case StoredLogical::True: return true;
        case StoredLogical::False: return false;
        case StoredLogical::Null: break;
        }
        return std::nullopt;
    }
    constexpr std::array<std::string_view, 4> kTrue{"T", "TRUE", "Y", "YES"};
    constexpr std::array<std::string_view, 4> kFalse{"F", "FALSE", "N", "NO"};
    for (std::string_view word : kTrue)
        if (vel::equalsIgnoreAsciiCase(text, word)) return true;
    for (std::string_view word : kFalse)
        if (vel::equalsIgnoreAsciiCase(text, word)) return false;
    return std::nullopt;
}

std::optional<CivilDate> parseTextDate(std::string_view text) {
    Cursor in(text);
    const auto date = readDate(in);
    // readDate stops after the year's fourth digit or the day, so a date followed by a time is
    // caught only here.
    if (!date || !in.atEnd()) return std::nullopt;
    return date;
}

std::optional<std::int32_t> parseTextTime(std::string_view text) {
    Cursor in(text);
    const auto ms = readTime(in);
    if (!ms || !in.atEnd()) return std::nullopt;
    return ms;
}

std::optional<TextTimestamp> parseTextTimestamp(std::string_view text) {
    Cursor in(text);
    const auto date = readDate(in);
    if (!date) return std::nullopt;
    if (in.atEnd()) return TextTimestamp{*date, 0};
    // Without a required blank, "1/2/202410:30" would pass as 2024 and 10:30.
    if (in.skipBlanks() == 0) return std::nullopt;
    const auto ms = readTime(in);
    if (!ms || !in.atEnd()) return std::nullopt;
    return TextTimestamp{*date, *ms};
}

}  // namespace engine

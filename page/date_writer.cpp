#include "page/date_writer.h"

#include <algorithm>
#include <cstring>

#include "page/decimal_digit_writer.h"
#include "page/number_text.h"
#include "page/page_encoding.h"

namespace page {

namespace {

constexpr int kStoredYearDigits = 4;
// Where the pieces stand in the stored digits, YYYYMMDD.
constexpr int kYearAt = 0, kShortYearAt = 2, kMonthAt = 4, kDayAt = 6;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Day and month (1..31) with at least `digits` digits, as appendZeroPadded
// writes them, without its general loop: every date cell writes two.
void appendDayOrMonth(std::string& out, int value, int digits) {
    if (value >= 100) return appendZeroPadded(out, value, digits);
    if (value >= 10 || digits == 2) out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<DateWriter> DateWriter::compile(std::string_view pattern, const RegionalSettings& settings,
                                              TextBytes bytes) {
    DateWriter writer;
    // Plain characters and separators gather in UTF-8 and become page bytes
    // when a number piece ends them: every piece boundary falls on an ASCII
    // character, so converting piece by piece gives the bytes of converting
    // the whole text.
    std::string literal;
    const auto endLiteral = [&] {
        if (literal.empty()) return;
        if (bytes == TextBytes::Utf8) {
            writer.addText(literal);
        } else {
            std::string text;
            appendPageText(text, literal, true);
            writer.addText(text);
        }
        literal.clear();
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (!isAsciiLetter(c)) {
            // Quotes open text written as it stands: rare enough to leave
            // to the general writer.
            if (c == '\'' || c == '"') return std::nullopt;
            if (c == '/')
                appendSeparator(literal, settings.dateSeparator);
            else if (c == ':')
                appendSeparator(literal, settings.timeSeparator);
            else
                literal += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        // Longer runs of m and d are names and patterns in place.
        const bool dayOrMonth = c == 'm' || c == 'M' || c == 'd' || c == 'D';
        if (dayOrMonth && run > 2) return std::nullopt;
        endLiteral();
        switch (c) {
        case 'y': case 'Y':
            if (run <= 2)
                writer.addPiece(kShortYearAt, 2, false);
            else
                writer.addPiece(kYearAt, kStoredYearDigits, false);
            break;
        case 'm': case 'M': writer.addPiece(kMonthAt, 2, run == 1); break;
        case 'd': case 'D': writer.addPiece(kDayAt, 2, run == 1); break;
        default: return std::nullopt;
        }
        i += run;
    }
    endLiteral();
    // The last move writes a whole text word, and a piece a whole year's.
    writer.mostStoredBytes_ += kTextBytes;
    return writer;
}

void DateWriter::addPiece(int from, int count, bool dropsZero) {
    Move move;
    move.from = static_cast<std::uint8_t>(from);
    move.count = static_cast<std::uint8_t>(count);
    move.dropsZero = dropsZero;
    moves_.push_back(move);
    mostStoredBytes_ += static_cast<std::size_t>(count);
}

void DateWriter::addText(std::string_view text) {
    mostStoredBytes_ += text.size();
    while (!text.empty()) {
        if (moves_.empty() || moves_.back().textSize == kTextBytes) moves_.emplace_back();
        Move& move = moves_.back();
        const std::size_t size = std::min(kTextBytes - move.textSize, text.size());
        std::memcpy(move.text + move.textSize, text.data(), size);
        move.textSize = static_cast<std::uint8_t>(move.textSize + size);
        text.remove_prefix(size);
    }
}

void DateWriter::append(std::string& page, const engine::CivilDate& date) const {
    for (const Move& move : moves_) {
        if (move.count > 0) {
            const int digits = move.dropsZero ? 1 : 2;
            switch (move.from) {
            case kYearAt: appendZeroPadded(page, date.year, kStoredYearDigits); break;
            case kShortYearAt: appendZeroPadded(page, (date.year % 100 + 100) % 100, 2); break;
            case kMonthAt: appendDayOrMonth(page, date.month, digits); break;
            default: appendDayOrMonth(page, date.day, digits); break;
            }
        }
        page.append(move.text, move.textSize);
    }
}

// Years 1 to 9999 written with at least four digits are the stored digits
// as they stand, and the short year is their last two; a day or month
// leaves out its leading zero unless two digits are asked for. Each move
// copies a whole year's bytes and a whole text word, of which the next
// move writes over what is not the date's.
inline char* DateWriter::writeMoves(char* p, const char (&digits)[kPaddedDigits]) const {
    static_assert(kPaddedDigits >= kDayAt + kStoredYearDigits);
    for (const Move& move : moves_) {
        const bool dropped = move.dropsZero && digits[move.from] == '0';
        std::memcpy(p, digits + move.from + dropped, kStoredYearDigits);
        p += move.count - dropped;
        std::memcpy(p, move.text, kTextBytes);
        p += move.textSize;
    }
    return p;
}

char* DateWriter::writeStored(char* p, const char* digits) const {
    char padded[kPaddedDigits] = {};
    std::memcpy(padded, digits, kDayAt + 2);
    return writeMoves(p, padded);
}

// The date's digits, YYYYMMDD, give its pieces as writeStored takes them.
char* DateWriter::write(char* p, engine::CivilDate date) const {
    constexpr unsigned kPair = 100;
    const auto year = static_cast<unsigned>(date.year);
    char digits[kPaddedDigits] = {};
    putTwoDigits(digits + kYearAt, year / kPair % kPair);
    putTwoDigits(digits + kShortYearAt, year % kPair);
    // A day and a month of the calendar have two digits at most.
    putTwoDigits(digits + kMonthAt, std::min<unsigned>(date.month, kPair - 1));
    putTwoDigits(digits + kDayAt, std::min<unsigned>(date.day, kPair - 1));
    return writeMoves(p, digits);
}

}  // namespace page

#include "page/date_writer.h"

#include <algorithm>
#include <cstring>

#include "page/number_text.h"
#include "page/page_encoding.h"

namespace page {

namespace {

constexpr int kStoredYearDigits = 4;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Day and month (1..31) with at least `digits` digits, as appendZeroPadded
// writes them, without its general loop: every date cell writes two.
void appendDayOrMonth(std::string& out, int value, int digits) {
    if (value >= 100) return appendZeroPadded(out, value, digits);
    if (value >= 10 || digits == 2) out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<DateWriter> DateWriter::compile(std::string_view pattern, const RegionalSettings& settings) {
    DateWriter writer;
    // Plain characters and separators gather in UTF-8 and become page bytes
    // when a number piece ends them: every piece boundary falls on an ASCII
    // character, so converting piece by piece gives the bytes of converting
    // the whole text.
    std::string literal;
    const auto endLiteral = [&] {
        if (literal.empty()) return;
        Step step{Piece::Text, 0, {}};
        appendPageText(step.text, literal, true);
        writer.mostStoredBytes_ += step.text.size();
        writer.steps_.push_back(std::move(step));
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
        Piece piece;
        switch (c) {
        case 'y': case 'Y': piece = run <= 2 ? Piece::ShortYear : Piece::Year; break;
        case 'm': case 'M': piece = Piece::Month; break;
        case 'd': case 'D': piece = Piece::Day; break;
        default: return std::nullopt;
        }
        // Longer runs of m and d are names and patterns in place.
        if ((piece == Piece::Month || piece == Piece::Day) && run > 2) return std::nullopt;
        Step step{piece, static_cast<int>(run), {}};
        endLiteral();
        writer.mostStoredBytes_ += piece == Piece::Year ? kStoredYearDigits : 2;
        writer.steps_.push_back(std::move(step));
        i += run;
    }
    endLiteral();
    return writer;
}

void DateWriter::append(std::string& page, const engine::CivilDate& date) const {
    for (const Step& step : steps_) {
        switch (step.piece) {
        case Piece::Text: page += step.text; break;
        case Piece::Day: appendDayOrMonth(page, date.day, step.digits); break;
        case Piece::Month: appendDayOrMonth(page, date.month, step.digits); break;
        case Piece::ShortYear: appendZeroPadded(page, (date.year % 100 + 100) % 100, 2); break;
        case Piece::Year: appendZeroPadded(page, date.year, 4); break;
        }
    }
}

namespace {

// A day or month of two stored digits: without its leading zero unless
// two digits are asked for.
char* writeStoredDayOrMonth(char* p, const char* twoDigits, int digits) {
    if (digits == 2 || twoDigits[0] != '0') *p++ = twoDigits[0];
    *p++ = twoDigits[1];
    return p;
}

}  // namespace

// Years 1 to 9999 written with at least four digits are the stored digits
// as they stand, and the short year is their last two.
char* DateWriter::writeStored(char* p, const char* digits) const {
    for (const Step& step : steps_) {
        switch (step.piece) {
        case Piece::Text:
            std::memcpy(p, step.text.data(), step.text.size());
            p += step.text.size();
            break;
        case Piece::Day: p = writeStoredDayOrMonth(p, digits + 6, step.digits); break;
        case Piece::Month: p = writeStoredDayOrMonth(p, digits + 4, step.digits); break;
        case Piece::ShortYear: p = std::copy_n(digits + 2, 2, p); break;
        case Piece::Year: p = std::copy_n(digits, kStoredYearDigits, p); break;
        }
    }
    return p;
}

// The date's stored digits, YYYYMMDD, give its pieces as writeStored takes
// them.
char* DateWriter::write(char* p, const engine::CivilDate& date) const {
    char digits[8];
    const auto put = [&](int at, int value, int count) {
        for (int i = at + count - 1; i >= at; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    };
    put(0, date.year, kStoredYearDigits);
    put(4, date.month, 2);
    put(6, date.day, 2);
    return writeStored(p, digits);
}

}  // namespace page

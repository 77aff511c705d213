#include "page/date_time_text.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "engine/calendar.h"
#include "page/number_text.h"

namespace page {

namespace {

// The pattern a text is written by is level 1; pieces that write another
// pattern in place do so one level down and write nothing below level 2.
constexpr int kFirstLevel = 1;
constexpr int kDeepestLevel = 2;

// Every piece reads a run longer than this as it reads a run of this length.
constexpr std::size_t kLongestPiece = 6;

constexpr std::string_view kSecondsOfTimePattern = ":ss";

// A pattern as it is read: its text with at most one stretch left out, so
// that the short time pattern (the long one without ":ss") needs no copy.
class PatternText {
public:
    explicit PatternText(std::string_view whole) : head_(whole) {}
    PatternText(std::string_view head, std::string_view tail) : head_(head), tail_(tail) {}

    std::size_t size() const { return head_.size() + tail_.size(); }
    char operator[](std::size_t i) const { return i < head_.size() ? head_[i] : tail_[i - head_.size()]; }

    // Whether the text at `at` reads `word` (upper-case letters), in any case.
    bool startsWithAnyCase(std::size_t at, std::string_view word) const {
        if (at + word.size() > size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            char c = (*this)[at + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != word[k]) return false;
        }
        return true;
    }

private:
    std::string_view head_;
    std::string_view tail_;
};

PatternText shortTimePattern(std::string_view longTime) {
    const std::size_t at = longTime.find(kSecondsOfTimePattern);
    if (at == std::string_view::npos) return PatternText(longTime);
    return PatternText(longTime.substr(0, at), longTime.substr(at + kSecondsOfTimePattern.size()));
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isQuote(char c) { return c == '\'' || c == '"'; }

bool startsMarkerPiece(const PatternText& p, std::size_t at) {
    return p.startsWithAnyCase(at, "AM/PM") || p.startsWithAnyCase(at, "A/P") || p.startsWithAnyCase(at, "AMPM");
}

// An hour piece counts the 12-hour clock when the first "a" after it that
// is not in quotes begins a marker piece; any further "h", even a quoted
// one, ends the search.
bool markerFollows(const PatternText& p, std::size_t from) {
    char quote = 0;
    for (std::size_t j = from; j < p.size(); ++j) {
        const char c = p[j];
        if (c == 'h' || c == 'H') return false;
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == 'a' || c == 'A') {
            return startsMarkerPiece(p, j);
        }
    }
    return false;
}

class DateTimeWriter {
public:
    DateTimeWriter(std::string& out, const DateTimeParts& when, const RegionalSettings& settings)
        : out_(out), when_(when), settings_(settings) {}

    void write(const PatternText& pattern, int level) {
        char lastLetter = 0;
        bool twelveHour = false;
        std::size_t i = 0;
        while (i < pattern.size()) {
            const char c = pattern[i];
            if (isAsciiLetter(c)) {
                i = writeLetterPiece(pattern, i, level, lastLetter, twelveHour);
            } else if (isQuote(c)) {
                i = writeQuoted(pattern, i);
            } else {
                if (c == '/')
                    appendSeparator(out_, settings_.dateSeparator);
                else if (c == ':')
                    appendSeparator(out_, settings_.timeSeparator);
                else
                    out_ += c;
                ++i;
            }
        }
    }

private:
    // Writes the piece that starts with a letter at `at`; returns where the
    // next piece starts.
    std::size_t writeLetterPiece(const PatternText& p, std::size_t at, int level, char& lastLetter,
                                 bool& twelveHour) {
        const char c = p[at];
        std::size_t run = 1;
        while (at + run < p.size() && p[at + run] == c) ++run;
        const int count = static_cast<int>(std::min<std::size_t>(run, kLongestPiece));

        char piece = vel::asciiUpper(c);
        if (piece == 'M' && lastLetter == 'H' && count <= 2) piece = 'N';
        lastLetter = piece;

        switch (piece) {
        case 'Y': writeYear(count); break;
        case 'M': writeMonth(count); break;
        case 'D': writeDay(count, level); break;
        case 'H':
            if (!twelveHour) twelveHour = markerFollows(p, at + run);
            writeHour(count, twelveHour);
            break;
        case 'N': appendZeroPadded(out_, when_.minute, std::min(count, 2)); break;
        case 'S': appendZeroPadded(out_, when_.second, std::min(count, 2)); break;
        case 'Z': appendZeroPadded(out_, when_.millisecond, std::min(count, 3)); break;
        case 'T':
            if (level < kDeepestLevel)
                write(count == 1 ? shortTimePattern(settings_.longTimeFormat) : PatternText(settings_.longTimeFormat),
                      level + 1);
            break;
        case 'C':
            if (level < kDeepestLevel) writeDateAndTime(level + 1);
            break;
        case 'A': return writeMarkerOrDayName(p, at, twelveHour);
        default:
            // Not a piece: the letter stands for itself, one at a time.
            out_ += c;
            return at + 1;
        }
        return at + run;
    }

    void writeYear(int count) {
        const std::int64_t year = when_.date.year;
        if (count <= 2)
            appendZeroPadded(out_, (year % 100 + 100) % 100, 2);
        else
            appendZeroPadded(out_, year, 4);
    }

    void writeMonth(int count) {
        const int month = when_.date.month;
        if (count <= 2) {
            appendZeroPadded(out_, month, count);
        } else if (month >= 1 && month <= 12) {
            const auto index = static_cast<std::size_t>(month - 1);
            out_ += count == 3 ? settings_.shortMonthNames[index] : settings_.longMonthNames[index];
        }
    }

    void writeDay(int count, int level) {
        switch (count) {
        case 1: case 2: appendZeroPadded(out_, when_.date.day, count); break;
        case 3: out_ += shortDayName(); break;
        case 4: out_ += longDayName(); break;
        case 5:
            if (level < kDeepestLevel) write(PatternText(settings_.shortDateFormat), level + 1);
            break;
        default:
            if (level < kDeepestLevel) write(PatternText(settings_.longDateFormat), level + 1);
            break;
        }
    }

    void writeHour(int count, bool twelveHour) {
        int hour = when_.hour;
        if (twelveHour) {
            if (hour == 0)
                hour = 12;
            else if (hour > 12)
                hour -= 12;
        }
        appendZeroPadded(out_, hour, std::min(count, 2));
    }

    void writeDateAndTime(int level) {
        write(PatternText(settings_.shortDateFormat), level);
        if (when_.hour == 0 && when_.minute == 0 && when_.second == 0) return;
        out_ += ' ';
        write(PatternText(settings_.longTimeFormat), level);
    }

    std::size_t writeMarkerOrDayName(const PatternText& p, std::size_t at, bool& twelveHour) {
        const bool afternoon = when_.hour >= 12;
        if (p.startsWithAnyCase(at, "AM/PM")) {
            const std::size_t from = afternoon ? at + 3 : at;
            out_ += p[from];
            out_ += p[from + 1];
            twelveHour = true;
            return at + 5;
        }
        if (p.startsWithAnyCase(at, "A/P")) {
            out_ += p[afternoon ? at + 2 : at];
            twelveHour = true;
            return at + 3;
        }
        if (p.startsWithAnyCase(at, "AMPM")) {
            out_ += afternoon ? settings_.timePMString : settings_.timeAMString;
            twelveHour = true;
            return at + 4;
        }
        if (p.startsWithAnyCase(at, "AAAA")) {
            out_ += longDayName();
            return at + 4;
        }
        if (p.startsWithAnyCase(at, "AAA")) {
            out_ += shortDayName();
            return at + 3;
        }
        out_ += p[at];
        return at + 1;
    }

    // Text up to the matching quote, or to the end of an unclosed one.
    std::size_t writeQuoted(const PatternText& p, std::size_t at) {
        const char quote = p[at];
        std::size_t j = at + 1;
        for (; j < p.size() && p[j] != quote; ++j) out_ += p[j];
        return j < p.size() ? j + 1 : j;
    }

    const std::string& shortDayName() const { return settings_.shortDayNames[dayIndex()]; }
    const std::string& longDayName() const { return settings_.longDayNames[dayIndex()]; }
    std::size_t dayIndex() const { return static_cast<std::size_t>(engine::dayOfWeek(when_.date)); }

    std::string& out_;
    const DateTimeParts& when_;
    const RegionalSettings& settings_;
};

}  // namespace

DateTimeParts timeOfDayParts(std::int32_t msOfDay) {
    std::int32_t ms = msOfDay;
    if (ms < 0 || ms >= engine::kMsPerDay) ms = (ms % engine::kMsPerDay + engine::kMsPerDay) % engine::kMsPerDay;
    DateTimeParts parts;
    parts.hour = ms / 3600000;
    parts.minute = ms / 60000 % 60;
    parts.second = ms / 1000 % 60;
    parts.millisecond = ms % 1000;
    return parts;
}

void appendDateTime(std::string& out, std::string_view pattern, const DateTimeParts& when,
                    const RegionalSettings& settings) {
    DateTimeWriter(out, when, settings).write(PatternText(pattern), kFirstLevel);
}

}  // namespace page

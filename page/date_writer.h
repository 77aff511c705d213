// A date pattern compiled once for a whole page: the pattern is read into
// its pieces when the page starts, so that each date cell is a few digit
// writes and copies of text already in page bytes. Only patterns of the
// numeric pieces (d dd m mm yy yyyy, the separators and plain characters)
// are compiled; anything else is left to appendDateTime.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"
#include "page/regional_settings.h"

namespace page {

class DateWriter {
public:
    // The writer of `pattern`, or nothing when it holds a piece only the
    // general writer knows (names, quotes, times, patterns in place).
    static std::optional<DateWriter> compile(std::string_view pattern, const RegionalSettings& settings);

    // Appends the date as appendDateTime writes it, in page bytes (escaped
    // windows-1251).
    void append(std::string& page, const engine::CivilDate& date) const;

    // Writes at `p` the same text for a date stored as eight ASCII digits,
    // YYYYMMDD, of a possible date from year 1 on, taking the pieces from
    // the digits themselves; gives the end written. `p` has room for
    // mostStoredBytes().
    char* writeStored(char* p, const char* digits) const;
    std::size_t mostStoredBytes() const { return mostStoredBytes_; }
    // The same for a date of year 1 to 9999 (of any other year through
    // append()), in at most mostStoredBytes().
    char* write(char* p, const engine::CivilDate& date) const;

private:
    enum class Piece { Text, Day, Month, ShortYear, Year };
    struct Step {
        Piece piece;
        int digits = 0;    // Day, Month: the least digits
        std::string text;  // Text: page bytes
    };
    std::vector<Step> steps_;
    std::size_t mostStoredBytes_ = 0;
};

}  // namespace page

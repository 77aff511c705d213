// A date pattern compiled once for a whole page: the pattern is read into
// its pieces when the page starts, so that each date cell is a few digit
// writes and copies of text already in page bytes. Only patterns of the
// numeric pieces (d dd m mm yy yyyy, the separators and plain characters)
// are compiled; anything else is left to appendDateTime.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"
#include "page/regional_settings.h"

namespace page {

class DateWriter {
public:
    // What the text between the pieces is written as: page bytes (escaped
    // windows-1251), or UTF-8 as it stands.
    enum class TextBytes { Page, Utf8 };
    // The writer of `pattern`, or nothing when it holds a piece only the
    // general writer knows (names, quotes, times, patterns in place).
    static std::optional<DateWriter> compile(std::string_view pattern, const RegionalSettings& settings,
                                             TextBytes bytes = TextBytes::Page);

    // Appends the date as appendDateTime writes it, in the writer's bytes.
    void append(std::string& page, const engine::CivilDate& date) const;

    // Writes at `p` the same text for a date stored as eight ASCII digits,
    // YYYYMMDD, of a possible date from year 1 on, taking the pieces from
    // the digits themselves; gives the end written. `p` has room for
    // mostStoredBytes(), a few bytes more than the text takes: the pieces
    // are moved in whole words.
    char* writeStored(char* p, const char* digits) const;
    std::size_t mostStoredBytes() const { return mostStoredBytes_; }
    // The same for a date of year 1 to 9999 (of any other year through
    // append()), in at most mostStoredBytes().
    char* write(char* p, engine::CivilDate date) const;

private:
    // The pattern as byte moves, one per number piece with the text after
    // it up to the next piece: `count` of the date's stored digits from
    // `from` (its YYYYMMDD: 0 the year, 2 the short year, 4 the month, 6
    // the day), the first left out when it is a '0' and `dropsZero`, then
    // `text`. A move without digits (count 0) holds text alone: the text
    // before the first piece, and text beyond kTextBytes.
    static constexpr std::size_t kTextBytes = 8;
    struct Move {
        std::uint8_t from = 0;
        std::uint8_t count = 0;
        bool dropsZero = false;
        std::uint8_t textSize = 0;
        char text[kTextBytes] = {};
    };
    // The digits YYYYMMDD, then room for a year's copy from the day on.
    static constexpr std::size_t kPaddedDigits = 12;
    char* writeMoves(char* p, const char (&digits)[kPaddedDigits]) const;
    void addPiece(int from, int count, bool dropsZero);
    void addText(std::string_view text);

    std::vector<Move> moves_;
    std::size_t mostStoredBytes_ = 0;
};

}  // namespace page

// Sorting decided when the page is written: each cell's rank among the
// distinct keys of its column, so that the script sorts a column of any
// length by counting ranks, in time linear in its rows, whatever the keys
// are (numbers, dates, text in the order of its language).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page/interactive/grid_column.h"

namespace page::interactive {

// The rank of every key of a column, given in pieces of consecutive rows:
// 0 for the smallest, equal keys ranked alike, one more for each next
// larger key. Sorted on up to `threads` threads.
std::vector<std::uint32_t> denseRanks(const std::vector<SortKeys>& pieces, unsigned threads = 1);

// Ranks as the page carries them: each in `digits` characters of a
// 64-character alphabet, most significant first, with digits the fewest
// that hold the largest rank (at least 1).
struct RankDigits {
    std::string text;
    int digits = 1;
};
RankDigits rankDigits(const std::vector<std::uint32_t>& ranks);

// The alphabet: '0'-'9', 'A'-'Z', 'a'-'z', '-', '_' for 0 to 63.
inline constexpr char kRankAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

}  // namespace page::interactive

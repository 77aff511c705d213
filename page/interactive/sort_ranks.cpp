#include "page/interactive/sort_ranks.h"

#include <algorithm>

namespace page::interactive {

namespace {

// The first eight bytes of a key as a number that orders as they do, the
// missing ones as zero.
std::uint64_t prefixOf(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return prefix;
}

struct Entry {
    std::uint64_t prefix;
    std::uint32_t row;
};

}  // namespace

// Most keys differ in their first eight bytes, so the rows are sorted by
// those as numbers; only runs that share them compare whole keys.
std::vector<std::uint32_t> denseRanks(const SortKeys& keys) {
    const std::size_t n = keys.size();
    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i) entries[i] = {prefixOf(keys.key(i)), static_cast<std::uint32_t>(i)};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.row < b.row;
    });
    const auto keyOf = [&keys](const Entry& e) { return keys.key(e.row); };
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && entries[end].prefix == entries[begin].prefix) ++end;
        if (end - begin > 1)
            std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(begin),
                             entries.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](const Entry& a, const Entry& b) { return keyOf(a) < keyOf(b); });
        begin = end;
    }
    std::vector<std::uint32_t> ranks(n);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (entries[i].prefix != entries[i - 1].prefix || keyOf(entries[i]) != keyOf(entries[i - 1])))
            ++rank;
        ranks[entries[i].row] = rank;
    }
    return ranks;
}

RankDigits rankDigits(const std::vector<std::uint32_t>& ranks) {
    RankDigits out;
    const std::uint32_t most = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
    while (out.digits < 6 && (std::uint64_t{most} >> (6 * out.digits)) != 0) ++out.digits;
    out.text.resize(ranks.size() * static_cast<std::size_t>(out.digits));
    char* p = out.text.data();
    for (const std::uint32_t rank : ranks)
        for (int d = out.digits - 1; d >= 0; --d) *p++ = kRankAlphabet[(rank >> (6 * d)) & 63];
    return out;
}

}  // namespace page::interactive

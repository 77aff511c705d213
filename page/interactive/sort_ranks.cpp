#include "page/interactive/sort_ranks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "page/interactive/side_by_side.h"

namespace page::interactive {

namespace {

// A key's bytes from `at` on, eight of them as a number that orders as
// they do (the missing ones as zero).
std::uint64_t wordAt(std::string_view key, std::size_t at) {
    if (at + 8 <= key.size()) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + at, 8);
        return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
    }
    std::uint64_t word = 0;
    for (std::size_t i = at; i < at + 8; ++i) word = word << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return word;
}

// A row while its key is sorted eight bytes at a time: those bytes, and how
// many of its bytes are left from them on (9: more than these eight). The
// key goes with it, so the deeper rounds need not look it up by row.
struct Entry {
    std::uint64_t word;
    const char* key;
    std::uint32_t size;
    std::uint32_t rest;
    std::uint32_t row;
};
constexpr std::uint32_t kGoesOn = 9;

// Rows of equal keys rank alike, so their order among themselves does
// not matter.
bool operator<(const Entry& a, const Entry& b) {
    if (a.word != b.word) return a.word < b.word;
    return a.rest < b.rest;
}

// Runs this long are sorted by their digits, shorter ones by comparing: a
// round of the digits' counts costs as much as comparing some hundreds of
// entries.
constexpr std::size_t kLeastRadixRun = 256;

// A stable counting sort of `entries` by the digit `digitOf` gives, of at
// most `digits` values, through `scratch`; nothing when all share it.
template <typename DigitOf>
void countingSort(Entry* entries, std::size_t n, Entry* scratch, std::vector<std::uint32_t>& counts,
                  std::size_t digits, DigitOf digitOf) {
    counts.assign(digits + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++counts[digitOf(entries[i]) + 1];
    for (std::size_t d = 0; d < digits; ++d)
        if (counts[d + 1] == n) return;
    for (std::size_t d = 1; d <= digits; ++d) counts[d] += counts[d - 1];
    for (std::size_t i = 0; i < n; ++i) scratch[counts[digitOf(entries[i])]++] = entries[i];
    std::copy(scratch, scratch + n, entries);
}

// Sorts a run by word and rest, least significant digit first: the rest,
// then the word's bytes from its last, all counted in one round, leaving
// out the digits in which every entry agrees.
void radixSort(Entry* entries, std::size_t n, std::vector<Entry>& scratch) {
    if (scratch.size() < n) scratch.resize(n);
    constexpr int kDigits = 9;
    const auto digitOf = [](const Entry& e, int d) -> std::size_t {
        return d == 0 ? e.rest : static_cast<std::size_t>(e.word >> (8 * (d - 1)) & 0xFF);
    };
    std::array<std::array<std::uint32_t, 256>, kDigits> counts{};
    for (std::size_t i = 0; i < n; ++i)
        for (int d = 0; d < kDigits; ++d) ++counts[d][digitOf(entries[i], d)];
    Entry* from = entries;
    Entry* to = scratch.data();
    for (int d = 0; d < kDigits; ++d) {
        std::array<std::uint32_t, 256>& starts = counts[d];
        if (std::find(starts.begin(), starts.end(), n) != starts.end()) continue;
        std::uint32_t at = 0;
        for (std::uint32_t& start : starts) at += std::exchange(start, at);
        for (std::size_t i = 0; i < n; ++i) to[starts[digitOf(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries) std::copy(from, from + n, entries);
}

class KeySort {
public:
    // `differs` marks, by position, each entry whose key differs from the
    // one before it once sorted; it holds a place for every entry.
    explicit KeySort(std::vector<std::uint8_t>& differs) : differs_(differs) {}

    // Sorts entries [begin, end), whose keys agree in their first `at`
    // bytes, by the rest of their keys, and marks where they differ: a run that agrees in the next eight bytes as well and
    // goes on is sorted by the eight after them, and so on. Keys that end
    // within the same word and agree in it are equal.
    void sortFrom(std::vector<Entry>& entries, std::size_t begin, std::size_t end, std::size_t at) {
        for (std::size_t i = begin; i < end; ++i) {
            Entry& e = entries[i];
            e.word = wordAt({e.key, e.size}, at);
            e.rest = static_cast<std::uint32_t>(std::min<std::size_t>(e.size - at, kGoesOn));
        }
        if (end - begin >= kLeastRadixRun)
            radixSort(entries.data() + begin, end - begin, scratch_);
        else
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(begin),
                      entries.begin() + static_cast<std::ptrdiff_t>(end));
        for (std::size_t run = begin; run < end;) {
            std::size_t runEnd = run + 1;
            while (runEnd < end && entries[runEnd].word == entries[run].word &&
                   entries[runEnd].rest == entries[run].rest)
                ++runEnd;
            if (run != begin) differs_[run] = 1;
            if (runEnd - run > 1 && entries[run].rest == kGoesOn) sortFrom(entries, run, runEnd, at + 8);
            run = runEnd;
        }
    }

private:
    std::vector<std::uint8_t>& differs_;
    std::vector<Entry> scratch_;
};

// Sorts every entry on `threads` threads: the entries are first parted by
// sixteen bits of their first word, from the highest bit in which any two
// differ, and the parts are sorted side by side.
void sortInParts(std::vector<Entry>& entries, std::vector<std::uint8_t>& differs, unsigned threads) {
    const std::size_t n = entries.size();
    std::uint64_t differ = 0;
    for (Entry& e : entries) {
        e.word = wordAt({e.key, e.size}, 0);
        differ |= e.word ^ entries[0].word;
    }
    const int shift = differ == 0 ? 0 : std::max(0, 63 - std::countl_zero(differ) - 15);
    const auto bucketOf = [shift](const Entry& e) { return static_cast<std::size_t>(e.word >> shift & 0xFFFF); };
    std::vector<Entry> scratch(n);
    std::vector<std::uint32_t> starts;
    countingSort(entries.data(), n, scratch.data(), starts, 0x10000, bucketOf);
    // Where each bucket starts, counted again (the sort moved its counts on).
    starts.assign(0x10001, 0);
    for (const Entry& e : entries) ++starts[bucketOf(e) + 1];
    for (std::size_t b = 1; b <= 0x10000; ++b) starts[b] += starts[b - 1];
    for (std::size_t b = 0; b < 0x10000; ++b)
        if (starts[b] > 0 && starts[b] < starts[b + 1]) differs[starts[b]] = 1;
    // Tasks of neighbouring buckets, about as many entries to each.
    std::vector<std::size_t> bounds = {0};
    const std::size_t perTask = n / (8 * std::size_t{threads}) + 1;
    for (std::size_t b = 1; b <= 0x10000; ++b)
        if (starts[b] - starts[bounds.back()] >= perTask || b == 0x10000) bounds.push_back(b);
    runSideBySide(bounds.size() - 1, threads, [&](std::size_t task) {
        KeySort sort(differs);
        for (std::size_t b = bounds[task]; b < bounds[task + 1]; ++b)
            if (starts[b + 1] - starts[b] > 1) sort.sortFrom(entries, starts[b], starts[b + 1], 0);
    });
}

// Columns shorter than this are sorted on one thread.
constexpr std::size_t kLeastEntriesInParts = 65536;

// Keys that are all words (or null) are ranked as numbers: the present
// ones sorted with their rows by the bytes of their words, least
// significant first, leaving out the bytes in which all agree.
std::vector<std::uint32_t> wordRanks(const std::vector<SortKeys>& pieces, std::size_t n) {
    struct Row {
        std::uint64_t word;
        std::uint32_t row;
    };
    std::vector<Row> rows;
    rows.reserve(n);
    std::uint32_t row = 0;
    bool nulls = false;
    for (const SortKeys& piece : pieces)
        for (std::size_t i = 0; i < piece.size(); ++i, ++row) {
            if (piece.isNull(i))
                nulls = true;
            else
                rows.push_back({piece.word(i), row});
        }
    constexpr int kDigits = 8;
    std::vector<std::array<std::uint32_t, 257>> counts(kDigits);
    for (auto& digit : counts) digit.fill(0);
    for (const Row& r : rows)
        for (int d = 0; d < kDigits; ++d) ++counts[d][(r.word >> (8 * d) & 0xFF) + 1];
    std::vector<Row> scratch(rows.size());
    for (int d = 0; d < kDigits; ++d) {
        std::array<std::uint32_t, 257>& starts = counts[d];
        if (std::find(starts.begin(), starts.end(), rows.size()) != starts.end()) continue;
        for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        for (const Row& r : rows) scratch[starts[r.word >> (8 * d) & 0xFF]++] = r;
        rows.swap(scratch);
    }
    std::vector<std::uint32_t> ranks(n, 0);
    std::uint32_t rank = nulls ? 1 : 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].word != rows[i - 1].word) ++rank;
        ranks[rows[i].row] = rank;
    }
    return ranks;
}

// Most keys differ in their first eight bytes, so rows are sorted by those
// as numbers; only the rows that share them are sorted by the next eight.
std::vector<std::uint32_t> byteRanks(const std::vector<const SortKeys*>& pieces, std::size_t total, unsigned threads) {
    std::vector<Entry> entries;
    entries.reserve(total);
    for (const SortKeys* piece : pieces)
        for (std::size_t i = 0; i < piece->size(); ++i) {
            const std::string_view key = piece->key(i);
            entries.push_back({0, key.data(), static_cast<std::uint32_t>(key.size()), 0,
                               static_cast<std::uint32_t>(entries.size())});
        }
    const std::size_t n = entries.size();
    std::vector<std::uint8_t> differs(n, 0);
    if (threads > 1 && n >= kLeastEntriesInParts)
        sortInParts(entries, differs, threads);
    else
        KeySort(differs).sortFrom(entries, 0, n, 0);
    std::vector<std::uint32_t> ranks(n);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < n; ++i) {
        rank += differs[i];
        ranks[entries[i].row] = rank;
    }
    return ranks;
}

}  // namespace

std::vector<std::uint32_t> denseRanks(const std::vector<SortKeys>& pieces, unsigned threads) {
    std::size_t total = 0;
    for (const SortKeys& piece : pieces) total += piece.size();
    if (std::all_of(pieces.begin(), pieces.end(), [](const SortKeys& piece) { return piece.inWords(); }))
        return wordRanks(pieces, total);
    // A column of keys of bytes may have pieces of words (of nulls alone,
    // say): those are taken as bytes too.
    std::vector<SortKeys> turned;
    turned.reserve(pieces.size());
    std::vector<const SortKeys*> all;
    for (const SortKeys& piece : pieces) {
        if (!piece.inWords()) {
            all.push_back(&piece);
            continue;
        }
        turned.push_back(piece.asBytes());
        all.push_back(&turned.back());
    }
    return byteRanks(all, total, threads);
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

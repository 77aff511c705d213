// Choosing a table's code page from its text, for tables whose label names
// none, names one its bytes cannot be in, or when the user asks for a guess.
//
// The sample is the table's own bytes: field names and the text values of
// its first records (the driver bounds how many). Each candidate code page
// decodes the whole sample and is scored on what comes out:
//
//   - UTF-8 wins outright when every byte from 0x80 up belongs to a
//     well-formed sequence (text in any other code page almost never does);
//   - a byte the candidate leaves undefined or a broken multi-byte sequence,
//     and a control character, cost much (-8 each): the text cannot be in
//     that code page;
//   - box drawing, blocks and mathematical signs cost (-4): tables hold
//     words, and a DOS code page read as the wrong one turns letters into
//     them;
//   - a letter of the scripts the candidate's family writes earns (+2; the
//     fifteen most frequent Russian letters +3, so KOI8-R and windows-1251,
//     which hold the same letters in other places, fall apart; likewise the
//     fifteen most frequent Greek letters, against DOS Cyrillic; a
//     Chinese or Japanese character, two bytes, +4, kana +5);
//   - inside a word, a switch between Latin, Cyrillic and Greek costs (-3),
//     a capital after a small letter (-2), a final sigma inside it (-6).
//
// A candidate the sample contradicts is out. The highest score wins (for a
// contradicted label, the candidates of its family first: a wrong label is
// mostly wrong within its region); ties go to the fallback, then to the
// earlier candidate, so the choice depends on the bytes alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CodePage;

class CodePageGuess {
public:
    // Bytes of table text, in the table's code page.
    void add(std::string_view text);

    // The code page the sample reads best in; `fallback` when the sample
    // holds no byte from 0x80 up or nothing reads better. When the fallback
    // is the table's label, its family is tried first.
    const CodePage& best(const CodePage& fallback, bool fallbackIsLabel = false) const;

    // True when the sample cannot be in `codePage`: it leaves a byte of the
    // sample undefined, or a multi-byte sequence broken.
    bool contradicts(const CodePage& codePage) const;

    // The number of sampled bytes from 0x80 up.
    std::uint64_t highBytes() const { return highBytes_; }

    // The score of `codePage` for the sample (higher is likelier).
    std::int64_t score(const CodePage& codePage) const;

private:
    // Only texts with a byte from 0x80 up carry evidence; they are kept, up
    // to a bound.
    std::vector<std::string> texts_;
    std::size_t keptBytes_ = 0;
    std::uint64_t highBytes_ = 0;
    bool utf8Broken_ = false;
};

}  // namespace engine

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
//     a capital after a small letter (-2), a final sigma inside it (-6), a
//     Chinese or Japanese character between two Latin letters (-8).
//
// A candidate that leaves a byte of the sample undefined is out. The
// table's label (or, when it names none, the format's default) is the base:
// it stays unless the sample contradicts it or another candidate reads
// clearly better. A few bytes the base leaves undefined, read as Windows
// reads them (code_page.h), cost their -8 each but are no contradiction:
// text in another code page leaves many more (cp850 text under a
// windows-1252 label, one byte in four; every byte value of a windows-1252
// table, five in 128). "Clearly better" is a lead over a label of one point
// per sampled byte from 0x80 up, and of no less than 64: text read in its
// own code page earns about +1 to +3 a byte more than in a wrong one, while
// a right label on a short sample can trail a wrong reading by tens of
// points (a Mazovia table's seven letters read 19 points better as Greek;
// ten windows-1252 bytes of an Access 97 table 34 points better as GBK,
// whose byte pairs are nearly all characters). Over the default of a table
// that names none it is 8 points and a quarter point a byte: Russian text in
// windows-1251 or KOI8-R leads the other reading by about half a point a
// byte, random Cyrillic letters by nothing give or take the square root of
// their number, and the two letters of rubydbf/dbase_83.dbf's memos,
// "Crème" and "à" in cp437, lead windows-1251's "CrЉme" by 10.
// The highest score wins (for a label, the candidates of its family first:
// a wrong label is mostly wrong within its region); ties go to the base,
// then to the earlier candidate, so the choice depends on the bytes alone.
#pragma once

#include <array>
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
    // Whether more text can change nothing: the sample is known to be no
    // UTF-8 and holds as much text as is scored. A driver stops sampling
    // there.
    bool full() const { return utf8Broken_ && keptBytes_ >= kSampleBytes; }

    // Whether the base is kept unless another code page reads clearly
    // better (the table's label or the format's default), or only as one
    // candidate among others (a guess the user asked for).
    enum class Base { Favoured, Level };

    // The code page the sample reads best in; `base` when the sample holds
    // no byte from 0x80 up or nothing reads better. When the base is the
    // table's label, its family is tried first.
    const CodePage& best(const CodePage& base, bool baseIsLabel = false, Base kind = Base::Favoured) const;

    // True when the sample cannot be in `codePage`: it breaks a multi-byte
    // sequence, leaves a byte undefined that Windows reads as nothing, or
    // leaves more than one byte in sixteen from 0x80 up undefined.
    bool contradicts(const CodePage& codePage) const;

    // The sampled bytes `codePage` leaves undefined (code_page.h).
    std::uint64_t undefinedBytes(const CodePage& codePage) const;

    // Whether the sample holds `byte`.
    bool holdsByte(unsigned char byte) const { return byteCounts_[byte] > 0; }

    // The number of sampled bytes from 0x80 up.
    std::uint64_t highBytes() const { return highBytes_; }

    // The score of `codePage` for the sample (higher is likelier).
    std::int64_t score(const CodePage& codePage) const;
    // The same score, made by decoding the sample's texts and scoring them
    // character by character, as every code page can be: score() gives it
    // for a multi-byte code page, and for a single-byte one gets the same
    // sum from the counts of the sample's bytes and pairs of bytes.
    std::int64_t scoreByDecoding(const CodePage& codePage) const;

private:
    // Enough text to tell the families apart, little enough to score every
    // candidate in a few milliseconds.
    static constexpr std::size_t kSampleBytes = 64 * 1024;
    // Only texts with a byte from 0x80 up carry evidence; they are kept, up
    // to a bound.
    std::vector<std::string> texts_;
    std::size_t keptBytes_ = 0;
    std::uint64_t highBytes_ = 0;
    std::array<std::uint64_t, 256> byteCounts_{};  // of the texts kept
    // How often each pair of neighbouring bytes (first byte * 256 + second)
    // stands in a text kept, and the pairs that do, in the order met.
    std::vector<std::uint32_t> pairCounts_;
    std::vector<std::uint16_t> pairs_;
    bool utf8Broken_ = false;
};

}  // namespace engine

#include "engine/code_pages/code_page_guess.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/utf8.h"
#include "engine/code_pages/code_page.h"

namespace engine {

namespace {

enum class Family { Cyrillic, CentralEuropean, Western, Greek, Cjk, Other };

struct Candidate {
    int number;
    Family family;
};

constexpr std::array kCandidates{
    Candidate{1251, Family::Cyrillic},        Candidate{866, Family::Cyrillic},
    Candidate{20866, Family::Cyrillic},       Candidate{1252, Family::Western},
    Candidate{437, Family::Western},          Candidate{850, Family::Western},
    Candidate{1250, Family::CentralEuropean}, Candidate{852, Family::CentralEuropean},
    Candidate{620, Family::CentralEuropean},  Candidate{895, Family::CentralEuropean},
    Candidate{1253, Family::Greek},           Candidate{737, Family::Greek},
    Candidate{950, Family::Cjk},              Candidate{936, Family::Cjk},
    Candidate{932, Family::Cjk},
};

Family familyOf(int number) {
    for (const Candidate& c : kCandidates)
        if (c.number == number) return c.family;
    return number == 867 ? Family::CentralEuropean : Family::Other;
}

enum class Script { None, Latin, Greek, Cyrillic, Cjk };

Script scriptOf(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Script::Latin;
    if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return Script::Latin;
    if (c >= 0x386 && c <= 0x3CE) return Script::Greek;
    if (c >= 0x400 && c <= 0x4FF) return Script::Cyrillic;
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF)) return Script::Cjk;
    return Script::None;
}

bool isUpper(char32_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs capital and small letter, capital first,
        // except in the two runs that start on an odd code point.
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return oddRun ? (c % 2 == 1) : (c % 2 == 0);
    }
    if ((c >= 0x386 && c <= 0x38F) || (c >= 0x391 && c <= 0x3AB)) return true;
    return c >= 0x400 && c <= 0x42F;
}

bool isLower(char32_t c) { return scriptOf(c) != Script::None && scriptOf(c) != Script::Cjk && !isUpper(c); }

bool among(char32_t c, std::u32string_view letters) { return letters.find(c) != std::u32string_view::npos; }

// Letters with marks that the languages of each Latin family write.
constexpr std::u32string_view kCentralEuropeanLetters =
    U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻčďěňřšťůžČĎĚŇŘŠŤŮŽáéíúýÁÉÍÚÝäöüÄÖÜőűŐŰĺľŕĹĽŔôÔăâîșțşţĂÂÎȘȚŞŢđĐ";
constexpr std::u32string_view kWesternLetters =
    U"àâäçèéêëîïôöùûüÿñáíóúßæøåãõÀÂÄÇÈÉÊËÎÏÔÖÙÛÜÑÁÍÓÚÆØÅÃÕ";
constexpr std::u32string_view kFrequentRussianLetters = U"оеаинтсрвлкмдпуОЕАИНТСРВЛКМДПУ";
constexpr std::u32string_view kFrequentGreekLetters = U"αειοτνσςηκπρυμλάέίόήύώΑΕΙΟΤΝΣΗΚΠΡΥΜΛ";

// What one character of the decoded sample says for a code page of `family`.
int characterScore(char32_t c, Family family) {
    if (c < 0x80) return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F ? -8 : 0;
    if (c == 0xFFFD || c <= 0x9F) return -8;
    if ((c >= 0x2190 && c <= 0x23FF) || (c >= 0x2500 && c <= 0x25FF)) return -4;
    const Script script = scriptOf(c);
    if (script == Script::None) return 0;
    switch (family) {
    case Family::Cyrillic:
        if (c >= 0x401 && c <= 0x451 && (c <= 0x401 || c >= 0x410) && (c >= 0x410 || c == 0x401) &&
            (c <= 0x44F || c == 0x451))
            return among(c, kFrequentRussianLetters) ? 3 : 2;
        return script == Script::Cyrillic ? 0 : -1;
    case Family::CentralEuropean:
        if (among(c, kCentralEuropeanLetters)) return 2;
        return script == Script::Latin ? 0 : -1;
    case Family::Western:
        if (among(c, kWesternLetters)) return 2;
        return script == Script::Latin ? 0 : -1;
    case Family::Greek:
        if (script != Script::Greek) return -1;
        return among(c, kFrequentGreekLetters) ? 3 : 2;
    // One character of two bytes; kana only come from a Japanese code page.
    case Family::Cjk:
        if (c >= 0x3040 && c <= 0x30FF) return 5;
        return script == Script::Cjk ? 4 : -1;
    case Family::Other: return 1;
    }
    return 0;
}

// What the score needs of one character.
struct ScoredCharacter {
    char32_t c = ' ';
    int score = 0;
    Script script = Script::None;
    bool upper = false;
    bool lower = false;
};

ScoredCharacter scoredCharacter(char32_t c, Family family) {
    return {c, characterScore(c, family), scriptOf(c), isUpper(c), isLower(c)};
}

// What a character says inside a word with the one before it, and the
// script of the one before that.
int pairScore(const ScoredCharacter& previous, const ScoredCharacter& c, Script beforePrevious) {
    if (c.script == Script::None || previous.script == Script::None) return 0;
    int score = 0;
    if (c.script != previous.script && c.script != Script::Cjk && previous.script != Script::Cjk) score -= 3;
    if (previous.lower && c.upper) score -= 2;
    // Greek writes the final sigma only at the end of a word.
    if (previous.c == U'ς') score -= 6;
    // Nor does a Chinese character stand inside a Latin word: it is a
    // letter with a mark and the letter after it read as one pair.
    if (c.script == Script::Latin && previous.script == Script::Cjk && beforePrevious == Script::Latin) score -= 8;
    return score;
}

// The score of one text, character by character: each character's own,
// and what it says inside a word with the two before it.
class TextScore {
public:
    void add(const ScoredCharacter& c) {
        score_ += c.score + pairScore(previous_, c, beforePrevious_);
        beforePrevious_ = previous_.script;
        previous_ = c;
    }
    std::int64_t total() const { return score_; }

private:
    std::int64_t score_ = 0;
    ScoredCharacter previous_;
    Script beforePrevious_ = Script::None;
};

// The character of each byte of a single-byte code page.
std::array<char32_t, 256> charactersOf(const CodePage& codePage) {
    std::array<char32_t, 256> characters{};
    for (int b = 0; b < 256; ++b) {
        const vel::Utf8Character c = vel::firstUtf8Character(codePage.toUtf8(std::string(1, static_cast<char>(b))));
        characters[static_cast<std::size_t>(b)] = c.length != 0 ? c.codePoint : 0xFFFD;
    }
    return characters;
}

}  // namespace

void CodePageGuess::add(std::string_view text) {
    if (full()) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size() && !utf8Broken_;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = vel::firstUtf8Character(text.substr(i)).length;
        utf8Broken_ = length == 0;
        i += std::max<std::size_t>(length, 1);
    }
    if (keptBytes_ >= kSampleBytes) return;
    const auto high = static_cast<std::uint64_t>(
        std::count_if(p, p + text.size(), [](unsigned char b) { return b >= 0x80; }));
    if (high == 0) return;
    if (pairCounts_.empty()) pairCounts_.resize(std::size_t{1} << 16);
    for (std::size_t i = 0; i < text.size(); ++i) ++byteCounts_[p[i]];
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto pair = static_cast<std::uint16_t>(p[i - 1] << 8 | p[i]);
        if (pairCounts_[pair]++ == 0) pairs_.push_back(pair);
    }
    highBytes_ += high;
    keptBytes_ += text.size();
    texts_.emplace_back(text);
}

// A single-byte code page is scored from a table of what each byte's
// character says: each byte's own score as many times as the sample holds
// the byte, and each pair of neighbours' as many times as it holds the
// pair, which is the sum scoreByDecoding() makes character by character as
// long as no character is Chinese or Japanese, whose score looks two back.
std::int64_t CodePageGuess::score(const CodePage& codePage) const {
    if (!codePage.isSingleByte()) return scoreByDecoding(codePage);
    const Family family = familyOf(codePage.number());
    const std::array<char32_t, 256> characters = charactersOf(codePage);
    std::array<ScoredCharacter, 256> scored;
    for (std::size_t b = 0; b < 256; ++b) {
        scored[b] = scoredCharacter(characters[b], family);
        if (scored[b].script == Script::Cjk) return scoreByDecoding(codePage);
    }
    std::int64_t total = 0;
    for (std::size_t b = 0; b < 256; ++b) total += static_cast<std::int64_t>(byteCounts_[b]) * scored[b].score;
    for (const std::uint16_t pair : pairs_)
        total += static_cast<std::int64_t>(pairCounts_[pair]) * pairScore(scored[pair >> 8], scored[pair & 0xFF], Script::None);
    return total;
}

std::int64_t CodePageGuess::scoreByDecoding(const CodePage& codePage) const {
    const Family family = familyOf(codePage.number());
    std::int64_t total = 0;
    std::string utf8;
    for (const std::string& text : texts_) {
        utf8.clear();
        codePage.appendUtf8(utf8, text);
        TextScore textScore;
        for (std::size_t i = 0; i < utf8.size();) {
            // A broken sequence, which the converters do not make, is U+FFFD.
            const vel::Utf8Character c = vel::firstUtf8Character(std::string_view(utf8).substr(i));
            i += std::max<std::size_t>(c.length, 1);
            textScore.add(scoredCharacter(c.length != 0 ? c.codePoint : 0xFFFD, family));
        }
        total += textScore.total();
    }
    return total;
}

std::uint64_t CodePageGuess::undefinedBytes(const CodePage& codePage) const {
    std::uint64_t count = 0;
    for (int b = 0x80; b < 0x100; ++b)
        if (codePage.leavesUndefined(static_cast<unsigned char>(b))) count += byteCounts_[static_cast<std::size_t>(b)];
    return count;
}

bool CodePageGuess::contradicts(const CodePage& codePage) const {
    if (codePage.isSingleByte()) {
        const std::array<char32_t, 256> characters = charactersOf(codePage);
        for (std::size_t b = 0x80; b < 0x100; ++b)
            if (byteCounts_[b] > 0 && characters[b] == 0xFFFD) return true;
    } else {
        std::string utf8;
        for (const std::string& text : texts_) {
            utf8.clear();
            codePage.appendUtf8(utf8, text);
            if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return true;
        }
    }
    return undefinedBytes(codePage) * 16 > highBytes_;
}

const CodePage& CodePageGuess::best(const CodePage& base, bool baseIsLabel, Base kind) const {
    if (highBytes_ == 0) return base;
    if (!utf8Broken_) return CodePage::get(CodePage::kUtf8);
    // A wrong label is mostly wrong within its region (a DOS table marked
    // with the Windows code page of its language): the label's family is
    // tried first, and the others only when none of it reads the text.
    const Family home = baseIsLabel ? familyOf(base.number()) : Family::Other;
    // A base the sample contradicts is out; one that fits holds unless a
    // candidate leads it by the margin (code_page_guess.h).
    const bool baseFits = !contradicts(base);
    const auto high = static_cast<std::int64_t>(highBytes_);
    const std::int64_t lead = kind == Base::Level ? 0 : baseIsLabel ? std::max<std::int64_t>(64, high) : 8 + high / 4;
    const CodePage* best = &base;
    std::int64_t bestScore = baseFits ? score(base) : std::numeric_limits<std::int64_t>::min();
    const std::int64_t baseScore = bestScore;
    for (const bool inHome : {true, false}) {
        for (const Candidate& candidate : kCandidates) {
            if ((candidate.family == home) != inHome) continue;
            const CodePage* page = CodePage::find(candidate.number);
            if (!page || page == &base || undefinedBytes(*page) > 0 || contradicts(*page)) continue;
            const std::int64_t s = score(*page);
            if (s > bestScore && (!baseFits || s - baseScore >= lead)) {
                best = page;
                bestScore = s;
            }
        }
        if (home != Family::Other && best != &base && bestScore > 0) break;
    }
    return *best;
}

}  // namespace engine

#include "page/interactive/text_order.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <map>
#include <mutex>

#include <unicode/coleitr.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/ustring.h>

#include "common/exception.h"

namespace page::interactive {

namespace {

// Keys of long texts are made of their beginning: sorting needs no more.
constexpr std::size_t kMostKeyBytes = 1024;

// The bytes of the collator's keys a quick key is written with: the end of
// the primary weights, the marks that end a run of primaries sharing their
// first byte (before a smaller or a larger first byte), the common
// secondary weight as the old-style weights carry it, and the highest
// first byte of a primary that is not a character's.
constexpr char kLevelSeparator = '\x01';
constexpr char kRunEndsLow = '\x03';
constexpr char kRunEndsHigh = '\xFF';
constexpr std::int32_t kCommonSecondary = 0x05;
constexpr std::uint32_t kMergeSeparatorByte = 0x02;
// How the collator writes a run of common secondary weights: as one byte
// counting them, from the low end up before a smaller weight or at the
// end, from the high end down before a larger one, a middle byte for each
// full stretch of the most one byte counts.
constexpr unsigned kCommonRunLow = 0x05;
constexpr unsigned kCommonRunMiddle = 0x25;
constexpr unsigned kCommonRunHigh = 0x45;
constexpr std::size_t kMostCommonRun = 33;

// The characters that continue a contraction (or follow a context) of the
// collator's rules: a letter among them may be weighed with its
// neighbours, so text holding one is left to the collator. None at all
// where a setting weighs more than letters one by one (numbers as
// numbers, punctuation shifted, a case level, French accents, text
// normalised first).
std::unique_ptr<icu::UnicodeSet> continuingCharacters(const icu::Collator& collator) {
    UErrorCode status = U_ZERO_ERROR;
    const auto setting = [&](UColAttribute attribute) { return collator.getAttribute(attribute, status); };
    if (setting(UCOL_ALTERNATE_HANDLING) != UCOL_NON_IGNORABLE || setting(UCOL_FRENCH_COLLATION) != UCOL_OFF ||
        setting(UCOL_CASE_LEVEL) != UCOL_OFF || setting(UCOL_NUMERIC_COLLATION) != UCOL_OFF ||
        setting(UCOL_NORMALIZATION_MODE) != UCOL_OFF || U_FAILURE(status))
        return nullptr;
    const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(&collator);
    if (!rules) return nullptr;
    icu::UnicodeSet contractions;
    ucol_getContractionsAndExpansions(rules->toUCollator(), contractions.toUSet(), nullptr, true, &status);
    if (U_FAILURE(status)) return nullptr;
    auto continuing = std::make_unique<icu::UnicodeSet>();
    for (icu::UnicodeSetIterator each(contractions); each.next();) {
        if (!each.isString()) {
            continuing->add(each.getCodepoint());
            continue;
        }
        // One that starts with a noncharacter (the markers of the rules'
        // boundaries) never starts in a quick key's text.
        const icu::UnicodeString& text = each.getString();
        if (U_IS_UNICODE_NONCHAR(text.char32At(0))) continue;
        for (std::int32_t at = text.moveIndex32(0, 1); at < text.length(); at = text.moveIndex32(at, 1))
            continuing->add(text.char32At(at));
    }
    continuing->freeze();
    return continuing;
}

const char16_t kTailLetters[] = {u'a', u'0', u' ', u'.'};

bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

void collatorKey(const icu::Collator& collator, std::string& out, std::u16string_view utf16) {
    out.resize(64);
    for (;;) {
        const std::int32_t length =
            collator.getSortKey(utf16.data(), static_cast<std::int32_t>(utf16.size()),
                                reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::int32_t>(out.size()));
        if (length <= static_cast<std::int32_t>(out.size())) {
            // The key ends with a NUL of its own.
            out.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
            return;
        }
        out.resize(static_cast<std::size_t>(length));
    }
}

// A letter's kind and weights, kept in one word, so that threads learning
// the same letter at once store the same word.
enum class Letter : std::uint8_t {
    Unknown,
    Other,
    // One weight: a primary and the common secondary.
    Alone,
    AloneCompressible,
    // The same, then an accent's weight: no primary, a secondary of one byte.
    Accented,
    AccentedCompressible,
    // Two weights of a primary of one byte each and the common secondary
    // ("No" for the numero sign).
    Pair,
};
struct LetterWeight {
    Letter kind = Letter::Other;
    // The primary, its bytes from the highest on, the rest zero.
    std::uint32_t primary = 0;
    // The accent's secondary, or the second primary of a pair.
    std::uint8_t extra = 0;

    bool compressible() const { return kind == Letter::AloneCompressible || kind == Letter::AccentedCompressible; }
    bool accented() const { return kind == Letter::Accented || kind == Letter::AccentedCompressible; }
};
std::uint64_t packed(LetterWeight weight) {
    return std::uint64_t{weight.primary} << 32 | std::uint64_t{weight.extra} << 8 | static_cast<std::uint8_t>(weight.kind);
}
LetterWeight unpacked(std::uint64_t word) {
    return {static_cast<Letter>(word & 0xFF), static_cast<std::uint32_t>(word >> 32), static_cast<std::uint8_t>(word >> 8)};
}

// A run of `commons` common secondary weights, as the collator writes it
// before a smaller weight or at the end of the level, or before a larger
// one.
void appendCommonRun(std::string& out, std::size_t commons, bool beforeLarger) {
    if (commons == 0) return;
    std::size_t left = commons - 1;
    for (; left >= kMostCommonRun; left -= kMostCommonRun) out += static_cast<char>(kCommonRunMiddle);
    out += static_cast<char>(beforeLarger ? kCommonRunHigh - left : kCommonRunLow + left);
}

// The collator's key of the letters `next()` gives (their packed weights,
// 0 after the last), at most `mostLetters` of them: the primaries as the
// collator writes them, each one's first byte once for a run that shares
// it (where that byte allows), a mark where such a run ends, the rest of
// its bytes up to the first zero; then the level separator and the
// secondaries, a run of common ones counted in one byte. False where a
// letter is Other, or there is none.
template <typename Next>
bool writeKeyOfLetters(std::string& out, std::size_t mostLetters, std::string& bytes, std::string& secondaries,
                       Next&& next) {
    // At most five bytes for each letter.
    if (bytes.size() < 5 * mostLetters) bytes.resize(5 * mostLetters);
    char* const start = bytes.data();
    char* at = start;
    secondaries.clear();
    std::uint32_t previous = 0;
    std::size_t commons = 0;
    const auto writePrimary = [&](std::uint32_t primary, bool compressible) {
        if (!compressible || primary >> 24 != previous >> 24) {
            if (previous != 0) *at++ = primary < previous ? kRunEndsLow : kRunEndsHigh;
            *at++ = static_cast<char>(primary >> 24);
            previous = compressible ? primary : 0;
        }
        for (int shift = 16; shift >= 0 && (primary >> shift & 0xFF) != 0; shift -= 8)
            *at++ = static_cast<char>(primary >> shift);
    };
    bool any = false;
    for (std::uint64_t word; (word = next()) != 0; any = true) {
        const LetterWeight letter = unpacked(word);
        switch (letter.kind) {
        case Letter::Unknown: case Letter::Other: return false;
        case Letter::Alone: case Letter::AloneCompressible:
            writePrimary(letter.primary, letter.compressible());
            ++commons;
            break;
        case Letter::Accented: case Letter::AccentedCompressible:
            writePrimary(letter.primary, letter.compressible());
            appendCommonRun(secondaries, commons + 1, letter.extra > kCommonSecondary);
            secondaries += static_cast<char>(letter.extra);
            commons = 0;
            break;
        case Letter::Pair:
            writePrimary(letter.primary, false);
            writePrimary(std::uint32_t{letter.extra} << 24, false);
            commons += 2;
            break;
        }
    }
    if (!any) return false;
    out.assign(start, static_cast<std::size_t>(at - start));
    out += kLevelSeparator;
    out += secondaries;
    appendCommonRun(out, commons, false);
    return true;
}

// The key of `count` letters given by their packed weights.
bool writeKeyOfWeights(std::string& out, const std::uint64_t* letters, std::size_t count) {
    std::string bytes, secondaries;
    std::size_t i = 0;
    return writeKeyOfLetters(out, count, bytes, secondaries, [&] { return i < count ? letters[i++] : 0; });
}

// Whether the keys written for `letter` alone, twice, and beside another
// letter `other` are the collator's.
bool writesCollatorsKeys(const icu::Collator& collator, char16_t c, LetterWeight letter, char16_t otherChar,
                         LetterWeight other) {
    std::string quick, expected;
    const char16_t texts[][2] = {{c, c}, {c, otherChar}, {otherChar, c}};
    const std::uint64_t weights[][2] = {{packed(letter), packed(letter)}, {packed(letter), packed(other)},
                                        {packed(other), packed(letter)}};
    for (std::size_t length = 1; length <= 2; ++length)
        for (std::size_t t = 0; t < (length == 1 ? 1 : 3); ++t) {
            collatorKey(collator, expected, {texts[t], length});
            if (!writeKeyOfWeights(quick, weights[t], length) || quick != expected) return false;
        }
    return true;
}

// A letter's weights as the collator gives them (old-style weights, the
// second halves of long primaries left out), at most `most` of them; the
// count, more than `most` where there are more.
std::size_t weightsOf(const icu::Collator& collator, char32_t c, std::int32_t* weights, std::size_t most) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::CollationElementIterator> iterator(
        static_cast<const icu::RuleBasedCollator&>(collator).createCollationElementIterator(
            icu::UnicodeString(static_cast<UChar32>(c))));
    if (!iterator) return most + 1;
    std::size_t count = 0;
    for (std::int32_t weight; (weight = iterator->next(status)) != icu::CollationElementIterator::NULLORDER &&
                              U_SUCCESS(status);) {
        // The second half of a weight too long for one old-style weight.
        if ((weight & 0xC0) == 0xC0) continue;
        if (count < most) weights[count] = weight;
        ++count;
    }
    return U_FAILURE(status) ? most + 1 : count;
}

// Whether the keys written for long repeats of `letter` are the
// collator's: runs of common secondaries longer than one byte counts.
bool writesLongRunsAsCollator(const icu::Collator& collator, char16_t c, LetterWeight letter) {
    std::string quick, expected;
    for (const std::size_t length : {kMostCommonRun, kMostCommonRun + 1, 3 * kMostCommonRun + 5}) {
        const std::vector<std::uint64_t> letters(length, packed(letter));
        collatorKey(collator, expected, std::u16string(length, c));
        if (!writeKeyOfWeights(quick, letters.data(), length) || quick != expected) return false;
    }
    return true;
}

// A letter weighed alone, accented or as a pair of primaries, with no rule
// that joins it to its neighbours. Its primaries are read from its key,
// and whether a run of primaries sharing its first byte writes that byte
// once from the key of the letter twice; what is learned is kept only
// where the keys written from it are the collator's.
LetterWeight learnLetter(const icu::Collator& collator, const icu::UnicodeSet& continuing, char32_t c,
                         LetterWeight tail = {}, char16_t tailChar = 0) {
    const LetterWeight other;
    if (U_IS_SURROGATE(c) || U_IS_UNICODE_NONCHAR(c) || c > 0xFFFF || u_getCombiningClass(static_cast<UChar32>(c)) != 0 ||
        continuing.contains(static_cast<UChar32>(c)))
        return other;
    using Weights = icu::CollationElementIterator;
    std::int32_t weights[2];
    const std::size_t count = weightsOf(collator, c, weights, 2);
    if (count == 0 || count > 2) return other;
    const auto primaryOf = [](std::int32_t w) { return Weights::primaryOrder(w); };
    const auto secondaryOf = [](std::int32_t w) { return Weights::secondaryOrder(w); };
    if (primaryOf(weights[0]) == 0 || secondaryOf(weights[0]) != kCommonSecondary) return other;
    Letter kind = Letter::Alone;
    std::uint8_t extra = 0;
    if (count == 2) {
        if (primaryOf(weights[1]) == 0 && secondaryOf(weights[1]) > kCommonSecondary) {
            kind = Letter::Accented;
            extra = static_cast<std::uint8_t>(secondaryOf(weights[1]));
        } else if (secondaryOf(weights[1]) == kCommonSecondary && (primaryOf(weights[0]) & 0xFF) == 0 &&
                   primaryOf(weights[1]) != 0 && (primaryOf(weights[1]) & 0xFF) == 0) {
            kind = Letter::Pair;
        } else {
            return other;
        }
    }

    const char16_t twice[2] = {static_cast<char16_t>(c), static_cast<char16_t>(c)};
    std::string alone, doubled;
    collatorKey(collator, alone, {twice, 1});
    collatorKey(collator, doubled, {twice, 2});
    const std::size_t end = alone.find(kLevelSeparator);
    if (end == std::string::npos || end == 0 || end > 4 || (kind == Letter::Pair && end != 2)) return other;
    std::uint32_t primary = 0;
    for (std::size_t i = 0; i < 4; ++i) primary = primary << 8 | (i < end ? static_cast<unsigned char>(alone[i]) : 0u);
    if (primary >> 24 <= kMergeSeparatorByte) return other;
    LetterWeight letter{kind, primary, extra};
    if (kind == Letter::Pair) {
        letter.primary = primary & 0xFF000000u;
        letter.extra = static_cast<std::uint8_t>(primary >> 16);
    } else {
        const std::string weight(alone, 0, end);
        const std::string_view doubledView(doubled);
        if (doubledView.starts_with(weight + weight.substr(1) + kLevelSeparator))
            letter.kind = kind == Letter::Alone ? Letter::AloneCompressible : Letter::AccentedCompressible;
        else if (!doubledView.starts_with(weight + weight + kLevelSeparator))
            return other;
    }
    if (tailChar == 0) {
        tail = letter;
        tailChar = static_cast<char16_t>(c);
    }
    return writesCollatorsKeys(collator, static_cast<char16_t>(c), letter, tailChar, tail) ? letter : other;
}

}  // namespace

// What the orders of one language have learned of its letters. Finding the
// contractions takes longer than writing a small table's page, so it is
// done once for every page of the language, on a thread of its own; keys
// are the collator's until it is done (they are the same keys).
struct TextOrder::Learned {
    enum State { Learning, Ready, Nothing };
    std::atomic<State> state = Learning;
    std::mutex guard;
    std::condition_variable done;
    // All set before the state is Ready.
    std::unique_ptr<const icu::UnicodeSet> continuing;
    // A letter whose keys, beside every letter learned, prove what was
    // learned of it.
    char16_t tailLetter = 0;
    LetterWeight tail;
    std::vector<std::atomic<std::uint64_t>> letters = std::vector<std::atomic<std::uint64_t>>(0x10000);
    std::thread learner;

    ~Learned() {
        if (learner.joinable()) learner.join();
    }

    // Quick keys need a letter weighed alone whose long repeats are written
    // as the collator writes them; most languages weigh "a" so, some only a
    // digit or a blank.
    void learn(const icu::Collator& collator) {
        State outcome = Nothing;
        if (std::unique_ptr<icu::UnicodeSet> found = continuingCharacters(collator)) {
            for (const char16_t c : kTailLetters) {
                const LetterWeight weight = learnLetter(collator, *found, c);
                if (weight.kind == Letter::Other || !writesLongRunsAsCollator(collator, c, weight)) continue;
                tailLetter = c;
                tail = weight;
                continuing = std::move(found);
                outcome = Ready;
                break;
            }
        }
        const std::lock_guard lock(guard);
        state.store(outcome, std::memory_order_release);
        done.notify_all();
    }

    bool ready(bool wait) {
        if (wait && state.load(std::memory_order_acquire) == Learning) {
            std::unique_lock lock(guard);
            done.wait(lock, [this] { return state.load(std::memory_order_acquire) != Learning; });
        }
        return state.load(std::memory_order_acquire) == Ready;
    }
};

TextOrder::TextOrder(const std::string& language, Keys keys) {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale::forLanguageTag(language, status), status));
    if (U_FAILURE(status) || !collator_) {
        status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !collator_) throw vel::Exception("The order of the table's text cannot be set up.");
    // Letters and their accents decide, case does not (as a spreadsheet
    // sorts): text that differs in case only keeps the table's order, and
    // the keys, a level shorter, cost a good deal less to make.
    collator_->setStrength(icu::Collator::SECONDARY);
    if (keys == Keys::Quick) learnLetters(language);
}

TextOrder::TextOrder(const TextOrder& other) : collator_(other.collator_->clone()), learned_(other.learned_) {
    if (!collator_) throw std::bad_alloc();
}

TextOrder::~TextOrder() = default;

void TextOrder::learnLetters(const std::string& language) {
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<Learned>> byLanguage;
    const std::lock_guard lock(guard);
    std::shared_ptr<Learned>& learned = byLanguage[language];
    if (!learned) {
        std::shared_ptr<const icu::Collator> collator(collator_->clone());
        if (!collator) throw std::bad_alloc();
        auto made = std::make_shared<Learned>();
        made->learner = std::thread([learning = made.get(), collator] { learning->learn(*collator); });
        learned = std::move(made);
    }
    learned_ = learned;
}

void TextOrder::key(std::string& out, std::string_view utf8) {
    if (!learned_ || !learned_->ready(false) || !writeQuickKey(out, utf8)) collatorKeyOfUtf8(out, utf8);
}

void TextOrder::awaitLetters() {
    if (learned_) learned_->ready(true);
}

bool TextOrder::quickKey(std::string& out, std::string_view utf8) {
    return learned_ && learned_->ready(true) && writeQuickKey(out, utf8);
}

// The text goes to UTF-16 in room kept from key to key (bytes that are no
// UTF-8 as U+FFFD).
void TextOrder::collatorKeyOfUtf8(std::string& out, std::string_view utf8) {
    const auto bytes = static_cast<std::int32_t>(std::min(utf8.size(), kMostKeyBytes));
    if (utf16_.size() < static_cast<std::size_t>(bytes)) utf16_.resize(static_cast<std::size_t>(bytes));
    std::int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16_.data(), static_cast<std::int32_t>(utf16_.size()), &units, utf8.data(), bytes,
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) units = 0;
    collatorKey(*collator_, out, {utf16_.data(), static_cast<std::size_t>(units)});
}

inline std::uint64_t TextOrder::letter(char32_t c) {
    const std::uint64_t known = learned_->letters[c].load(std::memory_order_relaxed);
    return known != 0 ? known : newLetter(c);
}

std::uint64_t TextOrder::newLetter(char32_t c) {
    const LetterWeight weight = learnLetter(*collator_, *learned_->continuing, c, learned_->tail, learned_->tailLetter);
    learned_->letters[c].store(packed(weight), std::memory_order_relaxed);
    return packed(weight);
}

// The text's letters one by one, each weight learned once; no quick key
// where a byte is no UTF-8 of the Basic Multilingual Plane.
bool TextOrder::writeQuickKey(std::string& out, std::string_view utf8) {
    const std::size_t bytes = std::min(utf8.size(), kMostKeyBytes);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    std::size_t i = 0;
    bool broken = false;
    const auto next = [&]() -> std::uint64_t {
        if (i >= bytes) return 0;
        const unsigned lead = byte(i);
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
            i += 1;
        } else if (lead >= 0xC2 && lead < 0xE0 && i + 1 < bytes && continues(utf8[i + 1])) {
            c = char32_t{lead & 0x1Fu} << 6 | (byte(i + 1) & 0x3Fu);
            i += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && i + 2 < bytes && continues(utf8[i + 1]) && continues(utf8[i + 2])) {
            c = char32_t{lead & 0x0Fu} << 12 | char32_t{byte(i + 1) & 0x3Fu} << 6 | (byte(i + 2) & 0x3Fu);
            i += 3;
            if (c < 0x800) broken = true;
        } else {
            broken = true;
        }
        return broken ? packed(LetterWeight{}) : letter(c);
    };
    return writeKeyOfLetters(out, bytes, bytes_, secondaries_, next);
}

// Text whose UTF-8 could be longer than the part of it a key is made of is
// left to key(), which cuts it there.
bool TextOrder::quickKeyOfBytes(std::string& out, std::string_view bytes, const std::array<char32_t, 256>& characters) {
    constexpr std::size_t kMostUtf8Bytes = 3;
    if (!learned_ || !learned_->ready(false) || bytes.size() * kMostUtf8Bytes > kMostKeyBytes) return false;
    if (byteCharacters_ != &characters) {
        byteCharacters_ = &characters;
        byteLetters_.fill(0);
    }
    std::size_t i = 0;
    const auto next = [&]() -> std::uint64_t {
        if (i >= bytes.size()) return 0;
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        std::uint64_t& weight = byteLetters_[byte];
        if (weight == 0) {
            const char32_t c = characters[byte];
            weight = c > 0xFFFF ? packed(LetterWeight{}) : letter(c);
        }
        return weight;
    };
    return writeKeyOfLetters(out, bytes.size(), bytes_, secondaries_, next);
}

std::string languageOfCodePage(int codePageNumber) {
    switch (codePageNumber) {
    case 866: case 1251: case 20866: return "ru";
    case 21866: return "uk";
    case 1253: case 737: case 869: return "el";
    case 1254: case 857: return "tr";
    case 1255: case 862: return "he";
    case 1256: case 720: return "ar";
    case 1258: return "vi";
    case 874: return "th";
    case 932: return "ja";
    case 936: return "zh";
    case 949: return "ko";
    case 950: return "zh-Hant";
    case 861: return "is";
    case 865: return "da";
    default: return {};
    }
}

}  // namespace page::interactive

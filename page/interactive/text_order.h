// The order of text in a language, as sort keys compared byte by byte
// (a collation of the Unicode collation algorithm, tailored for the
// language where it has rules of its own), case aside.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace page::interactive {

class TextOrder {
public:
    // How keys are made: every one by the collator, or (the default) the
    // keys of text made only of letters the collator weighs one by one (a
    // letter, an accented letter, a sign weighed as two letters) written
    // from what it was seen to give each letter, which is the same key for
    // a good deal less work.
    enum class Keys { Quick, CollatorOnly };

    // `language` a BCP 47 tag; empty for the root order, which suits most.
    explicit TextOrder(const std::string& language, Keys keys = Keys::Quick);
    // An order of its own for another thread: one order is not shared.
    TextOrder(const TextOrder& other);
    TextOrder& operator=(const TextOrder&) = delete;
    ~TextOrder();

    // The sort key of `utf8`, of at most its first few hundred characters.
    void key(std::string& out, std::string_view utf8);
    // The same key, where it is a quick key, of text of a single-byte code
    // page whose bytes stand for `characters` (kNoCharacter: none, or more
    // than one); false where it is not, and key() must be asked.
    bool quickKeyOfBytes(std::string& out, std::string_view bytes, const std::array<char32_t, 256>& characters);
    // Waits until the language's letters are learned, from when on key()
    // writes quick keys; until then it asks the collator, which costs more
    // for many texts than the wait.
    void awaitLetters();

    // The collator's key written without it, when every character of `utf8`
    // is a letter it weighs one by one; false (and `out` unspecified)
    // otherwise.
    // Waits for the language's letters to be learned, which key() does not.
    bool quickKey(std::string& out, std::string_view utf8);

private:
    struct Learned;
    void learnLetters(const std::string& language);
    // The learned kind and weights of a character of the Basic Multilingual
    // Plane, learned the first time any order of the language meets it.
    std::uint64_t letter(char32_t c);
    std::uint64_t newLetter(char32_t c);
    bool writeQuickKey(std::string& out, std::string_view utf8);
    void collatorKeyOfUtf8(std::string& out, std::string_view utf8);

    std::unique_ptr<icu::Collator> collator_;
    std::u16string utf16_;
    // What the orders of the language learn of its letters, and the
    // characters that continue a contraction or follow a context of the
    // collator's rules (text holding one has no quick key). Null for keys
    // made only by the collator.
    std::shared_ptr<Learned> learned_;
    // Room kept from key to key: the primaries written and the secondaries.
    std::string bytes_;
    // The weights of the bytes of the code page last asked for, 0 for
    // those not yet looked up.
    const std::array<char32_t, 256>* byteCharacters_ = nullptr;
    std::array<std::uint64_t, 256> byteLetters_{};
    std::string secondaries_;
};

// The language most tables of a Windows code page are written in, where
// one is clear; empty otherwise.
std::string languageOfCodePage(int codePageNumber);

}  // namespace page::interactive

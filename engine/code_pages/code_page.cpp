#include "engine/code_pages/code_page.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <bitset>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "common/ascii_case.h"
#include "common/utf8.h"
#include "engine/code_pages/code_page_tables.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct KnownCodePage {
    int number;
    const char* iconvName;
    const char* name;
};

// The code page numbers whose iconv name is not "CP" + the number, and the
// names messages use for the common ones.
constexpr KnownCodePage kKnownCodePages[] = {
    {932, "CP932", "Shift-JIS (932)"},    {936, "GBK", "GBK (936)"},
    {949, "CP949", "Korean (949)"},       {950, "BIG5", "Big5 (950)"},
    {1051, "HP-ROMAN8", "HP Roman-8"},    {10000, "MACINTOSH", "Mac Roman"},
    {10007, "MAC-CYRILLIC", "Mac Cyrillic"}, {10029, "MAC-CENTRALEUROPE", "Mac Central European"},
    {20866, "KOI8-R", "KOI8-R"},
};

const KnownCodePage* knownCodePage(int number) {
    for (const KnownCodePage& known : kKnownCodePages)
        if (known.number == number) return &known;
    return nullptr;
}

std::string iconvName(int number) {
    const KnownCodePage* known = knownCodePage(number);
    return known ? known->iconvName : "CP" + std::to_string(number);
}

std::string nameOf(int number) {
    if (const KnownCodePage* known = knownCodePage(number)) return known->name;
    if (number >= 1250 && number <= 1258) return "windows-" + std::to_string(number);
    return "cp" + std::to_string(number);
}

bool isMultiByte(int number) { return number == 932 || number == 936 || number == 949 || number == 950; }

// The Windows ANSI code pages, whose undefined bytes 0x80-0x9F Windows reads
// as C1 controls.
bool isWindowsAnsi(int number) { return (number >= 1250 && number <= 1258) || number == 874; }

// The UTF-8 form of one byte: one character, or U+FFFD.
struct Utf8Form {
    char bytes[8] = {};
    std::uint8_t length = 0;
};

class SingleByteCodePage final : public CodePage {
public:
    // `characterOf(b)` gives the character of byte b (0x80 and above), or
    // U+FFFD when the code page leaves it undefined.
    template <typename CharacterOf>
    SingleByteCodePage(int number, std::string name, CharacterOf characterOf) : CodePage(number, std::move(name)) {
        for (int b = 0; b < 256; ++b) {
            char32_t c = b < 0x80 ? static_cast<char32_t>(b) : characterOf(static_cast<unsigned char>(b));
            if (c == kReplacement && b <= 0x9F && isWindowsAnsi(number)) {
                c = static_cast<char32_t>(b);
                undefined_.set(static_cast<std::size_t>(b));
            }
            std::string utf8;
            vel::appendUtf8Character(utf8, c);
            Utf8Form& form = table_[static_cast<std::size_t>(b)];
            std::memcpy(form.bytes, utf8.data(), utf8.size());
            form.length = static_cast<std::uint8_t>(utf8.size());
        }
    }

    bool isSingleByte() const override { return true; }
    bool leavesUndefined(unsigned char byte) const override { return undefined_.test(byte); }

    void appendUtf8(std::string& out, std::string_view bytes) const override {
        // Every text cell of a table passes here. The text is written
        // straight into room made for its longest form, each byte's form as
        // one fixed-size copy, then the string is cut to what was written.
        const std::size_t start = out.size();
        out.resize(start + bytes.size() * sizeof(Utf8Form::bytes));
        char* p = out.data() + start;
        for (const char c : bytes) {
            const Utf8Form& form = table_[static_cast<unsigned char>(c)];
            std::memcpy(p, form.bytes, sizeof form.bytes);
            p += form.length;
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
    }

private:
    std::array<Utf8Form, 256> table_;
    std::bitset<256> undefined_;
};

// The character iconv makes of one byte, U+FFFD when it refuses it.
char32_t iconvCharacter(iconv_t cd, unsigned char byte) {
    char in = static_cast<char>(byte);
    char32_t out = 0;
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The second call lets out a letter that code pages with combining
    // marks (windows-1255, 1258) hold back to see what follows.
    if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0)
        return kReplacement;
    return out;
}

class IconvCodePage final : public CodePage {
public:
    IconvCodePage(int number, std::string name, iconv_t cd) : CodePage(number, std::move(name)), cd_(cd) {}
    ~IconvCodePage() override { ::iconv_close(cd_); }

    void appendUtf8(std::string& out, std::string_view bytes) const override {
        std::lock_guard lock(mutex_);
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char buf[512];
        while (inLeft > 0) {
            char* outPtr = buf;
            std::size_t outLeft = sizeof buf;
            const std::size_t r = ::iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buf, static_cast<std::size_t>(outPtr - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // An invalid or cut-off sequence: show one replacement and go on.
                vel::appendUtf8Character(out, kReplacement);
                ++in;
                --inLeft;
                ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

private:
    iconv_t cd_;
    mutable std::mutex mutex_;
};

// Text already in UTF-8: copied, each broken sequence replaced.
class Utf8CodePage final : public CodePage {
public:
    Utf8CodePage() : CodePage(kUtf8, "UTF-8") {}

    void appendUtf8(std::string& out, std::string_view bytes) const override {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size();) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            const std::size_t length = vel::firstUtf8Character(bytes.substr(i)).length;
            if (length != 0) {
                i += length;
                continue;
            }
            out.append(bytes.data() + start, i - start);
            vel::appendUtf8Character(out, kReplacement);
            start = ++i;
        }
        out.append(bytes.data() + start, bytes.size() - start);
    }
};

iconv_t openToUtf32(const std::string& from) {
    // Native byte order, so each character comes out as one char32_t.
    return ::iconv_open(std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", from.c_str());
}

std::unique_ptr<CodePage> makeCodePage(int number) {
    if (number == CodePage::kUtf8) return std::make_unique<Utf8CodePage>();
    if (const OwnCodePage* own = ownCodePage(number))
        return std::make_unique<SingleByteCodePage>(number, std::string(own->name),
                                                    [own](unsigned char b) { return own->upperHalf[b - 0x80u]; });
    if (isMultiByte(number)) {
        iconv_t cd = ::iconv_open("UTF-8", iconvName(number).c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
        return std::make_unique<IconvCodePage>(number, nameOf(number), cd);
    }
    iconv_t cd = openToUtf32(iconvName(number));
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto page = std::make_unique<SingleByteCodePage>(number, nameOf(number),
                                                     [cd](unsigned char b) { return iconvCharacter(cd, b); });
    ::iconv_close(cd);
    return page;
}

// Converters are made on first use and kept; keyed by number, or for
// code pages known only by an iconv name, by that name.
class CodePageCache {
public:
    const CodePage* byNumber(int number) {
        std::lock_guard lock(mutex_);
        auto it = byNumber_.find(number);
        if (it == byNumber_.end()) it = byNumber_.emplace(number, makeCodePage(number)).first;
        return it->second.get();
    }
    const CodePage* byIconvName(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto it = byName_.find(name);
        if (it == byName_.end()) {
            iconv_t cd = ::iconv_open("UTF-8", name.c_str());
            std::unique_ptr<CodePage> page;
            if (cd != reinterpret_cast<iconv_t>(-1)) page = std::make_unique<IconvCodePage>(0, name, cd);
            it = byName_.emplace(name, std::move(page)).first;
        }
        return it->second.get();
    }

private:
    std::mutex mutex_;
    std::map<int, std::unique_ptr<CodePage>> byNumber_;
    std::map<std::string, std::unique_ptr<CodePage>> byName_;
};

CodePageCache& cache() {
    static CodePageCache instance;
    return instance;
}

// The number in "866", "cp866", "cp-866", "ibm866", "windows-1251", "x-cp1251"; 0 when it is none of them.
int numberInName(const std::string& lower) {
    for (const std::string_view prefix : {"windows-", "x-cp", "cp-", "cp", "ibm", ""}) {
        if (lower.rfind(prefix, 0) != 0) continue;
        const std::string_view digits = std::string_view(lower).substr(prefix.size());
        int number = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec == std::errc() && end == digits.data() + digits.size() && number > 0) return number;
    }
    return 0;
}

struct NamedOwnCodePage {
    std::string_view name;
    int number;
};

// Names of our own tables and of the code pages users name by a word.
constexpr NamedOwnCodePage kCodePageNames[] = {
    {"mazovia", 620},   {"kamenicky", 895},  {"keybcs2", 895},     {"mik", 868},
    {"mac-greek", 10006}, {"macgreek", 10006}, {"x-mac-greek", 10006}, {"utf-8", CodePage::kUtf8},
    {"utf8", CodePage::kUtf8}, {"koi8-r", 20866}, {"big5", 950},  {"gbk", 936},
    {"shift-jis", 932}, {"shift_jis", 932}, {"sjis", 932},  {"hp-roman8", 1051},  {"roman8", 1051},
};

}  // namespace

const CodePage* CodePage::find(int number) { return cache().byNumber(number); }

const CodePage& CodePage::ofTable(int number, std::string_view tablePath) {
    if (const CodePage* page = find(number)) return *page;
    throwEngineError(EngineStatus::Unsupported,
                     "The table's text is in code page " + std::to_string(number) +
                         ", which this program cannot convert",
                     tablePath);
}

const CodePage& CodePage::get(int number) {
    if (const CodePage* page = find(number)) return *page;
    throw vel::Exception("The C library cannot convert code page " + std::to_string(number));
}

const CodePage* CodePage::named(std::string_view name) {
    const std::string lower = vel::asciiLowerCase(std::string(name));
    for (const NamedOwnCodePage& named : kCodePageNames)
        if (named.name == lower) return find(named.number);
    if (const int number = numberInName(lower)) return find(number);
    return lower.empty() ? nullptr : cache().byIconvName(std::string(name));
}

}  // namespace engine

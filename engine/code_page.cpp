#include "engine/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace engine {

void appendUtf8CodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// iconv's name for a Windows code page number.
std::string iconvName(int cp) {
    switch (cp) {
    case 10000: return "MACINTOSH";
    case 10006: return "MAC-GREEK";  // may be missing; then the fallback applies
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 874: return "CP874";
    case 895: return "CP895";
    case 620: return "CP620";
    default: return "CP" + std::to_string(cp);
    }
}

bool isMultiByte(int cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

class SingleByteCodePage final : public CodePage {
public:
    SingleByteCodePage(int number, iconv_t cd) : CodePage(number) {
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            if (b < 0x80) {
                utf8 = std::string(1, static_cast<char>(b));
            } else {
                char in = static_cast<char>(b);
                char outBuf[sizeof(Utf8Form::bytes)];
                char* inPtr = &in;
                char* outPtr = outBuf;
                std::size_t inLeft = 1, outLeft = sizeof outBuf;
                ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
                    appendUtf8CodePoint(utf8, kReplacement);
                else
                    utf8.assign(outBuf, static_cast<std::size_t>(outPtr - outBuf));
            }
            Utf8Form& form = table_[static_cast<std::size_t>(b)];
            std::memcpy(form.bytes, utf8.data(), utf8.size());
            form.length = static_cast<std::uint8_t>(utf8.size());
        }
    }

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
    // The UTF-8 form of one byte: one character, or U+FFFD.
    struct Utf8Form {
        char bytes[8] = {};
        std::uint8_t length = 0;
    };
    std::array<Utf8Form, 256> table_;
};

class MultiByteCodePage final : public CodePage {
public:
    MultiByteCodePage(int number, iconv_t cd) : CodePage(number), cd_(cd) {}
    ~MultiByteCodePage() override { ::iconv_close(cd_); }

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
                appendUtf8CodePoint(out, kReplacement);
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

std::unique_ptr<CodePage> makeCodePage(int cp) {
    iconv_t cd = ::iconv_open("UTF-8", iconvName(cp).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    if (isMultiByte(cp)) return std::make_unique<MultiByteCodePage>(cp, cd);
    auto page = std::make_unique<SingleByteCodePage>(cp, cd);
    ::iconv_close(cd);
    return page;
}

}  // namespace

const CodePage& CodePage::get(int number) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    std::lock_guard lock(mutex);
    auto it = pages.find(number);
    if (it != pages.end()) return *it->second;
    std::unique_ptr<CodePage> page = makeCodePage(number);
    if (!page) page = makeCodePage(1252);  // glibc always has windows-1252
    return *pages.emplace(number, std::move(page)).first->second;
}

}  // namespace engine

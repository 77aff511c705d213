// Conversion of table text from the table's code page to UTF-8, the text
// form of the whole core. Single-byte code pages go through a 256-entry
// table built once per code page; multi-byte Asian code pages go through
// iconv. Bytes a code page leaves undefined become U+FFFD.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class CodePage {
public:
    virtual ~CodePage() = default;
    // Appends the UTF-8 form of `bytes` to `out`.
    virtual void appendUtf8(std::string& out, std::string_view bytes) const = 0;
    std::string toUtf8(std::string_view bytes) const {
        std::string s;
        appendUtf8(s, bytes);
        return s;
    }
    int number() const { return number_; }

    // The converter for a Windows code page number (437, 866, 1251, 936 ...).
    // Unknown numbers fall back to windows-1252. Converters live for the
    // whole process; the single-byte ones may be used from several threads.
    static const CodePage& get(int codePageNumber);

protected:
    explicit CodePage(int number) : number_(number) {}

private:
    int number_;
};

// Appends the UTF-8 encoding of one Unicode code point.
void appendUtf8CodePoint(std::string& out, char32_t cp);

}  // namespace engine

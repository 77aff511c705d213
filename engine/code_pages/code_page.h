// Conversion of table text from the table's code page to UTF-8, the text
// form of the whole core: the one door every driver's text goes through.
// Single-byte code pages go through a 256-entry table built once per code
// page, from our own tables (code_page_tables.h) for the code pages glibc
// lacks and from iconv for the others; multi-byte code pages go through
// iconv; UTF-8 text is copied. Broken sequences become U+FFFD, and so do
// bytes a code page leaves undefined, except where Windows reads them as
// characters of their own: the undefined bytes 0x80-0x9F of its ANSI code
// pages (windows-1250 to 1258, 874) are the C1 controls of the same number
// (windows-1252 0x81 is U+0081, windows-1251 0x98 U+0098), so that text
// with a stray such byte reads as Windows reads it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class CodePage {
public:
    // The number UTF-8 goes by among the Windows code page numbers.
    static constexpr int kUtf8 = 65001;

    virtual ~CodePage() = default;
    // Appends the UTF-8 form of `bytes` to `out`.
    virtual void appendUtf8(std::string& out, std::string_view bytes) const = 0;
    std::string toUtf8(std::string_view bytes) const {
        std::string s;
        appendUtf8(s, bytes);
        return s;
    }
    // True when every byte is one character on its own, so that text
    // converts byte by byte.
    virtual bool isSingleByte() const { return false; }
    // True when the code page leaves `byte` undefined, though it reads it
    // as a C1 control as Windows does (above).
    virtual bool leavesUndefined(unsigned char /*byte*/) const { return false; }
    // The Windows code page number (437, 866, 1251, 620 ...); 0 for a code
    // page known only by its iconv name.
    int number() const { return number_; }
    // How messages name it: "cp866", "windows-1251", "Mazovia", "KOI8-R".
    const std::string& name() const { return name_; }

    // The converter for a code page number, or nullptr when neither our own
    // tables nor iconv have it. Converters live for the whole process; they
    // may be used from several threads.
    static const CodePage* find(int number);
    // The converter for a table whose text is in code page `number`; an
    // engine error naming the code page and the table when there is none.
    static const CodePage& ofTable(int number, std::string_view tablePath);
    // A code page the program itself relies on (windows-1251 for the page,
    // windows-1252); throws when the C library lacks it.
    static const CodePage& get(int number);
    // A code page as a user names it: a number ("866"), a Windows or IBM
    // name ("cp866", "windows-1251", "ibm437"), one of our own tables
    // ("mazovia", "kamenicky", "mik", "mac-greek") or any iconv name
    // ("KOI8-R", "BIG5", "UTF-8"); nullptr when none of them knows it.
    static const CodePage* named(std::string_view name);

protected:
    CodePage(int number, std::string name) : number_(number), name_(std::move(name)) {}

private:
    int number_;
    std::string name_;
};

}  // namespace engine

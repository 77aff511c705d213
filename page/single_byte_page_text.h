// Text of a single-byte code page straight to page bytes: every byte has
// one page form (its windows-1251 byte, a character reference, or a markup
// entity), worked out once per code page from the general path (the code
// page's UTF-8, then appendPageText), so the two give the same bytes. Each
// character of a single-byte code page converts on its own, which is what
// makes the byte-by-byte table exact.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/code_pages/single_byte_tables.h"

namespace page {

class SingleBytePageText {
public:
    // Made once per code page by engine::singleByteTable.
    explicit SingleBytePageText(const engine::ByteCharacters& characters);

    // Writes `text` at `p` as escaped page text, up to the first byte
    // whose character is U+0000 (where the text as shown ends), and gives
    // the end written. `readable` bytes from text.data() on may be read (at
    // least text.size(): a field's bytes past its text let whole blocks be
    // taken); `p` has room for mostBytes(readable).
    char* write(char* p, std::string_view text, std::size_t readable) const { return writeText(p, text, readable).end; }
    char* write(char* p, std::string_view text) const { return write(p, text, text.size()); }
    // The same for the text of a blank-padded field whose trailing blanks
    // are already dropped: where a NUL ends it, the blanks before the NUL
    // are dropped too.
    char* writeBlankPadded(char* p, std::string_view text, std::size_t readable) const {
        const Written written = writeText(p, text, readable);
        char* end = written.end;
        // Each blank wrote its one-byte form.
        for (std::size_t i = written.taken; i < text.size() && i > 0 && text[i - 1] == ' '; --i)
            end -= forms_[' '].length;
        return end;
    }

    std::size_t mostBytes(std::size_t textBytes) const { return textBytes * longestForm_ + kMostFormBytes; }

private:
    // Long enough for the reference of any character: "&#1114111;".
    static constexpr std::size_t kMostFormBytes = 10;
    struct Form {
        char bytes[kMostFormBytes] = {};
        std::uint8_t length = 0;
        bool endsText = false;
    };
    struct Written {
        char* end;
        // The text's bytes written: fewer than its size where a byte ended it.
        std::size_t taken;
    };

    Written writeText(char* p, std::string_view text, std::size_t readable) const;
    // Bytes `from` to `to` of `text`, one at a time.
    Written writeBytes(char* p, std::string_view text, std::size_t from, std::size_t to) const;
    // Which bytes need a form of their own, for the blocks of writeText().
    void findOwnForms();

    std::array<Form, 256> forms_;
    // The page byte of each byte whose form is one byte; 0 for the others.
    std::array<char, 256> oneByte_{};
    std::size_t longestForm_ = 1;

    // Text mostly stands for itself (ASCII, and all 256 bytes where the
    // code page is the page's own): it is copied in blocks, each checked at
    // once for the few bytes that need a form of their own. Those must be
    // among NUL, the four markup characters and at most two bytes of the
    // upper half, or else the whole upper half.
    bool blocks_ = false;
    bool upperHalfOwnForms_ = false;
    // Each of those bytes of the upper half sixteen times, a block to
    // compare with; NULs where there are fewer.
    using Block = std::array<char, 16>;
    alignas(16) std::array<Block, 2> upperOwnForms_{};
};

}  // namespace page

// Text as the exports write it, byte by byte through tables of 256 forms:
// UTF-8 as it is (a database's text), as the inside of a CSV cell (quotes
// doubled), or as the inside of a JSON string (escaped). One set of tables
// is made for each single-byte code page, from its UTF-8 forms worked out
// once by the code page's own converter, so that the record's bytes go
// straight to their written form; a character of a single-byte code page
// converts on its own, which is what makes the tables exact. UTF-8 text
// (what read() and the memos give) goes through a set whose forms are the
// bytes themselves: the syntax's rules are the same byte for byte. The
// syntaxes: plain (a database's text), CSV, JSON, and PostgreSQL's COPY
// text (backslash, tab and line ends escaped).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/byte_forms.h"
#include "engine/code_pages/single_byte_tables.h"

namespace exports {

enum class TextSyntax : std::uint8_t { Plain, Csv, Json, Copy };

// The forms of the 256 bytes of one encoding in one syntax.
class ByteForms {
public:
    ByteForms(const engine::ByteCharacters& characters, TextSyntax syntax);

    // Writes the forms of `bytes` at `p`, which has room for
    // mostBytes(bytes.size()), and gives the end written. `quoted` is set
    // when a byte's character obliges a CSV cell to stand in quotes.
    char* write(char* p, std::string_view bytes, bool& quoted) const { return forms_.write(p, bytes, quoted); }
    std::size_t mostBytes(std::size_t textBytes) const { return forms_.mostBytes(textBytes); }

private:
    // Each byte's form, marked where it obliges a CSV cell to stand in
    // quotes.
    vel::ByteFormTable forms_;
};

// One encoding's forms in every syntax.
struct TextForms {
    // Made once per single-byte code page by engine::singleByteTable.
    explicit TextForms(const engine::ByteCharacters& characters);

    const ByteForms& in(TextSyntax syntax) const {
        switch (syntax) {
        case TextSyntax::Plain: break;
        case TextSyntax::Csv: return csv;
        case TextSyntax::Json: return json;
        case TextSyntax::Copy: return copy;
        }
        return plain;
    }

    ByteForms plain;
    ByteForms csv;
    ByteForms json;
    ByteForms copy;
};

// The forms of UTF-8 text: every byte stands for itself.
const TextForms& utf8Forms();

}  // namespace exports

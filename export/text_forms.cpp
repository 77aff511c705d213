#include "export/text_forms.h"

#include <string>

namespace exports {

namespace {

// JSON escapes these and the control characters; the rest stand as they are.
std::string jsonForm(char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
    return std::string(1, c);
}

// COPY's text format ends a cell at a tab and a row at a line end, and
// reads a backslash as the start of an escape.
std::string copyForm(char c) {
    switch (c) {
    case '\\': return "\\\\";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return std::string(1, c);
    }
}

bool csvQuotes(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

// A character's form in `syntax`; only the ASCII ones (one UTF-8 byte)
// have a syntax of their own.
std::string formOf(const std::string& utf8, TextSyntax syntax) {
    if (utf8.size() != 1) return utf8;
    switch (syntax) {
    case TextSyntax::Plain: break;
    case TextSyntax::Csv: return utf8 == "\"" ? "\"\"" : utf8;
    case TextSyntax::Json: return jsonForm(utf8[0]);
    case TextSyntax::Copy: return copyForm(utf8[0]);
    }
    return utf8;
}

engine::ByteCharacters bytesAsThemselves() {
    engine::ByteCharacters characters;
    for (std::size_t b = 0; b < characters.size(); ++b) characters[b] = std::string(1, static_cast<char>(b));
    return characters;
}

}  // namespace

ByteForms::ByteForms(const engine::ByteCharacters& characters, TextSyntax syntax) {
    for (std::size_t b = 0; b < characters.size(); ++b) {
        const std::string form = formOf(characters[b], syntax);
        // One character is at most four UTF-8 bytes, an escape six.
        forms_.set(static_cast<unsigned char>(b), form,
                   syntax == TextSyntax::Csv && characters[b].size() == 1 && csvQuotes(characters[b][0]));
    }
}

TextForms::TextForms(const engine::ByteCharacters& characters)
    : plain(characters, TextSyntax::Plain),
      csv(characters, TextSyntax::Csv),
      json(characters, TextSyntax::Json),
      copy(characters, TextSyntax::Copy) {}

const TextForms& utf8Forms() {
    static const TextForms forms(bytesAsThemselves());
    return forms;
}

}  // namespace exports

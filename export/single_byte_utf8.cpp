#include "export/single_byte_utf8.h"

#include <cstring>

namespace exports {

SingleByteUtf8::SingleByteUtf8(const engine::ByteCharacters& characters) {
    for (std::size_t b = 0; b < characters.size(); ++b) {
        const std::string& utf8 = characters[b];
        Form& form = forms_[b];
        // One character is at most four UTF-8 bytes.
        form.length = static_cast<std::uint8_t>(utf8.copy(form.bytes, sizeof form.bytes));
        const auto first = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
        special_[b] =
            utf8.size() == 1 && (first < 0x20 || first == 0x7F || first == '"' || first == ',' || first == '\\');
    }
}

bool SingleByteUtf8::append(std::string& out, std::string_view bytes) const {
    // Room for the longest form of every byte; each form is copied whole
    // and the end moved on by its length.
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * sizeof(Form::bytes));
    char* p = out.data() + start;
    bool special = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const Form& form = forms_[byte];
        std::memcpy(p, form.bytes, sizeof form.bytes);
        p += form.length;
        special |= special_[byte];
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return !special;
}

}  // namespace exports

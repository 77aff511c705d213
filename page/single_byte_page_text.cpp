#include "page/single_byte_page_text.h"

#include <cstring>

#include "page/page_encoding.h"

namespace page {

SingleBytePageText::SingleBytePageText(const engine::ByteCharacters& characters) {
    for (std::size_t b = 0; b < characters.size(); ++b) {
        Form& form = forms_[b];
        const std::string& utf8 = characters[b];
        if (utf8.find('\0') != std::string::npos) {
            form.endsText = true;
            continue;
        }
        std::string pageForm;
        appendPageText(pageForm, utf8, true);
        std::memcpy(form.bytes, pageForm.data(), pageForm.size());
        form.length = static_cast<std::uint8_t>(pageForm.size());
        if (pageForm.size() == 1) oneByte_[b] = pageForm[0];
        longestForm_ = std::max(longestForm_, pageForm.size());
    }
}

char* SingleBytePageText::write(char* p, std::string_view bytes) const {
    // Nearly all text is bytes of one-byte forms (letters, digits, blanks),
    // taken first byte for byte; from the first byte with a longer form on,
    // each byte goes by one fixed-size copy into room for the longest form.
    std::size_t i = 0;
    for (; i < bytes.size(); ++i) {
        const char c = oneByte_[static_cast<unsigned char>(bytes[i])];
        if (c == 0) break;
        p[i] = c;
    }
    p += i;
    for (const char c : bytes.substr(i)) {
        const Form& form = forms_[static_cast<unsigned char>(c)];
        if (form.endsText) break;
        std::memcpy(p, form.bytes, kMostFormBytes);
        p += form.length;
    }
    return p;
}

}  // namespace page

#include "page/single_byte_page_text.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "page/page_encoding.h"

namespace page {

SingleBytePageText::SingleBytePageText(const engine::CodePage& codePage) {
    for (int b = 0; b < 256; ++b) {
        Form& form = forms_[static_cast<std::size_t>(b)];
        const std::string utf8 = codePage.toUtf8(std::string(1, static_cast<char>(b)));
        if (utf8.find('\0') != std::string::npos) {
            form.endsText = true;
            continue;
        }
        std::string pageForm;
        appendPageText(pageForm, utf8, true);
        std::memcpy(form.bytes, pageForm.data(), pageForm.size());
        form.length = static_cast<std::uint8_t>(pageForm.size());
        if (pageForm.size() == 1) oneByte_[static_cast<std::size_t>(b)] = pageForm[0];
        longestForm_ = std::max(longestForm_, pageForm.size());
    }
}

const SingleBytePageText* SingleBytePageText::of(const engine::CodePage& codePage) {
    if (!codePage.isSingleByte()) return nullptr;
    static std::mutex mutex;
    static std::map<const engine::CodePage*, std::unique_ptr<SingleBytePageText>> tables;
    std::lock_guard lock(mutex);
    std::unique_ptr<SingleBytePageText>& table = tables[&codePage];
    if (!table) table = std::make_unique<SingleBytePageText>(codePage);
    return table.get();
}

void SingleBytePageText::append(std::string& out, std::string_view bytes) const {
    // Nearly all text is bytes of one-byte forms (letters, digits, blanks),
    // taken first byte for byte; from the first byte with a longer form on,
    // each byte goes by one fixed-size copy into room for the longest form.
    std::size_t start = out.size();
    out.resize(start + bytes.size());
    std::size_t i = 0;
    for (char* p = out.data() + start; i < bytes.size(); ++i) {
        const char c = oneByte_[static_cast<unsigned char>(bytes[i])];
        if (c == 0) break;
        p[i] = c;
    }
    if (i == bytes.size()) return;
    start += i;
    bytes.remove_prefix(i);
    out.resize(start + bytes.size() * longestForm_ + kMostFormBytes);
    char* p = out.data() + start;
    for (const char c : bytes) {
        const Form& form = forms_[static_cast<unsigned char>(c)];
        if (form.endsText) break;
        std::memcpy(p, form.bytes, kMostFormBytes);
        p += form.length;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace page

#include "export/single_byte_utf8.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace exports {

SingleByteUtf8::SingleByteUtf8(const engine::CodePage& codePage) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = codePage.toUtf8(std::string(1, static_cast<char>(b)));
        Form& form = forms_[static_cast<std::size_t>(b)];
        // One character is at most four UTF-8 bytes.
        form.length = static_cast<std::uint8_t>(utf8.copy(form.bytes, sizeof form.bytes));
        const auto first = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
        special_[static_cast<std::size_t>(b)] =
            utf8.size() == 1 && (first < 0x20 || first == 0x7F || first == '"' || first == ',' || first == '\\');
    }
}

const SingleByteUtf8* SingleByteUtf8::of(const engine::CodePage& codePage) {
    if (!codePage.isSingleByte()) return nullptr;
    static std::mutex mutex;
    static std::map<const engine::CodePage*, std::unique_ptr<SingleByteUtf8>> tables;
    std::lock_guard lock(mutex);
    std::unique_ptr<SingleByteUtf8>& table = tables[&codePage];
    if (!table) table = std::make_unique<SingleByteUtf8>(codePage);
    return table.get();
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

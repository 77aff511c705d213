// A table of the written forms of the 256 bytes of a single-byte encoding,
// through which text goes straight from a record's bytes to its written
// form, one store a byte. Each form is at most kFormBytes long and copied
// whole, the end moved on by its length; each byte may carry a mark the
// writer wants to know of (a CSV cell's quotes, a page block's escape).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vel {

class ByteFormTable {
public:
    // The room of a form, copied whole: more than the longest a writer
    // needs (a JSON escape "\u001f", a character's UTF-8).
    static constexpr std::size_t kFormBytes = 8;

    // Sets the form of `byte` (cut to kFormBytes) and its mark.
    void set(unsigned char byte, std::string_view form, bool marked) {
        const std::size_t length = std::min(form.size(), kFormBytes);
        std::copy_n(form.data(), length, forms_[byte].data());
        lengths_[byte] = static_cast<std::uint8_t>(length);
        marks_[byte] = marked;
        longest_ = std::max(longest_, length);
    }

    // Writes the forms of `bytes` at `p`, which has room for
    // mostBytes(bytes.size()), and gives the end written; `marked` is set
    // when any byte written carries the mark.
    char* write(char* p, std::string_view bytes, bool& marked) const {
        bool any = false;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            std::memcpy(p, forms_[byte].data(), kFormBytes);
            p += lengths_[byte];
            any |= marks_[byte];
        }
        marked = any;
        return p;
    }
    std::size_t mostBytes(std::size_t textBytes) const { return textBytes * longest_ + kFormBytes; }

private:
    std::array<std::array<char, kFormBytes>, 256> forms_{};
    std::array<std::uint8_t, 256> lengths_{};
    std::array<bool, 256> marks_{};
    std::size_t longest_ = 1;
};

}  // namespace vel

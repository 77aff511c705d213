#include "common/binary_text.h"

#include <sodium.h>

// libsodium's codecs keep no state of their own, so they need no
// sodium_init(), which would set up its random numbers for nothing.

namespace vel {

namespace {

unsigned char* byteData(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

}  // namespace

void appendBase64(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    // The codec ends its text with a NUL, which the string then drops.
    const std::size_t room = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(start + room);
    sodium_bin2base64(out.data() + start, room, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
}

std::optional<std::string> bytesOfBase64(std::string_view text) {
    // The codec wants to be told whether the padding is there; writers that
    // leave it out are read too.
    const int variant = text.ends_with('=') ? sodium_base64_VARIANT_ORIGINAL : sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
    std::string bytes(text.size() / 4 * 3 + 2, '\0');
    std::size_t length = 0;
    // Without an end pointer to report to, the codec refuses any character
    // it does not read.
    if (sodium_base642bin(byteData(bytes), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr, variant) !=
        0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

std::optional<std::string> bytesOfHexDigits(std::string_view digits) {
    std::string bytes(digits.size() / 2, '\0');
    std::size_t length = 0;
    if (digits.size() % 2 != 0 ||
        sodium_hex2bin(byteData(bytes), bytes.size(), digits.data(), digits.size(), nullptr, &length, nullptr) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

}  // namespace vel

// Binary values written as text: base64 (RFC 4648's standard alphabet) and
// hexadecimal digits. The readers refuse text that is not wholly of its
// form rather than skipping what does not belong, so a damaged value is
// reported instead of read as other bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Appends `bytes` as base64 with its padding.
void appendBase64(std::string& out, std::string_view bytes);

// The bytes that base64 `text` holds, padded or not; nothing when it holds
// any other character (a blank too), padding where none belongs, or a last
// character with bits that hold no byte.
std::optional<std::string> bytesOfBase64(std::string_view text);

// The bytes that hexadecimal `digits` (either case, two a byte) hold;
// nothing for an odd count or any other character.
std::optional<std::string> bytesOfHexDigits(std::string_view digits);

}  // namespace vel

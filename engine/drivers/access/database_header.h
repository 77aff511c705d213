// The first page of an Access database, its database definition page, as
// the driver reads it before any reader process sees the file: the format,
// the encoding key that says whether the other pages are encrypted, the
// database password and, in an encrypted Access 2007+ database, the
// description of its encryption.
#pragma once

#include <cstdint>
#include <string>

#include "engine/byte_reader.h"

namespace engine::access {

constexpr std::uint8_t kFormatJet3 = 0;
constexpr std::uint8_t kFormatJet4 = 1;

struct DatabaseHeader {
    std::uint8_t format = 0;
    // Little-endian; zero: the pages are stored as they are.
    std::uint32_t encodingKey = 0;
    // The database password as stored, without its masks, up to its first
    // zero byte (Jet 3) or zero unit (Jet 4 and later): bytes in the code page
    // `codePage` (Jet 3) or UTF-16LE. Empty when the database has none.
    std::string password;
    int codePage = 0;
    // The encryption's description (ACE, when the pages are encrypted):
    // points into the page.
    Bytes encryption;
    bool isAce() const { return format > kFormatJet4; }
};

// The header of the page `head` (at least the header's bytes: the caller
// checked the signature and the format byte). Throws EDBEngineError naming
// `path` when an encryption description runs past the page.
DatabaseHeader readDatabaseHeader(Bytes head, const std::string& path);

// The bytes of a password typed or read from a file (UTF-8) as an Access
// 2000 or later database keeps it, UTF-16LE; `most` characters at most.
std::string utf16Password(std::string_view utf8, std::size_t most);

}  // namespace engine::access

// FORMAT (page 0; little-endian)
//
//   Off    Size  Meaning
//   0x00   4     00 01 00 00: page type 0 (database definition page), then 1
//   0x04   16    "Standard Jet DB" + 00, or "Standard ACE DB" + 00
//   0x14   1     format: 0 Jet 3 (2048-byte pages); 1 Jet 4; 2..6 ACE (4096-byte pages)
//   0x18   126   masked (Jet 4 and ACE: 128 bytes): XORed with RC4's key
//                stream for the key C7 DA 39 6B; within it:
//   0x3C   2       the code page of the database's text
//   0x3E   4       the encoding key: not 0 when the pages after this one are
//                  encrypted (below)
//   0x42   20      the database password: Jet 3 bytes in the code page;
//          40      Jet 4 and ACE UTF-16LE, byte i also XORed with byte i % 4
//                  of the creation date's whole days as an i32. Zeros follow
//                  it; all zeros: no password
//   0x72   8       Jet 4 and ACE: the creation date, a double of days since
//                  30 Dec 1899
//   0x299  2     ACE with an encoding key: n, the length of the encryption's
//   0x29B  n     description (office_encryption.h), which starts with its
//                version, u16 major and u16 minor
//
// Jet 3 and Jet 4 encrypt each later page with RC4 alone, its key the
// encoding key XORed with the page number (both as u32 LE): libmdb undoes
// that itself, and needs no password for it. The database password of a
// Jet database keys nothing; Access asks for it, and so does this program
// when one is given (the real files: every one of them decodes to an empty
// password only with the creation date's mask taken off). ACE encrypts each
// later page with a key made from the password (office_encryption.h).
#include "engine/drivers/access/database_header.h"

#include <nettle/arcfour.h>

#include <array>
#include <cmath>

#include "common/secret.h"
#include "common/utf8.h"
#include "engine/engine_error.h"

namespace engine::access {

namespace {

constexpr std::size_t kMaskedOffset = 0x18;
constexpr std::size_t kJet3MaskedSize = 126;
constexpr std::size_t kJet4MaskedSize = 128;
constexpr std::array<std::uint8_t, 4> kMaskKey{0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kCodePageOffset = 0x3C;
constexpr std::size_t kEncodingKeyOffset = 0x3E;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kJet3PasswordSize = 20;
constexpr std::size_t kJet4PasswordSize = 40;
constexpr std::size_t kCreationDateOffset = 0x72;
constexpr std::size_t kEncryptionSizeOffset = 0x299;
constexpr std::size_t kEncryptionOffset = kEncryptionSizeOffset + 2;

// The masked area of `head`, unmasked.
std::array<std::uint8_t, kJet4MaskedSize> unmasked(Bytes head, std::size_t size) {
    std::array<std::uint8_t, kJet4MaskedSize> area{};
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, kMaskKey.size(), kMaskKey.data());
    arcfour_crypt(&rc4, size, area.data(), head.data() + kMaskedOffset);
    return area;
}

// The stored password, its creation-date mask taken off in Jet 4 and ACE.
std::string storedPassword(const std::uint8_t* area, bool jet3) {
    const std::uint8_t* field = area + (kPasswordOffset - kMaskedOffset);
    std::string password;
    if (jet3) {
        for (std::size_t i = 0; i < kJet3PasswordSize && field[i] != 0; ++i) password.push_back(static_cast<char>(field[i]));
        return password;
    }
    std::array<std::uint8_t, 4> mask{};
    const double created = doubleFromBits(readLe64(area + (kCreationDateOffset - kMaskedOffset)));
    // A date no writer makes masks nothing rather than overflowing the i32.
    if (std::isfinite(created) && std::fabs(created) < 2e9) {
        const auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
        for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(days >> (8 * i));
    }
    for (std::size_t i = 0; i + 1 < kJet4PasswordSize; i += 2) {
        const auto low = static_cast<char>(field[i] ^ mask[i % 4]);
        const auto high = static_cast<char>(field[i + 1] ^ mask[(i + 1) % 4]);
        if (low == 0 && high == 0) break;
        password.push_back(low);
        password.push_back(high);
    }
    return password;
}

}  // namespace

DatabaseHeader readDatabaseHeader(Bytes head, const std::string& path) {
    DatabaseHeader header;
    header.format = head[0x14];
    const bool jet3 = header.format == kFormatJet3;
    std::array<std::uint8_t, kJet4MaskedSize> area = unmasked(head, jet3 ? kJet3MaskedSize : kJet4MaskedSize);
    header.codePage = readLe16(area.data() + (kCodePageOffset - kMaskedOffset));
    header.encodingKey = readLe32(area.data() + (kEncodingKeyOffset - kMaskedOffset));
    header.password = storedPassword(area.data(), jet3);
    vel::wipe(area.data(), area.size());
    if (header.isAce() && header.encodingKey != 0) {
        const std::size_t size = readLe16(head.data() + kEncryptionSizeOffset);
        if (kEncryptionOffset + size > head.size()) tableDamaged("encryption header (longer than its page)", path);
        header.encryption = head.subspan(kEncryptionOffset, size);
    }
    return header;
}

std::string utf16Password(std::string_view utf8, std::size_t most) {
    std::u32string characters = vel::utf32FromUtf8(utf8);
    if (characters.size() > most) characters.resize(most);
    std::string bytes;
    bytes.reserve(4 * characters.size());
    const auto unit = [&](char32_t u) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (const char32_t c : characters) {
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    vel::wipe(characters.data(), characters.size() * sizeof(char32_t));
    return bytes;
}

}  // namespace engine::access

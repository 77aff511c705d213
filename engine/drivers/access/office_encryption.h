// The encryption of an Access 2007+ database made with a password: the
// description in its first page (database_header.h) says how; the password
// makes the key that each later page is decrypted with. The password is
// checked and the key made in the driver's process; the key alone goes to
// the reader process, which decrypts the pages as libmdb reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/byte_reader.h"

namespace engine::access {

// How one database's pages are decrypted. Holds key material: wiped when
// it goes, never copied.
class PageKey {
public:
    enum class Cipher : std::uint8_t { Rc4 = 1, AesCbc = 2, AesEcb = 3 };

    PageKey(Cipher cipher, std::uint32_t encodingKey, std::string key, std::string salt, std::string hash,
            std::size_t keySize);
    ~PageKey();
    PageKey(const PageKey&) = delete;
    PageKey& operator=(const PageKey&) = delete;

    // Decrypts page `page` (not the first, which is never encrypted) in place.
    void decrypt(std::uint32_t page, std::uint8_t* bytes, std::size_t size) const;

    // The key as the reader process is sent it; the caller wipes the bytes.
    std::string serialize() const;
    // A key sent by serialize(); null for bytes it does not make.
    static std::unique_ptr<PageKey> parse(std::string_view bytes);

private:
    Cipher cipher_;
    std::uint32_t encodingKey_;
    std::string key_;   // RC4: the hash of salt and password; AES CBC: the secret key; AES ECB: the spun hash
    std::string salt_;  // AES: the salt of the page IVs
    std::string hash_;  // AES: the hash algorithm of the IVs, by its name in the description
    std::size_t keySize_;  // RC4, AES ECB: the bytes of each page's key that are used
};

// What the description `encryption` names, for messages.
std::string encryptionName(Bytes encryption);

// The key of the pages of the database at `path`, whose encryption
// `encryption` describes and whose encoding key is `encodingKey`, made
// from `password` (UTF-8). Throws EDBEngineError naming the file when the
// password does not open it (WrongPassword), when it is encrypted in a way
// this program does not read (Unsupported) or when the description is
// damaged.
std::unique_ptr<PageKey> unlockPages(Bytes encryption, std::uint32_t encodingKey, std::string_view password,
                                     const std::string& path);

}  // namespace engine::access

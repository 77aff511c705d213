/*
 * Turns an open Access database into a password-locked one, wholly in memory: the file is read,
 * changed and written out under another path. The Jet locks put the password itself into the
 * masked area of the first page, and one of them also encrypts the later pages. The other locks
 * write a description of the encryption into the first page, with a verifier for the password, and
 * encrypt the later pages with keys that belong to that description. Whichever way pages are
 * encrypted, the first page carries the encoding key, and a page's number is mixed into its key or
 * initialization vector. Salts, verifiers and keys are fixed, so the same input gives the same
 * output.
 */
#include "support/locked_access_database.h"

#include <gtest/gtest.h>
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace testing_support {

namespace {

using Buffer = std::vector<std::uint8_t>;

constexpr std::size_t kMaskStart = 0x18;
// Written at 0x3E of the first page and XORed with the page number for each later page: page 1
// gets 0x5A3C9E16. What is stored and what the pages use must be the same value, or no reader can
// derive the page keys.
constexpr std::uint32_t kEncodingKey = 0x5A3C9E17;

void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
Buffer le32(std::uint32_t v) {
    Buffer b(4);
    putLe32(b.data(), v);
    return b;
}
Buffer cat(const Buffer& a, const Buffer& b) {
    Buffer out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
Buffer bytesOf(const std::string& s) { return Buffer(s.begin(), s.end()); }

// RC4 is its own inverse, so this both encrypts and decrypts. The key is set afresh on each call,
// so every call starts at the beginning of the key stream.
Buffer rc4Stream(const Buffer& key, Buffer data) {
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, key.size(), key.data());
    arcfour_crypt(&rc4, data.size(), data.data(), data.data());
    return data;
}

Buffer sha1(const Buffer& data) {
    sha1_ctx c;
    sha1_init(&c);
    sha1_update(&c, data.size(), data.data());
    Buffer out(SHA1_DIGEST_SIZE);
    sha1_digest(&c, out.size(), out.data());
    return out;
}
Buffer sha512(const Buffer& data) {
    sha512_ctx c;
    sha512_init(&c);
    sha512_update(&c, data.size(), data.data());
    Buffer out(SHA512_DIGEST_SIZE);
    sha512_digest(&c, out.size(), out.data());
    return out;
}

// Password characters as UTF-16LE (the tests' passwords are ASCII or Latin-1 in UTF-8).
Buffer utf16(const std::string& utf8) {
    Buffer out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        // A lead byte from 0xC0 up is joined with the byte after it, as in a two-byte sequence: C3
        // A9 gives (3 << 6) | 0x29 = 0xE9, written as E9 00. Longer sequences are not handled.
        if (c >= 0xC0 && i + 1 < utf8.size()) code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        out.push_back(static_cast<std::uint8_t>(code & 0xFF));
        out.push_back(static_cast<std::uint8_t>(code >> 8));
    }
    return out;
}

// The masked area of the first page, XORed with the fixed key's stream:
// applying it twice leaves the page as it was.
void toggleMask(Buffer& file, std::size_t size) {
    // Encrypting zeros yields the bare key stream, which the loop then XORs over the page.
    const Buffer stream = rc4Stream({0xC7, 0xDA, 0x39, 0x6B}, Buffer(size, 0));
    for (std::size_t i = 0; i < size; ++i) file[kMaskStart + i] ^= stream[i];
}

// Works on the fields of the first page between two calls of toggleMask: the first lays them open,
// the second covers them again. The password, the creation date and the encoding key all lie
// inside the masked area, so they must be read and written between the two, and both calls need
// the same size.
void setJetPassword(Buffer& file, const std::string& password, bool encodePages) {
    // A zero version byte means Jet 3, which has pages of 2048 bytes and a mask two bytes shorter.
    // The byte lies before kMaskStart, so it can be read with the mask on.
    const bool jet3 = file[0x14] == 0;
    const std::size_t pageSize = jet3 ? 2048 : 4096;
    toggleMask(file, jet3 ? 126 : 128);
    std::uint8_t* field = &file[0x42];
    if (jet3) {
        std::memset(field, 0, 20);
        // Jet 3 keeps the password as plain bytes in a field of 20; a longer one is cut, a shorter
        // one is followed by the zeros just set.
        std::memcpy(field, password.data(), std::min<std::size_t>(password.size(), 20));
    } else {
        double created;
        std::memcpy(&created, &file[0x72], sizeof created);
        // Only the whole days of the creation date count; the cast drops the time of day.
        const auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
        Buffer value = utf16(password);
        // Cuts or pads to 20 UTF-16 units. The padding is XORed below as well, so unused space
        // shows the day number's bytes and not zeros.
        value.resize(40, 0);
        // The four bytes of the day number repeat over the field, lowest first. With day 36526
        // (0x8EAE), the letter a, 61 00, becomes CF 8E.
        for (std::size_t i = 0; i < 40; ++i) field[i] = static_cast<std::uint8_t>(value[i] ^ (days >> (8 * (i % 4))));
    }
    if (encodePages) putLe32(&file[0x3E], kEncodingKey);
    toggleMask(file, jet3 ? 126 : 128);
    if (!encodePages) return;
    // Starts at 1 because the first page must stay readable without the key. Each slice takes a
    // full page, so the file's length must be a multiple of the page size.
    for (std::size_t page = 1; page * pageSize < file.size(); ++page) {
        Buffer bytes(file.begin() + page * pageSize, file.begin() + (page + 1) * pageSize);
        bytes = rc4Stream(le32(kEncodingKey ^ static_cast<std::uint32_t>(page)), bytes);
        std::copy(bytes.begin(), bytes.end(), file.begin() + page * pageSize);
    }
}

// The description written at 0x299, its length before it.
void putDescription(Buffer& file, const Buffer& description) {
    // Leaves room for 3429 bytes, up to the end of the 4096-byte first page. A longer description
    // fails the test and returns before a byte is written, as it would run into the second page.
    ASSERT_LE(0x29B + description.size(), 4096u);
    file[0x299] = static_cast<std::uint8_t>(description.size() & 0xFF);
    file[0x29A] = static_cast<std::uint8_t>(description.size() >> 8);
    std::copy(description.begin(), description.end(), file.begin() + 0x29B);
}

void append(Buffer& to, const Buffer& more) { to.insert(to.end(), more.begin(), more.end()); }

// The EncryptionHeader of RC4 CryptoAPI and standard encryption.
Buffer cryptoApiHeader(std::uint32_t flags, std::uint32_t algorithm, std::uint32_t keyBits, std::uint32_t provider,
                       const char16_t* providerName) {
    // Eight 32-bit fields, 32 bytes in all, then the provider's name in UTF-16LE with a two-byte
    // terminator. Writing a zero as each high byte limits the name to ASCII.
    Buffer header;
    append(header, le32(flags));
    append(header, le32(0));  // size extra
    append(header, le32(algorithm));
    append(header, le32(0x8004));  // SHA-1
    append(header, le32(keyBits));
    append(header, le32(provider));
    append(header, le32(0));
    append(header, le32(0));
    for (const char16_t* c = providerName; *c; ++c) append(header, {static_cast<std::uint8_t>(*c), 0});
    append(header, {0, 0});
    return header;
}

// Their EncryptionInfo: version `major`.2, the header, and the verifier
// `sealed` (16 bytes, then its encrypted hash).
Buffer cryptoApiInfo(std::uint8_t major, std::uint32_t flags, const Buffer& header, const Buffer& salt,
                     const Buffer& sealed) {
    Buffer info{major, 0, 2, 0};
    append(info, le32(flags));
    // The header's length varies with the provider's name, so a reader needs it to find the salt
    // behind the header.
    append(info, le32(static_cast<std::uint32_t>(header.size())));
    append(info, header);
    append(info, le32(16));
    append(info, salt);
    append(info, Buffer(sealed.begin(), sealed.begin() + 16));
    // The length of the SHA-1 hash itself, which is also right for AES: there the stored hash
    // takes 32 bytes, 20 of hash and 12 of padding.
    append(info, le32(20));
    append(info, Buffer(sealed.begin() + 16, sealed.end()));
    return info;
}

// RC4 CryptoAPI: MS-OFFCRYPTO's EncryptionInfo with version 4.2.
Buffer rc4CryptoApiDescription(const Buffer& salt, const Buffer& password, std::size_t keyBits, Buffer& baseHash) {
    // Key bits 0 from a base provider: its default, 40.
    const Buffer header =
        keyBits == 40 ? cryptoApiHeader(0x04, 0x6801, 0, 1, u"Microsoft Base Cryptographic Provider v1.0")
                      : cryptoApiHeader(0x04, 0x6801, 128, 1, u"Microsoft Enhanced Cryptographic Provider v1.0");
    // Handed back through the reference because the caller derives the page keys from it; the
    // password is not needed again.
    baseHash = sha1(cat(salt, password));
    // The verifier uses block number 0, while pages use the encoding key XORed with their number.
    Buffer key = sha1(cat(baseHash, le32(0)));
    key.resize(keyBits / 8);
    // A 40-bit key is 5 bytes of hash followed by 11 zeros. RC4's key setup depends on the key's
    // length, so 5 bytes alone would give another stream.
    if (keyBits == 40) key.resize(16, 0);
    Buffer verifier(16);
    for (std::size_t i = 0; i < verifier.size(); ++i) verifier[i] = static_cast<std::uint8_t>(i * 37 + 11);
    // The verifier and its hash are encrypted in one call, so the hash uses the key stream from
    // byte 16 on. Encrypting them separately would restart the stream and give a hash that does
    // not match.
    return cryptoApiInfo(4, 0x04, header, salt, rc4Stream(key, cat(verifier, sha1(verifier))));
}

// The standard encryption's key of block `block`, from the spun hash.
Buffer standardKey(const Buffer& spun, std::uint32_t block) {
    const Buffer h = sha1(cat(spun, le32(block)));
    // The 20-byte hash is XORed into the start of two 64-byte blocks; the other 44 bytes keep
    // their filler.
    Buffer inner(64, 0x36), outer(64, 0x5C);
    for (std::size_t i = 0; i < h.size(); ++i) {
        inner[i] ^= h[i];
        outer[i] ^= h[i];
    }
    Buffer key = cat(sha1(inner), sha1(outer));
    // The two hashes make 40 bytes, of which AES-128 takes 16, so the key comes from the first
    // hash alone.
    key.resize(16);
    return key;
}

// Encrypts in place, each 16-byte block by itself. The size must be a multiple of 16, as the 48
// bytes of the verifier and the 4096 of a page are.
void aesEcbEncrypt(const Buffer& key, std::uint8_t* data, std::size_t size) {
    aes128_ctx aes;
    nettle_aes128.set_encrypt_key(&aes, key.data());
    nettle_aes128.encrypt(&aes, size, data, data);
}

// Standard: MS-OFFCRYPTO's EncryptionInfo with version 3.2, AES-128.
Buffer standardDescription(const Buffer& salt, const Buffer& password, Buffer& spun) {
    spun = sha1(cat(salt, password));
    // Each round hashes the counter followed by the previous result; the counter's place and its
    // start at 0 both affect the key.
    for (std::uint32_t i = 0; i < 50000; ++i) spun = sha1(cat(le32(i), spun));
    Buffer verifier(16);
    for (std::size_t i = 0; i < verifier.size(); ++i) verifier[i] = static_cast<std::uint8_t>(200 - i * 5);
    Buffer sealed = cat(verifier, sha1(verifier));
    // 16 bytes of verifier and 20 of hash make 36, padded with zeros to three AES blocks.
    sealed.resize(48, 0);
    aesEcbEncrypt(standardKey(spun, 0), sealed.data(), sealed.size());
    return cryptoApiInfo(3, 0x24,
                         cryptoApiHeader(0x24, 0x660E, 128, 0x18, u"Microsoft Enhanced RSA and AES Cryptographic Provider"),
                         salt, sealed);
}

// Takes the initialization vector by value because CBC encryption overwrites it as it goes. The
// caller's salt thus stays unchanged for the next value sealed with it.
void aesCbcEncrypt(const Buffer& key, Buffer iv, std::uint8_t* data, std::size_t size) {
    aes256_ctx aes;
    nettle_aes256.set_encrypt_key(&aes, key.data());
    cbc_encrypt(&aes, nettle_aes256.encrypt, AES_BLOCK_SIZE, iv.data(), size, data, data);
}

std::string base64(const Buffer& b) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(b.size()), '\0');
    base64_encode_raw(out.data(), b.size(), b.data());
    return out;
}

// Shortens as well as pads: both uses here cut a 64-byte SHA-512 hash, to 32 bytes for a key and
// to 16 for an initialization vector.
Buffer fit(Buffer b, std::size_t size) {
    b.resize(size, 0x36);
    return b;
}

// Agile: MS-OFFCRYPTO's EncryptionInfo with version 4.4.
Buffer agileDescription(const Buffer& password, const Buffer& secretKey, const Buffer& pageSalt) {
    // Also written to the XML as spinCount, so a reader repeats the same number of rounds.
    constexpr std::uint32_t kSpins = 1000;
    const Buffer salt{0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F};
    Buffer h = sha512(cat(salt, password));
    for (std::uint32_t i = 0; i < kSpins; ++i) h = sha512(cat(le32(i), h));
    // Encrypts one value for the XML under a key made from the spun password hash and a block
    // constant. The three constants below give the verifier, its hash and the secret key different
    // keys, though all share the salt as initialization vector.
    const auto sealed = [&](const Buffer& block, Buffer value) {
        // Rounds up to whole AES blocks: 20 bytes would become 32. The 16, 64 and 32 bytes passed
        // below stay as they are.
        value.resize((value.size() + 15) / 16 * 16, 0);
        aesCbcEncrypt(fit(sha512(cat(h, block)), 32), salt, value.data(), value.size());
        return base64(value);
    };
    Buffer verifier(16);
    for (std::size_t i = 0; i < verifier.size(); ++i) verifier[i] = static_cast<std::uint8_t>(0xA0 + i * 3);
    const std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\r\n"
        R"(<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" )"
        R"(xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        R"(<keyData saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" )"
        R"(cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue=")" + base64(pageSalt) + R"("/>)"
        R"(<dataIntegrity encryptedHmacKey="AAAA" encryptedHmacValue="AAAA"/>)"
        R"(<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        R"(<p:encryptedKey spinCount=")" + std::to_string(kSpins) +
        R"(" saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" )"
        R"(cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue=")" + base64(salt) +
        R"(" encryptedVerifierHashInput=")" + sealed({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}, verifier) +
        R"(" encryptedVerifierHashValue=")" + sealed({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}, sha512(verifier)) +
        R"(" encryptedKeyValue=")" + sealed({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}, secretKey) +
        R"("/></keyEncryptor></keyEncryptors></encryption>)";
    Buffer info{4, 0, 4, 0};
    append(info, le32(0x40));
    // The XML follows without a length of its own; its end is known only from the length that
    // putDescription stores.
    append(info, bytesOf(xml));
    return info;
}

void encryptAcePages(Buffer& file, AccessLock lock, const std::string& password) {
    ASSERT_GE(file[0x14], 2) << "not an Access 2007+ database";
    toggleMask(file, 128);
    putLe32(&file[0x3E], kEncodingKey);
    toggleMask(file, 128);
    const Buffer pw = utf16(password);
    const Buffer salt{0x91, 0x08, 0x5C, 0xE3, 0x47, 0x2A, 0xB6, 0x10, 0x7F, 0xC4, 0x39, 0xDD, 0x62, 0x05, 0x8E, 0xF1};
    const std::size_t pageSize = 4096;
    if (lock == AccessLock::Agile) {
        // The pages are encrypted with this secret key, not with one made from the password, which
        // only seals the secret key in the description. The page salt is stored openly there, as
        // the saltValue of keyData.
        Buffer secretKey(32), pageSalt(16);
        for (std::size_t i = 0; i < 32; ++i) secretKey[i] = static_cast<std::uint8_t>(i * 7 + 3);
        for (std::size_t i = 0; i < 16; ++i) pageSalt[i] = static_cast<std::uint8_t>(0x55 ^ i);
        putDescription(file, agileDescription(pw, secretKey, pageSalt));
        for (std::size_t page = 1; page * pageSize < file.size(); ++page) {
            // The page number enters the initialization vector and not the key, so pages with
            // equal contents still encrypt differently.
            const Buffer iv = fit(sha512(cat(pageSalt, le32(kEncodingKey ^ static_cast<std::uint32_t>(page)))), 16);
            aesCbcEncrypt(secretKey, iv, &file[page * pageSize], pageSize);
        }
        return;
    }
    if (lock == AccessLock::StandardAes) {
        Buffer spun;
        putDescription(file, standardDescription(salt, pw, spun));
        for (std::size_t page = 1; page * pageSize < file.size(); ++page)
            aesEcbEncrypt(standardKey(spun, kEncodingKey ^ static_cast<std::uint32_t>(page)), &file[page * pageSize],
                          pageSize);
        return;
    }
    const std::size_t keyBits = lock == AccessLock::Rc4CryptoApi40 ? 40 : 128;
    Buffer baseHash;
    putDescription(file, rc4CryptoApiDescription(salt, pw, keyBits, baseHash));
    for (std::size_t page = 1; page * pageSize < file.size(); ++page) {
        // The same steps as for the verifier's key, with the page's block number in place of 0, so
        // the two must be changed together.
        Buffer key = sha1(cat(baseHash, le32(kEncodingKey ^ static_cast<std::uint32_t>(page))));
        key.resize(keyBits / 8);
        if (keyBits == 40) key.resize(16, 0);
        const Buffer bytes =
            rc4Stream(key, Buffer(file.begin() + page * pageSize, file.begin() + (page + 1) * pageSize));
        std::copy(bytes.begin(), bytes.end(), file.begin() + page * pageSize);
    }
}

}  // namespace

const char* lockName(AccessLock lock) {
    switch (lock) {
    case AccessLock::JetPassword: return "Jet database password";
    case AccessLock::JetPasswordEncoded: return "Jet database password, pages encoded";
    case AccessLock::Rc4CryptoApi: return "RC4 CryptoAPI, 128 bits";
    case AccessLock::Rc4CryptoApi40: return "RC4 CryptoAPI, 40 bits";
    case AccessLock::Agile: return "agile";
    case AccessLock::StandardAes: return "standard AES";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

void writeLockedDatabase(const std::filesystem::path& plain, const std::filesystem::path& locked, AccessLock lock,
                         const std::string& password) {
    const std::string contents = readFile(plain);
    Buffer file(contents.begin(), contents.end());
    switch (lock) {
    case AccessLock::JetPassword: setJetPassword(file, password, false); break;
    case AccessLock::JetPasswordEncoded: setJetPassword(file, password, true); break;
    // The four Access 2007+ locks, which encryptAcePages tells apart itself.
    default: encryptAcePages(file, lock, password); break;
    }
    writeFile(locked, std::string(file.begin(), file.end()));
}

}  // namespace testing_support

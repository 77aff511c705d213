// FORMAT (the description at 0x29B of the first page; little-endian)
//
//   Off  Size  Meaning
//   0    2+2   version, major and minor: 4.4 agile; 2.2, 3.2 or 4.2 with
//              flag 0x04 (CryptoAPI): RC4 CryptoAPI, or with flag 0x20 (AES)
//              too, standard encryption
//
//   RC4 CryptoAPI
//   4    4     flags again
//   8    4     h, the size of the header that follows
//   12   h     header: u32 flags, u32 size extra, u32 algorithm (0x6801 RC4,
//              or 0), u32 hash algorithm (0x8004 SHA-1, or 0), u32 key bits
//              (0: 40 from a "base" provider or none named, else 128), u32
//              provider type, 2 x u32 reserved, the provider's name in
//              UTF-16LE, ending in a 00 00 unit
//   12+h 4     salt size: 16
//        16    salt
//        16    verifier, encrypted
//        4     verifier hash size: 20
//        20    the verifier's SHA-1, encrypted
//
//     H0 = SHA-1(salt + password as UTF-16LE); the key of block b is the
//     first key-bits / 8 bytes of SHA-1(H0 + b as u32), a 40-bit key padded
//     with zeros to 16 bytes. The verifier and then its hash are decrypted
//     with one RC4 stream of block 0's key; the password is right when the
//     one is the other's SHA-1. Page p is RC4-encrypted whole with the key of
//     block (encoding key XOR p).
//
//   Standard: as RC4 CryptoAPI, but for the algorithm (0x660E, 0x660F or
//   0x6610: AES-128, -192 or -256; 0: AES-128) and the verifier's hash,
//   encrypted in 32 bytes.
//
//     H = SHA-1(salt + password as UTF-16LE), then 50 000 times
//     H = SHA-1(i as u32 + H) for i from 0; the key of block b is the first
//     key-bits / 8 bytes of SHA-1(64 x 36 XOR Hb) + SHA-1(64 x 5C XOR Hb),
//     where Hb = SHA-1(H + b as u32). The verifier and its hash are
//     AES-ECB-decrypted with block 0's key; page p whole with the key of
//     block (encoding key XOR p).
//
//   Agile
//   4    4     reserved: 0x40
//   8    ...   XML (UTF-8): <keyData saltSize blockSize keyBits hashSize
//              cipherAlgorithm cipherChaining hashAlgorithm saltValue/>, and
//              in a key encryptor of the password URI, <p:encryptedKey
//              spinCount saltSize blockSize keyBits hashSize cipherAlgorithm
//              cipherChaining hashAlgorithm saltValue
//              encryptedVerifierHashInput encryptedVerifierHashValue
//              encryptedKeyValue/>; binary values in base64
//
//     Of the encrypted key: H = hash(salt + password as UTF-16LE), then
//     spinCount times H = hash(i as u32 + H) for i from 0; the key for the
//     block key B is hash(H + B), cut to keyBits / 8 bytes or padded with
//     0x36. With the IV the salt (cut or padded likewise to blockSize), each
//     of the three values is AES-CBC-decrypted with the key for its block key:
//     FE A7 D2 76 3B 4B 9E 79 the verifier (saltSize bytes), D7 AA 0F 6D 30 61
//     34 4E its hash (hashSize bytes), 14 6E 0B E7 AB AC D0 D6 the secret key
//     (keyData's keyBits / 8 bytes). The password is right when the hash is
//     the verifier's. Page p is AES-CBC-decrypted whole with the secret key,
//     its IV keyData's hash(keyData's salt + (encoding key XOR p) as u32), cut
//     or padded with 0x36 to its block size.
#include "engine/drivers/access/office_encryption.h"

#include <expat.h>
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <vector>

#include "common/ascii_case.h"
#include "common/secret.h"
#include "engine/drivers/access/database_header.h"
#include "engine/engine_error.h"

namespace engine::access {

namespace {

constexpr std::uint32_t kCryptoApiFlag = 0x04;
constexpr std::uint32_t kAesFlag = 0x20;
constexpr std::uint32_t kRc4Algorithm = 0x6801;
constexpr std::uint32_t kAes128Algorithm = 0x660E;
constexpr std::uint32_t kAes192Algorithm = 0x660F;
constexpr std::uint32_t kAes256Algorithm = 0x6610;
constexpr std::uint32_t kStandardSpinCount = 50000;
constexpr std::uint32_t kSha1Algorithm = 0x8004;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kVerifierSize = 16;
constexpr std::size_t kSha1Size = 20;
constexpr std::size_t kRc4PaddedKeySize = 16;
constexpr std::size_t kAesBlockSize = 16;
constexpr std::uint32_t kAgileReserved = 0x40;
// Office's own limits: the password's characters, and the spin count,
// which bounds the time a damaged description can take.
constexpr std::size_t kMostPasswordCharacters = 255;
constexpr std::uint64_t kMostSpinCount = 10'000'000;
constexpr std::string_view kPasswordEncryptorNamespace =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
constexpr std::array<std::uint8_t, 8> kVerifierInputBlock{0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr std::array<std::uint8_t, 8> kVerifierHashBlock{0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr std::array<std::uint8_t, 8> kSecretKeyBlock{0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

std::string_view asText(const void* p, std::size_t n) { return {static_cast<const char*>(p), n}; }

std::string le32(std::uint32_t v) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

// A string that wipes its bytes when it goes.
struct WipedString {
    std::string bytes;
    WipedString() = default;
    explicit WipedString(std::string s) : bytes(std::move(s)) {}
    WipedString(const WipedString&) = delete;
    WipedString& operator=(const WipedString&) = delete;
    ~WipedString() { vel::wipe(bytes.data(), bytes.size()); }
};

const nettle_hash* hashNamed(std::string_view name) {
    static const std::pair<std::string_view, const nettle_hash*> kHashes[] = {
        {"SHA1", &nettle_sha1}, {"SHA-1", &nettle_sha1}, {"SHA256", &nettle_sha256}, {"SHA384", &nettle_sha384},
        {"SHA512", &nettle_sha512}, {"MD5", &nettle_md5}};
    for (const auto& [hashName, hash] : kHashes)
        if (vel::equalsIgnoreAsciiCase(name, hashName)) return hash;
    return nullptr;
}

std::string digest(const nettle_hash& hash, std::string_view a, std::string_view b = {}) {
    std::vector<std::uint64_t> context(hash.context_size / sizeof(std::uint64_t) + 1);
    hash.init(context.data());
    hash.update(context.data(), a.size(), reinterpret_cast<const std::uint8_t*>(a.data()));
    hash.update(context.data(), b.size(), reinterpret_cast<const std::uint8_t*>(b.data()));
    std::string out(hash.digest_size, '\0');
    hash.digest(context.data(), out.size(), reinterpret_cast<std::uint8_t*>(out.data()));
    vel::wipe(context.data(), context.size() * sizeof(std::uint64_t));
    return out;
}

// `bytes` cut or padded with `pad` to `size`.
std::string fitted(std::string bytes, std::size_t size, char pad) {
    bytes.resize(size, pad);
    return bytes;
}

void rc4(std::string_view key, std::uint8_t* bytes, std::size_t size, arcfour_ctx& context) {
    arcfour_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    arcfour_crypt(&context, size, bytes, bytes);
}

const nettle_cipher* aesOf(std::size_t keySize) {
    switch (keySize) {
    case 16: return &nettle_aes128;
    case 24: return &nettle_aes192;
    case 32: return &nettle_aes256;
    }
    return nullptr;
}

// Decrypts `size` bytes (a whole number of blocks) in place.
void aesCbcDecrypt(std::string_view key, std::string iv, std::uint8_t* bytes, std::size_t size) {
    const nettle_cipher* aes = aesOf(key.size());
    std::vector<std::uint64_t> context(aes->context_size / sizeof(std::uint64_t) + 1);
    aes->set_decrypt_key(context.data(), reinterpret_cast<const std::uint8_t*>(key.data()));
    cbc_decrypt(context.data(), aes->decrypt, kAesBlockSize, reinterpret_cast<std::uint8_t*>(iv.data()), size, bytes,
                bytes);
    vel::wipe(context.data(), context.size() * sizeof(std::uint64_t));
}

// ---- RC4 CryptoAPI ----------------------------------------------------------

std::string rc4BlockKey(std::string_view baseHash, std::uint32_t block, std::size_t keySize) {
    std::string key = digest(nettle_sha1, baseHash, le32(block));
    key.resize(keySize);
    if (keySize == 5) key.resize(kRc4PaddedKeySize, '\0');
    return key;
}

class DescriptionReader {
public:
    DescriptionReader(Bytes bytes, const std::string& path) : bytes_(bytes), path_(path) {}
    std::uint32_t u32() { return readLe32(take(4).data()); }
    Bytes take(std::size_t n) {
        if (n > bytes_.size() - pos_) tableDamaged("encryption header (shorter than its contents)", path_);
        const Bytes part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }
    Bytes rest() { return take(bytes_.size() - pos_); }

private:
    Bytes bytes_;
    const std::string& path_;
    std::size_t pos_ = 0;
};

// The key size of an RC4 CryptoAPI header whose key bits are 0: that of the
// provider named (UTF-16LE in `name`).
std::size_t defaultRc4KeyBits(Bytes name) {
    std::string ascii;
    for (std::size_t i = 0; i + 1 < name.size() && (name[i] != 0 || name[i + 1] != 0); i += 2)
        ascii.push_back(name[i + 1] == 0 ? vel::asciiLower(static_cast<char>(name[i])) : '?');
    return ascii.empty() || ascii.find(" base ") != std::string::npos ? 40 : 128;
}

[[noreturn]] void wrongPassword(std::string_view encryption, const std::string& path) {
    throwEngineError(EngineStatus::WrongPassword,
                     "The password given does not open the Access database: it is encrypted (" +
                         std::string(encryption) + ").",
                     path);
}

// The header and verifier of RC4 CryptoAPI and standard encryption, which
// share their layout; `aes` says which is read.
struct CryptoApiDescription {
    std::size_t keySize;  // bytes
    Bytes salt;
    std::string verifier;  // the encrypted verifier, then its encrypted hash
};

CryptoApiDescription readCryptoApiDescription(DescriptionReader& r, bool aes, const std::string& path) {
    r.u32();  // the flags again
    DescriptionReader header(r.take(r.u32()), path);
    header.u32();  // flags
    header.u32();  // size extra
    const std::uint32_t algorithm = header.u32();
    const std::uint32_t hashAlgorithm = header.u32();
    std::size_t keyBits = header.u32();
    header.take(12);  // provider type, reserved
    if (keyBits == 0) keyBits = aes ? 128 : defaultRc4KeyBits(header.rest());
    const bool known = aes ? (algorithm == 0 && keyBits == 128) || (algorithm == kAes128Algorithm && keyBits == 128) ||
                                 (algorithm == kAes192Algorithm && keyBits == 192) ||
                                 (algorithm == kAes256Algorithm && keyBits == 256)
                           : (algorithm == 0 || algorithm == kRc4Algorithm) && keyBits >= 40 && keyBits <= 128 &&
                                 keyBits % 8 == 0;
    if (!known || (hashAlgorithm != 0 && hashAlgorithm != kSha1Algorithm))
        tableDamaged("encryption header (an algorithm or key size its encryption does not have)", path);
    CryptoApiDescription d{keyBits / 8, {}, {}};
    if (r.u32() != kSaltSize) tableDamaged("encryption header (a salt not of 16 bytes)", path);
    d.salt = r.take(kSaltSize);
    const Bytes encryptedVerifier = r.take(kVerifierSize);
    if (r.u32() != kSha1Size) tableDamaged("encryption header (a verifier hash not of 20 bytes)", path);
    // AES encrypts the 20-byte hash in two blocks.
    const Bytes encryptedHash = r.take(aes ? 2 * kAesBlockSize : kSha1Size);
    d.verifier.assign(asText(encryptedVerifier.data(), encryptedVerifier.size()));
    d.verifier.append(asText(encryptedHash.data(), encryptedHash.size()));
    return d;
}

// Whether the decrypted verifier and hash in `verifier` match.
bool verifierMatches(const std::string& verifier) {
    return digest(nettle_sha1, std::string_view(verifier).substr(0, kVerifierSize)) ==
           std::string_view(verifier).substr(kVerifierSize, kSha1Size);
}

std::unique_ptr<PageKey> unlockRc4CryptoApi(DescriptionReader& r, std::uint32_t encodingKey,
                                            std::string_view password, const std::string& path) {
    CryptoApiDescription d = readCryptoApiDescription(r, false, path);
    const WipedString passwordBytes(utf16Password(password, kMostPasswordCharacters));
    std::string baseHash = digest(nettle_sha1, asText(d.salt.data(), d.salt.size()), passwordBytes.bytes);
    const WipedString blockKey(rc4BlockKey(baseHash, 0, d.keySize));
    arcfour_ctx context;
    rc4(blockKey.bytes, reinterpret_cast<std::uint8_t*>(d.verifier.data()), d.verifier.size(), context);
    vel::wipe(&context, sizeof context);
    const bool right = verifierMatches(d.verifier);
    vel::wipe(d.verifier.data(), d.verifier.size());
    if (!right) {
        vel::wipe(baseHash.data(), baseHash.size());
        wrongPassword("RC4 CryptoAPI encryption", path);
    }
    return std::make_unique<PageKey>(PageKey::Cipher::Rc4, encodingKey, std::move(baseHash), std::string(),
                                     std::string(), d.keySize);
}

// ---- standard (AES) ---------------------------------------------------------

// The AES key of block `block` from the spun hash: H = SHA-1(spun + block as
// u32), then SHA-1 of 64 bytes 0x36 XOR H and of 64 bytes 0x5C XOR H, end to
// end, cut to the key size.
std::string standardBlockKey(std::string_view spunHash, std::uint32_t block, std::size_t keySize) {
    WipedString h(digest(nettle_sha1, spunHash, le32(block)));
    std::string key;
    for (const char pad : {'\x36', '\x5C'}) {
        WipedString x(std::string(64, pad));
        for (std::size_t i = 0; i < h.bytes.size(); ++i) x.bytes[i] = static_cast<char>(x.bytes[i] ^ h.bytes[i]);
        key += digest(nettle_sha1, x.bytes);
    }
    key.resize(keySize);
    return key;
}

void aesEcbDecrypt(std::string_view key, std::uint8_t* bytes, std::size_t size) {
    const nettle_cipher* aes = aesOf(key.size());
    std::vector<std::uint64_t> context(aes->context_size / sizeof(std::uint64_t) + 1);
    aes->set_decrypt_key(context.data(), reinterpret_cast<const std::uint8_t*>(key.data()));
    aes->decrypt(context.data(), size - size % kAesBlockSize, bytes, bytes);
    vel::wipe(context.data(), context.size() * sizeof(std::uint64_t));
}

std::unique_ptr<PageKey> unlockStandardAes(DescriptionReader& r, std::uint32_t encodingKey, std::string_view password,
                                           const std::string& path) {
    CryptoApiDescription d = readCryptoApiDescription(r, true, path);
    const WipedString passwordBytes(utf16Password(password, kMostPasswordCharacters));
    std::string spun = digest(nettle_sha1, asText(d.salt.data(), d.salt.size()), passwordBytes.bytes);
    for (std::uint32_t i = 0; i < kStandardSpinCount; ++i) {
        std::string next = digest(nettle_sha1, le32(i), spun);
        vel::wipe(spun.data(), spun.size());
        spun = std::move(next);
    }
    const WipedString blockKey(standardBlockKey(spun, 0, d.keySize));
    aesEcbDecrypt(blockKey.bytes, reinterpret_cast<std::uint8_t*>(d.verifier.data()), d.verifier.size());
    const bool right = verifierMatches(d.verifier);
    vel::wipe(d.verifier.data(), d.verifier.size());
    if (!right) {
        vel::wipe(spun.data(), spun.size());
        wrongPassword("Office standard (AES) encryption", path);
    }
    return std::make_unique<PageKey>(PageKey::Cipher::AesEcb, encodingKey, std::move(spun), std::string(),
                                     std::string(), d.keySize);
}

// ---- agile ------------------------------------------------------------------

using Attributes = std::map<std::string, std::string, std::less<>>;

struct AgileDescription {
    Attributes keyData;
    Attributes passwordKey;  // the password key encryptor's encryptedKey
    bool otherEncryptor = false;
};

void XMLCALL agileElementStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& description = *static_cast<AgileDescription*>(data);
    const std::string_view full(name);
    const std::size_t space = full.rfind(' ');
    const std::string_view ns = space == std::string_view::npos ? std::string_view() : full.substr(0, space);
    const std::string_view local = space == std::string_view::npos ? full : full.substr(space + 1);
    Attributes* into = nullptr;
    if (local == "keyData" && description.keyData.empty())
        into = &description.keyData;
    else if (local == "encryptedKey" && ns == kPasswordEncryptorNamespace && description.passwordKey.empty())
        into = &description.passwordKey;
    else if (local == "encryptedKey")
        description.otherEncryptor = true;
    if (!into) return;
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) into->emplace(a[0], a[1]);
}

AgileDescription parseAgileDescription(Bytes xml, const std::string& path) {
    AgileDescription description;
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser, &description);
    XML_SetStartElementHandler(parser, agileElementStart);
    const bool parsed = XML_Parse(parser, reinterpret_cast<const char*>(xml.data()), static_cast<int>(xml.size()),
                                  XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed) tableDamaged("encryption header (its XML cannot be read)", path);
    return description;
}

std::string_view attribute(const Attributes& element, std::string_view name, const std::string& path) {
    const auto found = element.find(name);
    if (found == element.end())
        tableDamaged("encryption header (its " + std::string(name) + " is missing)", path);
    return found->second;
}

std::uint64_t number(const Attributes& element, std::string_view name, const std::string& path) {
    const std::string_view text = attribute(element, name, path);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        tableDamaged("encryption header (its " + std::string(name) + " is not a number)", path);
    return value;
}

std::string base64(const Attributes& element, std::string_view name, const std::string& path) {
    const std::string_view text = attribute(element, name, path);
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::size_t size = out.size();
    if (!base64_decode_update(&context, &size, reinterpret_cast<std::uint8_t*>(out.data()), text.size(), text.data()) ||
        !base64_decode_final(&context))
        tableDamaged("encryption header (its " + std::string(name) + " is not base64)", path);
    out.resize(size);
    return out;
}

// The hash and the AES key size an element names; refuses what this
// program does not read.
struct AgileCipher {
    const nettle_hash* hash;
    std::size_t keySize;
    std::size_t blockSize;
};

AgileCipher agileCipher(const Attributes& element, const std::string& path) {
    const std::string_view cipher = attribute(element, "cipherAlgorithm", path);
    const std::string_view chaining = attribute(element, "cipherChaining", path);
    const std::string_view hashName = attribute(element, "hashAlgorithm", path);
    const AgileCipher c{hashNamed(hashName), number(element, "keyBits", path) / 8, number(element, "blockSize", path)};
    if (!vel::equalsIgnoreAsciiCase(cipher, "AES") || !vel::equalsIgnoreAsciiCase(chaining, "ChainingModeCBC") ||
        !c.hash || !aesOf(c.keySize) || c.blockSize != kAesBlockSize)
        throwEngineError(EngineStatus::Unsupported,
                         "The Access database is encrypted (Office agile encryption) with " + std::string(cipher) +
                             " " + std::string(chaining) + " and " + std::string(hashName) +
                             ", which this program does not read.",
                         path);
    return c;
}

// One of the three values of the password key encryptor, decrypted with
// the key for `block`; `size` bytes of it.
std::string agileValue(const AgileCipher& c, std::string_view spunHash, Bytes block, std::string_view salt,
                       std::string encrypted, std::size_t size, const std::string& path) {
    if (encrypted.empty() || encrypted.size() % kAesBlockSize != 0 || encrypted.size() < size)
        tableDamaged("encryption header (an encrypted value of a size AES does not make)", path);
    const WipedString key(fitted(digest(*c.hash, spunHash, asText(block.data(), block.size())), c.keySize, 0x36));
    aesCbcDecrypt(key.bytes, fitted(std::string(salt), kAesBlockSize, 0x36),
                  reinterpret_cast<std::uint8_t*>(encrypted.data()), encrypted.size());
    std::string value = encrypted.substr(0, size);
    vel::wipe(encrypted.data(), encrypted.size());
    return value;
}

std::unique_ptr<PageKey> unlockAgile(DescriptionReader& r, std::uint32_t encodingKey, std::string_view password,
                                     const std::string& path) {
    if (r.u32() != kAgileReserved) tableDamaged("encryption header (agile, without its reserved 0x40)", path);
    const AgileDescription description = parseAgileDescription(r.rest(), path);
    if (description.passwordKey.empty()) {
        if (description.otherEncryptor)
            throwEngineError(EngineStatus::Unsupported,
                             "The Access database is encrypted (Office agile encryption) for a certificate, not a "
                             "password, which this program does not read.",
                             path);
        tableDamaged("encryption header (agile, without a key encryptor)", path);
    }
    if (description.keyData.empty()) tableDamaged("encryption header (agile, without its key data)", path);
    const Attributes& encryptor = description.passwordKey;
    const AgileCipher keyCipher = agileCipher(encryptor, path);
    const AgileCipher dataCipher = agileCipher(description.keyData, path);
    const std::uint64_t spinCount = number(encryptor, "spinCount", path);
    if (spinCount > kMostSpinCount) tableDamaged("encryption header (a spin count above 10 000 000)", path);
    const std::string salt = base64(encryptor, "saltValue", path);
    const std::size_t hashSize = number(encryptor, "hashSize", path);
    if (salt.empty() || hashSize != keyCipher.hash->digest_size)
        tableDamaged("encryption header (agile, its salt or hash size wrong)", path);

    const WipedString passwordBytes(utf16Password(password, kMostPasswordCharacters));
    WipedString spun(digest(*keyCipher.hash, salt, passwordBytes.bytes));
    for (std::uint32_t i = 0; i < spinCount; ++i) {
        std::string next = digest(*keyCipher.hash, le32(i), spun.bytes);
        vel::wipe(spun.bytes.data(), spun.bytes.size());
        spun.bytes = std::move(next);
    }
    const WipedString verifier(agileValue(keyCipher, spun.bytes, kVerifierInputBlock, salt,
                                          base64(encryptor, "encryptedVerifierHashInput", path),
                                          std::min<std::size_t>(number(encryptor, "saltSize", path), salt.size()),
                                          path));
    const WipedString verifierHash(agileValue(keyCipher, spun.bytes, kVerifierHashBlock, salt,
                                              base64(encryptor, "encryptedVerifierHashValue", path), hashSize, path));
    if (digest(*keyCipher.hash, verifier.bytes) != verifierHash.bytes)
        wrongPassword("Office agile encryption", path);
    std::string secret = agileValue(keyCipher, spun.bytes, kSecretKeyBlock, salt,
                                    base64(encryptor, "encryptedKeyValue", path), dataCipher.keySize, path);
    std::string pageSalt = base64(description.keyData, "saltValue", path);
    if (pageSalt.empty()) tableDamaged("encryption header (agile, its key data without a salt)", path);
    return std::make_unique<PageKey>(PageKey::Cipher::AesCbc, encodingKey, std::move(secret), std::move(pageSalt),
                                     std::string(attribute(description.keyData, "hashAlgorithm", path)),
                                     dataCipher.keySize);
}

struct Version {
    std::uint16_t major;
    std::uint16_t minor;
    std::uint32_t flags;  // the word after the version
};

Version versionOf(Bytes encryption) {
    Version v{};
    if (encryption.size() >= 4) {
        v.major = readLe16(encryption.data());
        v.minor = readLe16(encryption.data() + 2);
    }
    if (encryption.size() >= 8) v.flags = readLe32(encryption.data() + 4);
    return v;
}

bool isAgile(const Version& v) { return v.major == 4 && v.minor == 4; }
bool isCryptoApi(const Version& v) {
    return v.major >= 2 && v.major <= 4 && v.minor == 2 && (v.flags & kCryptoApiFlag) != 0;
}
bool isRc4CryptoApi(const Version& v) { return isCryptoApi(v) && (v.flags & kAesFlag) == 0; }
bool isStandardAes(const Version& v) { return isCryptoApi(v) && (v.flags & kAesFlag) != 0; }

}  // namespace

PageKey::PageKey(Cipher cipher, std::uint32_t encodingKey, std::string key, std::string salt, std::string hash,
                 std::size_t keySize)
    : cipher_(cipher), encodingKey_(encodingKey), key_(std::move(key)), salt_(std::move(salt)),
      hash_(std::move(hash)), keySize_(keySize) {}

PageKey::~PageKey() {
    vel::wipe(key_.data(), key_.size());
    vel::wipe(salt_.data(), salt_.size());
}

void PageKey::decrypt(std::uint32_t page, std::uint8_t* bytes, std::size_t size) const {
    const std::uint32_t block = encodingKey_ ^ page;
    if (cipher_ == Cipher::Rc4) {
        const WipedString key(rc4BlockKey(key_, block, keySize_));
        arcfour_ctx context;
        rc4(key.bytes, bytes, size, context);
        vel::wipe(&context, sizeof context);
        return;
    }
    if (cipher_ == Cipher::AesEcb) {
        const WipedString key(standardBlockKey(key_, block, keySize_));
        aesEcbDecrypt(key.bytes, bytes, size);
        return;
    }
    const nettle_hash* hash = hashNamed(hash_);
    aesCbcDecrypt(key_, fitted(digest(*hash, salt_, le32(block)), kAesBlockSize, 0x36), bytes,
                  size - size % kAesBlockSize);
}

std::string PageKey::serialize() const {
    std::string bytes;
    bytes.reserve(1 + 4 * 5 + key_.size() + salt_.size() + hash_.size());
    bytes.push_back(static_cast<char>(cipher_));
    bytes += le32(encodingKey_);
    bytes += le32(static_cast<std::uint32_t>(keySize_));
    for (const std::string* part : {&key_, &salt_, &hash_}) {
        bytes += le32(static_cast<std::uint32_t>(part->size()));
        bytes += *part;
    }
    return bytes;
}

std::unique_ptr<PageKey> PageKey::parse(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t pos = 0;
    const auto fits = [&](std::size_t n) { return n <= bytes.size() - pos; };
    if (!fits(9)) return nullptr;
    const auto cipher = static_cast<Cipher>(p[0]);
    const std::uint32_t encodingKey = readLe32(p + 1);
    const std::size_t keySize = readLe32(p + 5);
    pos = 9;
    std::string parts[3];
    for (std::string& part : parts) {
        if (!fits(4)) return nullptr;
        const std::size_t n = readLe32(p + pos);
        pos += 4;
        if (!fits(n)) return nullptr;
        part.assign(bytes.substr(pos, n));
        pos += n;
    }
    const bool rc4Key = cipher == Cipher::Rc4 && parts[0].size() == kSha1Size && keySize >= 5 && keySize <= 16;
    const bool aesKey = cipher == Cipher::AesCbc && aesOf(parts[0].size()) && !parts[1].empty() && hashNamed(parts[2]);
    const bool standardKey = cipher == Cipher::AesEcb && parts[0].size() == kSha1Size && aesOf(keySize);
    if (pos != bytes.size() || (!rc4Key && !aesKey && !standardKey)) {
        for (std::string& part : parts) vel::wipe(part.data(), part.size());
        return nullptr;
    }
    return std::make_unique<PageKey>(cipher, encodingKey, std::move(parts[0]), std::move(parts[1]),
                                     std::move(parts[2]), keySize);
}

std::string encryptionName(Bytes encryption) {
    const Version v = versionOf(encryption);
    if (isAgile(v)) return "Office agile encryption";
    if (isRc4CryptoApi(v)) return "RC4 CryptoAPI encryption";
    if (isStandardAes(v)) return "Office standard (AES) encryption";
    if (v.major == 1 && v.minor == 1) return "Office RC4 encryption";
    return "an encryption of version " + std::to_string(v.major) + "." + std::to_string(v.minor);
}

std::unique_ptr<PageKey> unlockPages(Bytes encryption, std::uint32_t encodingKey, std::string_view password,
                                     const std::string& path) {
    const Version v = versionOf(encryption);
    DescriptionReader r(encryption, path);
    r.take(4);
    if (isAgile(v)) return unlockAgile(r, encodingKey, password, path);
    if (isRc4CryptoApi(v)) return unlockRc4CryptoApi(r, encodingKey, password, path);
    if (isStandardAes(v)) return unlockStandardAes(r, encodingKey, password, path);
    throwEngineError(EngineStatus::Unsupported,
                     "The Access database is encrypted (" + encryptionName(encryption) +
                         "), which this program does not read.",
                     path);
}

}  // namespace engine::access

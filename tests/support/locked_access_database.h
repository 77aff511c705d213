// Access databases locked with a password, made by the tests from an open
// one as the published descriptions of the formats say Access locks them:
// no such database can be had here, so the writing side is this file's own,
// apart from the program's reading side.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

enum class AccessLock {
    // A Jet 3 or Jet 4 database password, the pages as they were.
    JetPassword,
    // A Jet 3 or Jet 4 database password, and every page after the first
    // RC4-encrypted with the encoding key.
    JetPasswordEncoded,
    // Access 2007+: RC4 CryptoAPI encryption, 128-bit keys.
    Rc4CryptoApi,
    // The same with 40-bit keys, which a "base" provider makes.
    Rc4CryptoApi40,
    // Access 2007+: agile encryption, AES-256 and SHA-512.
    Agile,
    // Access 2007+: standard encryption, AES-128 and SHA-1.
    StandardAes,
};

const char* lockName(AccessLock lock);

// Writes `plain` (an unencrypted .mdb for the Jet locks, an .accdb for the
// others) locked with `password` to `locked`.
void writeLockedDatabase(const std::filesystem::path& plain, const std::filesystem::path& locked, AccessLock lock,
                         const std::string& password);

}  // namespace testing_support

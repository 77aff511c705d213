// Encrypted Paradox tables written by pxlib, an independent writer, for the
// tests that read them: a table of a name, a count and a memo, of several
// data blocks, its .MB beside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Row {
    std::string name;
    int count;
    std::string memo;
};

// How the table comes to be encrypted.
enum class Encryption {
    // pxlib writes it with a password. Its writer then gets the pointers of
    // memos in shared .MB blocks wrong (0xFFF), so its memos are long.
    ByPxlibsWriter,
    // pxlib writes it in the clear, and its scrambling routines then
    // encrypt the data blocks and the .MB and put the password's checksum in
    // the header.
    Afterwards,
};

// 400 rows whose memo lengths take turns: none, inside the one-byte leader,
// in a shared block, in a block of its own, and one of several 4 KiB units
// (only the long ones when pxlib's writer encrypts).
std::vector<Row> sampleRows(Encryption how);

// Writes `rows` as a table at `path` (a .db name) encrypted with `password`,
// its .MB beside it; returns the checksum its header holds. A failure of the
// test when pxlib fails.
// Encrypts the level 4.0 and later table at `path`, written in the clear
// without BLOB fields, with `password` (its bytes as given) by pxlib's
// scrambling routines; returns the checksum its header then holds.
unsigned long encryptTable(const std::filesystem::path& path, const char* password);

unsigned long writeEncryptedTable(const std::filesystem::path& path, const char* password, const std::vector<Row>& rows,
                                  Encryption how);

}  // namespace testing_support

/*
 * Writes Paradox tables with a memo file through pxlib and scrambles them with a checksum of the
 * password. The table's blocks are scrambled either by pxlib as it writes or afterwards by
 * encryptTable; the memo file is scrambled here in both cases. One checksum has to serve both
 * files, so it is handed back from step to step and finally to the caller.
 */
#include "support/encrypted_paradox_table.h"

#include <gtest/gtest.h>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/test_support.h"

// pxlib's scrambling routines, exported by the library though its header
// leaves them out.
extern "C" {
long px_passwd_checksum(const char* password);
void px_encrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize,
                         unsigned long blockno);
void px_encrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize);
}

namespace testing_support {

namespace {

// Scrambles the data blocks of the table at `path` and puts `checksum` in
// its header (a level 4.0 and later table: at 0x5C, the marker at 0x25).
void encryptDataBlocks(const std::filesystem::path& path, unsigned long checksum) {
    // The ASSERT checks below leave this function before anything is written back, so a table that
    // fails them stays as it was on disk.
    std::string table = readFile(path);
    ASSERT_GE(static_cast<unsigned char>(table[0x39]), 5);
    const std::size_t headerSize = static_cast<unsigned char>(table[2]) | static_cast<unsigned char>(table[3]) << 8;
    const std::size_t blockSize = static_cast<unsigned char>(table[5]) * std::size_t{1024};
    const std::size_t blocks = static_cast<unsigned char>(table[0x0C]) | static_cast<unsigned char>(table[0x0D]) << 8;
    ASSERT_GE(table.size(), headerSize + blocks * blockSize);
    for (std::size_t n = 1; n <= blocks; ++n) {
        // Blocks follow the header and are numbered from 1: with a 2048-byte header and 4096-byte
        // blocks, block 3 starts at 2048 + 2 * 4096 = 10240. The number is passed to the routine
        // too, so it must match the position. The block is scrambled in place.
        auto* block = reinterpret_cast<unsigned char*>(table.data() + headerSize + (n - 1) * blockSize);
        px_encrypt_db_block(block, block, checksum, blockSize, n);
    }
    putLe32(table, 0x25, 0xFF00FF00u);
    putLe32(table, 0x5C, static_cast<std::uint32_t>(checksum));
    writeFile(path, table);
}

}  // namespace

// Works on a finished, closed table, and returns the checksum so that a memo file can be scrambled
// with the same one.
unsigned long encryptTable(const std::filesystem::path& path, const char* password) {
    const auto checksum = static_cast<unsigned long>(px_passwd_checksum(password));
    encryptDataBlocks(path, checksum);
    return checksum;
}

std::vector<Row> sampleRows(Encryption how) {
    const std::vector<std::size_t> lengths = how == Encryption::ByPxlibsWriter
                                                 ? std::vector<std::size_t>{0, 4000, 9000}
                                                 : std::vector<std::size_t>{0, 1, 37, 500, 4000, 9000};
    std::vector<Row> rows;
    for (int i = 0; i < 400; ++i) {
        std::string memo(lengths[static_cast<std::size_t>(i) % lengths.size()], '\0');
        // The letters start one further on in each row, so neighbouring memos differ even at equal
        // length: the second row begins with b, the third with c.
        for (std::size_t j = 0; j < memo.size(); ++j) memo[j] = static_cast<char>('a' + (i + j) % 26);
        rows.push_back({"Row " + std::to_string(i + 1), i * 37 - 1000, memo});
    }
    return rows;
}

unsigned long writeEncryptedTable(const std::filesystem::path& path, const char* password, const std::vector<Row>& rows,
                                  Encryption how) {
    PX_boot();
    pxdoc_t* doc = PX_new();
    // pxlib frees the field list and its names with the table.
    auto* fields = static_cast<pxfield_t*>(std::malloc(3 * sizeof(pxfield_t)));
    // The widths 20, 4 and 11 add up to the 35 bytes of a record, and they give the offsets 0, 20
    // and 24 used when the rows are stored.
    fields[0] = {strdup("Name"), pxfAlpha, 20, 0};
    fields[1] = {strdup("Count"), pxfLong, 4, 0};
    fields[2] = {strdup("Note"), pxfMemoBLOb, 11, 0};
    const std::filesystem::path blobPath = std::filesystem::path(path).replace_extension(".mb");
    EXPECT_EQ(PX_create_file(doc, fields, 3, path.c_str(), pxfFileTypNonIndexDB), 0);
    if (how == Encryption::ByPxlibsWriter) {
        // The password is set before any record is put, so that the writer has it when it writes
        // the data blocks.
        EXPECT_EQ(PX_set_parameter(doc, "password", password), 0);
    }
    EXPECT_EQ(PX_set_blob_file(doc, blobPath.c_str()), 0);
    for (const Row& row : rows) {
        // Zeroed for each row; a row with an empty memo skips the blob call, so its 11 memo bytes
        // stay zero.
        char record[35] = {};
        PX_put_data_alpha(doc, record, 20, const_cast<char*>(row.name.c_str()));
        PX_put_data_long(doc, record + 20, 4, row.count);
        if (!row.memo.empty())
            PX_put_data_blob(doc, record + 24, 11, const_cast<char*>(row.memo.data()), static_cast<int>(row.memo.size()));
        EXPECT_GE(PX_put_record(doc, record), 0);
    }
    // Must be read before PX_delete releases the document. For a table encrypted afterwards it is
    // replaced below.
    unsigned long checksum = doc->px_head->px_encryption;
    PX_close(doc);
    PX_delete(doc);
    if (how == Encryption::Afterwards) {
        // Runs after PX_close, since it reads the table back from disk and rewrites it.
        checksum = encryptTable(path, password);
    }

    // pxlib writes the .MB in the clear either way, and leaves its last
    // block short of its 4 KiB.
    std::string blob = readFile(blobPath);
    // Rounds up to whole 4096-byte units: 5000 bytes become 8192, while 4096 stay 4096.
    blob.resize((blob.size() + 4095) / 4096 * 4096, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(blob.data());
    // The whole file goes through in one call, with its padded length as the block size.
    px_encrypt_mb_block(bytes, bytes, checksum, blob.size());
    writeFile(blobPath, blob);
    return checksum;
}

}  // namespace testing_support

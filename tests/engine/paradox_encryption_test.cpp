// Password-protected Paradox tables made by pxlib, an independent writer,
// read back with the password: tables of several blocks (each block is
// scrambled by its number) whose memos lie in the leader, in shared .MB
// blocks and in blocks of their own; and the refusals without it or with
// another.
#include <gtest/gtest.h>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/secret.h"
#include "engine/engine_error.h"
#include "engine/table_driver.h"
#include "support/test_support.h"

// pxlib's scrambling routines, exported by the library though its header
// leaves them out.
extern "C" {
long px_passwd_checksum(const char* password);
void px_encrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize,
                         unsigned long blockno);
void px_encrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize);
}

namespace {

namespace fs = std::filesystem;
using engine::EngineStatus;

constexpr const char* kPassword = "Kennwort 7";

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

// Memo lengths: none, inside the one-byte leader, in a shared block, in a
// block of its own, and one of several 4 KiB units.
std::vector<Row> sampleRows(Encryption how) {
    const std::vector<std::size_t> lengths = how == Encryption::ByPxlibsWriter
                                                 ? std::vector<std::size_t>{0, 4000, 9000}
                                                 : std::vector<std::size_t>{0, 1, 37, 500, 4000, 9000};
    std::vector<Row> rows;
    for (int i = 0; i < 400; ++i) {
        std::string memo(lengths[static_cast<std::size_t>(i) % lengths.size()], '\0');
        for (std::size_t j = 0; j < memo.size(); ++j) memo[j] = static_cast<char>('a' + (i + j) % 26);
        rows.push_back({"Row " + std::to_string(i + 1), i * 37 - 1000, memo});
    }
    return rows;
}

// Scrambles the data blocks of the table at `path` and puts `checksum` in
// its header (a level 4.0 and later table: at 0x5C, the marker at 0x25).
void encryptDataBlocks(const fs::path& path, unsigned long checksum) {
    std::string table = testing_support::readFile(path);
    ASSERT_GE(static_cast<unsigned char>(table[0x39]), 5);
    const std::size_t headerSize = static_cast<unsigned char>(table[2]) | static_cast<unsigned char>(table[3]) << 8;
    const std::size_t blockSize = static_cast<unsigned char>(table[5]) * std::size_t{1024};
    const std::size_t blocks = static_cast<unsigned char>(table[0x0C]) | static_cast<unsigned char>(table[0x0D]) << 8;
    ASSERT_GE(table.size(), headerSize + blocks * blockSize);
    for (std::size_t n = 1; n <= blocks; ++n) {
        auto* block = reinterpret_cast<unsigned char*>(table.data() + headerSize + (n - 1) * blockSize);
        px_encrypt_db_block(block, block, checksum, blockSize, n);
    }
    testing_support::putLe32(table, 0x25, 0xFF00FF00u);
    testing_support::putLe32(table, 0x5C, static_cast<std::uint32_t>(checksum));
    testing_support::writeFile(path, table);
}

// Writes `rows` as an encrypted table at `path` with its .MB beside it,
// through pxlib; returns the checksum its header holds.
unsigned long writeEncryptedTable(const fs::path& path, const std::vector<Row>& rows, Encryption how) {
    PX_boot();
    pxdoc_t* doc = PX_new();
    // pxlib frees the field list and its names with the table.
    auto* fields = static_cast<pxfield_t*>(std::malloc(3 * sizeof(pxfield_t)));
    fields[0] = {strdup("Name"), pxfAlpha, 20, 0};
    fields[1] = {strdup("Count"), pxfLong, 4, 0};
    fields[2] = {strdup("Note"), pxfMemoBLOb, 11, 0};
    const fs::path blobPath = fs::path(path).replace_extension(".mb");
    EXPECT_EQ(PX_create_file(doc, fields, 3, path.c_str(), pxfFileTypNonIndexDB), 0);
    if (how == Encryption::ByPxlibsWriter) {
        EXPECT_EQ(PX_set_parameter(doc, "password", kPassword), 0);
    }
    EXPECT_EQ(PX_set_blob_file(doc, blobPath.c_str()), 0);
    for (const Row& row : rows) {
        char record[35] = {};
        PX_put_data_alpha(doc, record, 20, const_cast<char*>(row.name.c_str()));
        PX_put_data_long(doc, record + 20, 4, row.count);
        if (!row.memo.empty())
            PX_put_data_blob(doc, record + 24, 11, const_cast<char*>(row.memo.data()), static_cast<int>(row.memo.size()));
        EXPECT_GE(PX_put_record(doc, record), 0);
    }
    unsigned long checksum = doc->px_head->px_encryption;
    PX_close(doc);
    PX_delete(doc);
    if (how == Encryption::Afterwards) {
        checksum = static_cast<unsigned long>(px_passwd_checksum(kPassword));
        encryptDataBlocks(path, checksum);
    }

    // pxlib writes the .MB in the clear either way, and leaves its last
    // block short of its 4 KiB.
    std::string blob = testing_support::readFile(blobPath);
    blob.resize((blob.size() + 4095) / 4096 * 4096, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(blob.data());
    px_encrypt_mb_block(bytes, bytes, checksum, blob.size());
    testing_support::writeFile(blobPath, blob);
    return checksum;
}

engine::OpenOptions withPassword(std::string_view password) {
    engine::OpenOptions options;
    options.password = std::make_shared<const vel::Secret>(password);
    return options;
}

class EncryptedParadoxTable : public ::testing::TestWithParam<Encryption> {};

TEST_P(EncryptedParadoxTable, ReadsEveryBlockAndMemoWithItsPassword) {
    testing_support::TempDir dir;
    const fs::path path = dir / "locked.db";
    const std::vector<Row> rows = sampleRows(GetParam());
    ASSERT_NE(writeEncryptedTable(path, rows, GetParam()), 0u);
    // Several blocks (the count at 0x0C), so that each is unscrambled by its
    // own number.
    const std::string file = testing_support::readFile(path);
    ASSERT_GE(static_cast<unsigned char>(file[0x0C]), 3);

    auto driver = testing_support::openTableDriver(path.string(), withPassword(kPassword));
    std::size_t i = 0;
    for (bool more = driver->first(); more; more = driver->next(), ++i) {
        ASSERT_LT(i, rows.size());
        SCOPED_TRACE("record " + std::to_string(i + 1));
        engine::Value value;
        driver->read(0, value);
        EXPECT_EQ(value.text, rows[i].name);
        driver->read(1, value);
        EXPECT_EQ(value.integer, rows[i].count);
        std::string memo;
        EXPECT_EQ(driver->readContents(2, memo), !rows[i].memo.empty());
        EXPECT_EQ(memo, rows[i].memo);
    }
    EXPECT_EQ(i, rows.size());
}

TEST_P(EncryptedParadoxTable, IsRefusedWithoutItsPasswordNamingTheFile) {
    testing_support::TempDir dir;
    const fs::path path = dir / "locked.db";
    writeEncryptedTable(path, sampleRows(GetParam()), GetParam());
    struct Case {
        const char* password;  // null: none given
        EngineStatus status;
    };
    const Case cases[] = {
        {nullptr, EngineStatus::NeedsPassword},
        {"kennwort 7", EngineStatus::WrongPassword},  // passwords tell case
        {"Kennwort 7x", EngineStatus::WrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password ? c.password : "(none)");
        try {
            testing_support::openTableDriver(path.string(), c.password ? withPassword(c.password) : engine::OpenOptions{});
            ADD_FAILURE() << "opened";
        } catch (const engine::EDBEngineError& e) {
            EXPECT_EQ(e.status(), c.status);
            const std::string message = e.what();
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
            EXPECT_EQ(message.find("ennwort"), std::string::npos) << message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pxlib, EncryptedParadoxTable,
                         ::testing::Values(Encryption::ByPxlibsWriter, Encryption::Afterwards),
                         [](const ::testing::TestParamInfo<Encryption>& how) {
                             return how.param == Encryption::ByPxlibsWriter ? "ByPxlibsWriter" : "Afterwards";
                         });

}  // namespace

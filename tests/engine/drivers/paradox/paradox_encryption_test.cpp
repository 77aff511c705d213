// Password-protected Paradox tables made by pxlib, an independent writer,
// read back with the password: tables of several blocks (each block is
// scrambled by its number) whose memos lie in the leader, in shared .MB
// blocks and in blocks of their own; and the refusals without it or with
// another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/secret.h"
#include "engine/engine_error.h"
#include "engine/table_driver.h"
#include "support/encrypted_paradox_table.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::EngineStatus;

using testing_support::Encryption;
using testing_support::Row;

constexpr const char* kPassword = "Kennwort 7";

engine::OpenOptions withPassword(std::string_view password) {
    engine::OpenOptions options;
    options.password = std::make_shared<const vel::Secret>(password);
    return options;
}

class EncryptedParadoxTable : public ::testing::TestWithParam<Encryption> {};

TEST_P(EncryptedParadoxTable, ReadsEveryBlockAndMemoWithItsPassword) {
    testing_support::TempDir dir;
    const fs::path path = dir / "locked.db";
    const std::vector<Row> rows = testing_support::sampleRows(GetParam());
    ASSERT_NE(testing_support::writeEncryptedTable(path, kPassword, rows, GetParam()), 0u);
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
    testing_support::writeEncryptedTable(path, kPassword, testing_support::sampleRows(GetParam()), GetParam());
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

// A password is typed as text (UTF-8 here) and the table keeps it as its
// writer's code page writes it: it opens the table in that code page, and a
// character the code page cannot hold is said so, without the password.
TEST(EncryptedParadoxTable, PasswordBeyondAsciiIsCheckedInTheTablesCodePage) {
    struct Case {
        const char* stored;  // the password's bytes pxlib encrypts with
        std::uint16_t codePage;
        const char* typed;  // UTF-8
        std::optional<EngineStatus> refusal;
    };
    const Case cases[] = {
        {"Schl\xFCssel", 1252, "Schl\u00FCssel", std::nullopt},
        {"Schl\x81ssel", 437, "Schl\u00FCssel", std::nullopt},
        {"\xEF\xE0\xF0\xEE\xEB\xFC", 1251, "\u043F\u0430\u0440\u043E\u043B\u044C", std::nullopt},
        {"Schl\xFCssel", 1252, "Schlussel", EngineStatus::WrongPassword},
        {"Schl\x81ssel", 437, "\u20ACuro", EngineStatus::WrongPassword},  // no euro sign in cp437
    };
    const std::vector<Row> rows = testing_support::sampleRows(Encryption::Afterwards);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.codePage));
        testing_support::TempDir dir;
        const fs::path path = dir / "locked.db";
        testing_support::writeEncryptedTable(path, c.stored, rows, Encryption::Afterwards);
        std::string table = testing_support::readFile(path);
        testing_support::putLe16(table, 0x6A, c.codePage);
        testing_support::writeFile(path, table);
        try {
            auto driver = testing_support::openTableDriver(path.string(), withPassword(c.typed));
            ASSERT_FALSE(c.refusal) << "opened";
            ASSERT_TRUE(driver->first());
            engine::Value value;
            driver->read(0, value);
            EXPECT_EQ(value.text, rows[0].name);
        } catch (const engine::EDBEngineError& e) {
            ASSERT_TRUE(c.refusal) << e.what();
            EXPECT_EQ(e.status(), *c.refusal);
            const std::string message = e.what();
            EXPECT_EQ(message.find("uro"), std::string::npos) << message;
            EXPECT_EQ(message.find("ussel"), std::string::npos) << message;
            const bool unwritable = std::string_view(c.typed).starts_with("\u20AC");
            EXPECT_EQ(message.find("cannot hold") != std::string::npos, unwritable) << message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pxlib, EncryptedParadoxTable,
                         ::testing::Values(Encryption::ByPxlibsWriter, Encryption::Afterwards),
                         [](const ::testing::TestParamInfo<Encryption>& how) {
                             return how.param == Encryption::ByPxlibsWriter ? "ByPxlibsWriter" : "Afterwards";
                         });

}  // namespace

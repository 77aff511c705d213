// Pictures kept in text memo fields leave the exports as the bytes the memo
// file stores, not as text with U+FFFD in place of the bytes the code page
// leaves undefined; memos that are text stay text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/binary_text.h"
#include "engine/code_pages/code_page.h"
#include "engine/memo_bytes.h"
#include "engine/table_output_rules.h"
#include "export/sqlite_database.h"
#include "export/text_writers.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

TEST(MemoBytes, TextUnlessANulOrAByteTheCodePageCannotRead) {
    struct Case {
        const char* name;
        int codePage;
        std::string stored;
        bool text;
    };
    const Case cases[] = {
        {"plain text", 1252, "Groot is a tree", true},
        {"letters and line ends", 1251, "\xC0\xE1\xE2\r\n\t\x1A", true},
        {"a NUL", 1252, std::string("GIF89a\0\x01", 8), false},
        {"text a writer ended with NULs", 1252, std::string("Groot.\r\n\0\0", 10), true},
        {"a byte windows-1253 has no character for", 1253, "ab\xAA" "cd", false},
        {"a byte windows-1252 reads as a control, as Windows does", 1252, "ab\x81" "cd", true},
        {"the same byte where cp437 has a letter", 437, "ab\x81" "cd", true},
        {"UTF-8 spelling U+FFFD itself", 65001, "\xEF\xBF\xBD ok", true},
        {"broken UTF-8", 65001, "\xEF\xBF\xBD \xC3", false},
    };
    for (const Case& c : cases) {
        const std::string decoded = engine::CodePage::get(c.codePage).toUtf8(c.stored);
        EXPECT_EQ(engine::memoBytesAreText(c.stored, decoded), c.text) << c.name;
    }
}

// The blobs of a column of the exported database, null ones left out.
std::vector<std::string> columnBlobs(const std::string& path, const std::string& column, const char* type) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> values;
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT " + column + " FROM t WHERE typeof(" + column + ") = '" + type + "'";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (s && sqlite3_step(s) == SQLITE_ROW)
        values.emplace_back(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return values;
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(MemoBytes, PicturesInFoxProTextMemosLeaveAsTheirStoredBytes) {
    SKIP_WITHOUT_REAL_TABLES();
    // phpxbase/Foxpro2.dbf keeps a JPEG and two PNG pictures in its M field
    // IMAGE and the heroes' stories in its M field BIO.
    const auto table = realTablesDir() / "phpxbase" / "Foxpro2.dbf";
    const std::string memoFile = readFile(realTablesDir() / "phpxbase" / "Foxpro2.fpt");
    TempDir dir;
    engine::TTable t;
    t.SetTableName(table.string());
    t.Open();
    exports::SqliteDatabase database((dir / "t.sqlite").string(), engine::TableOutputRules({}));
    const std::vector<std::string> notes = exports::exportTable(t, "t", database);
    database.commit();

    const std::vector<std::string> pictures = columnBlobs((dir / "t.sqlite").string(), "IMAGE", "blob");
    ASSERT_EQ(pictures.size(), 3u);
    for (const std::string& picture : pictures) {
        // In the memo file as stored: the FoxPro block head's length, then
        // every byte.
        const std::size_t at = memoFile.find(picture);
        ASSERT_NE(at, std::string::npos) << "a picture's bytes are not the memo file's";
        EXPECT_EQ(bigEndian32(memoFile, at - 4), picture.size());
    }
    EXPECT_EQ(pictures[0].substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(pictures[1].substr(0, 4), "\x89PNG");
    EXPECT_EQ(columnBlobs((dir / "t.sqlite").string(), "BIO", "text").size(), 3u);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "field \"IMAGE\": 3 values kept as the bytes the memo file stores, as binary values are: the memo holds a "
                         "NUL byte or a byte its code page leaves undefined, so it is not text."});

    // The text formats give the same bytes in base64.
    std::string jsonl;
    exports::JsonLinesWriter writer([&jsonl](std::string_view piece) { jsonl += piece; });
    t.Close();
    t.Open();
    exports::exportTable(t, "t", writer);
    for (const std::string& picture : pictures) {
        std::string encoded = "\"IMAGE\":\"";
        vel::appendBase64(encoded, picture);
        EXPECT_NE(jsonl.find(encoded + '"'), std::string::npos);
    }
}

}  // namespace

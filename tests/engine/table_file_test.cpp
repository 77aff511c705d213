// The door into the engine: which format takes a file, and a database's
// tables listed once however many of them are opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/table_file.h"
#include "engine/ttable.h"
#include "support/memory_table.h"
#include "support/test_support.h"

using namespace testing_support;
using engine::TableKind;

TEST(TableFile, NameDecidesFirstThenTheFirstBytes) {
    // The first bytes of an Access database and of an XML data packet.
    const std::string access = std::string("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21) + std::string(2027, '\0');
    const std::string packet = "<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\"><METADATA>";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> beside;
        TableKind expected;
    };
    const std::string other = "plain text";
    const Case cases[] = {
        {"t.dbf", access, {}, TableKind::DBase},
        {"t.DBF", other, {"T.FPT"}, TableKind::FoxPro},
        {"t.dbf", other, {"t.cdx"}, TableKind::FoxPro},
        {"t.txt", packet, {}, TableKind::Ascii},
        {"t.mdb", access, {}, TableKind::Access},
        {"t.db", access, {}, TableKind::Access},
        {"t.xml", packet, {}, TableKind::XmlDataPacket},
        {"t", packet, {}, TableKind::XmlDataPacket},
        {"t.mdb", other, {}, TableKind::Paradox},
        {"t.db", "", {}, TableKind::Paradox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", case " + std::to_string(&c - cases));
        TempDir dir;
        writeFile(dir / c.name, c.bytes);
        for (const std::string& companion : c.beside) writeFile(dir / companion, "");
        EXPECT_EQ(engine::TableFile::open((dir / c.name).string())->kind(), c.expected);
    }
}

namespace {

// A database of two tables that live in memory; counts how often it is listed.
struct CountedDatabase {
    int listings = 0;
    engine::TableFormat format;

    CountedDatabase() {
        auto data = std::make_shared<MemoryTable>();
        data->fields = {{"N", engine::ftInteger}};
        format = memoryTableFormat(data);
        format.listTables = [this](const engine::TableFile&) {
            ++listings;
            return std::vector<std::string>{"Orders", "b"};
        };
    }
};

}  // namespace

TEST(TableFile, DatabaseIsListedOnceForItsChoiceAndItsOpen) {
    CountedDatabase database;
    engine::TTable table;
    table.SetFormats({database.format});
    table.SetTableName("/data/shop.mdb");
    EXPECT_EQ(table.InnerTableNames(), (std::vector<std::string>{"Orders", "b"}));
    table.SetInnerTableName("B");  // names in a database ignore case
    table.Open();
    EXPECT_EQ(table.OpenInnerTable(), "b");
    EXPECT_EQ(database.listings, 1);

    // Closed, the file is looked at afresh: it may have changed since.
    table.Close();
    table.Open();
    EXPECT_EQ(database.listings, 2);
}

TEST(TableFile, TablesOfOneRecognisedDatabaseShareItsListing) {
    CountedDatabase database;
    const auto file = engine::TableFile::open("/data/shop.mdb", {database.format});
    for (const std::string name : {"Orders", "b"}) {
        engine::TTable table;
        table.SetTableFile(file);
        table.SetInnerTableName(name);
        table.Open();
        EXPECT_EQ(table.TableName(), "/data/shop.mdb");
        EXPECT_EQ(table.OpenInnerTable(), name);
    }
    EXPECT_EQ(database.listings, 1);
}

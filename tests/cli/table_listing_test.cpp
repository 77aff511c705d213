// --list: what each table is, as text and as JSON, for plain table files,
// the tables of a database and those found below a folder; nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/dbf_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Three fields of three kinds, two records.
std::string goodsDbf() {
    // Values are padded to their declared widths of 10, 8 and 8 bytes, because a DBF record has no
    // separators and a field is found by its position alone.
    DbfLayout layout;
    layout.languageId = 0x65;  // cp866
    layout.fields = {{"NAME", 'C', 10}, {"PRICE", 'N', 8, 2}, {"SOLD", 'D', 8}};
    layout.records = {dbfRecord({"Tea       ", "    1.50", "20240131"}),
                    dbfRecord({"Milk      ", "   12.00", "20240201"})};
    return buildDbf(layout);
}

}  // namespace

TEST(TableListing, ATableIsDescribedAsTextAndAsJsonAndNothingIsWritten) {
    TempDir dir;
    writeFile(dir / "goods.dbf", goodsDbf());
    const std::string table = dir / "goods.dbf";
    const ToolRun text = callTool({"--list", table});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // The whole text is compared, spacing included. A column is as wide as its longest entry or
    // heading plus two spaces: PRICE has 5 letters, so the kinds start 7 characters after the
    // names.
    EXPECT_EQ(text.out, table + "\n"
                        "  format     dBASE IV\n"
                        "  code page  cp866 (label)\n"
                        "  records    2\n"
                        "  fields     3\n"
                        "    name   kind    type  width  decimals\n"
                        "    NAME   String  C     10     0\n"
                        "    PRICE  Float   N     8      2\n"
                        "    SOLD   Date    D     8      0\n");
    EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"goods.dbf"});

    // With the report on standard output, parsing it whole also shows that the text listing is not
    // printed there: the parser throws on anything after the JSON value.
    const ToolRun json = callTool({"--list", "--report=-", table});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const Json report = Json::parse(json.out);
    ASSERT_EQ(report.size(), 1u);
    const Json& entry = report[0];
    EXPECT_EQ(entry["path"], table);
    EXPECT_EQ(entry["format"], "dBASE IV");
    // Compared as parsed JSON, so the order of the keys is free but a missing or extra key fails.
    EXPECT_EQ(entry["code_page"], Json::parse(R"({"name":"cp866","number":866,"source":"label"})"));
    EXPECT_EQ(entry["records"], 2);
    EXPECT_EQ(entry["fields"][1], Json::parse(R"({"name":"PRICE","kind":"Float","type_code":"N","width":8,"decimals":2})"));
    EXPECT_EQ(entry["fields"].size(), 3u);
}

TEST(TableListing, ADatabaseListsItsTablesThenEachOfThem) {
    SKIP_WITHOUT_REAL_TABLES();
    const std::string nwind = realTablesDir() / "mdb" / "nwind.mdb";
    const ToolRun all = callTool({"--list", "--report=-", nwind});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    const Json report = Json::parse(all.out);
    ASSERT_FALSE(report.empty());
    const Json& tables = report[0]["tables"];
    ASSERT_EQ(tables.size(), 8u);
    // The first entry is the database with its table names, then comes one entry per table in the
    // same order: 1 + 8 = 9. Asserting both sizes keeps report[i + 1] in range below.
    ASSERT_EQ(report.size(), 9u);
    for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(report[i + 1]["table"], tables[i]);

    // Asked for in lower case, the table is still found, and is listed under the database's own
    // spelling.
    const ToolRun one = callTool({"--list", "--table=shippers", nwind});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out.substr(0, one.out.find('\n')), nwind + ", table Shippers");
    EXPECT_NE(one.out.find("  records    3\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("    CompanyName  String"), std::string::npos) << one.out;
}

TEST(TableListing, AFolderListsItsTablesAndNamesWhatCannotBeRead) {
    TempDir dir;
    fs::create_directories(dir / "sub");
    writeFile(dir / "sub" / "goods.dbf", goodsDbf());
    writeFile(dir / "notes.txt", "no table\n");
    std::string cut = goodsDbf();
    // A DBF header has 32 bytes before its 32-byte field descriptors, so 40 bytes end inside the
    // first descriptor.
    cut.resize(40);
    writeFile(dir / "cut.dbf", cut);
    const ToolRun run = callTool({"--list", "--report", dir / "report.json", dir.path()});
    // One unreadable table makes the exit code 1, yet the readable one is listed and the report is
    // written.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("veltrano-publish: " + (dir / "cut.dbf").string() + ": "), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("notes.txt"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), (dir / "sub" / "goods.dbf").string());
    const Json report = Json::parse(readFile(dir / "report.json"));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0]["path"], (dir / "cut.dbf").string());
    EXPECT_EQ(report[0]["messages"].size(), 1u);
    EXPECT_EQ(report[1]["records"], 2);
}

TEST(TableListing, WhatWouldWriteOutputIsAUsageError) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--list"},
                                                     std::vector<std::string>{"--list", "-d", "out", "t.dbf"},
                                                     std::vector<std::string>{"--list", "--blobs=b", "t.dbf"}}) {
        // The argument counts 1, 4 and 3 differ, so the trace tells the cases apart.
        SCOPED_TRACE(arguments.size());
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("--list"), std::string::npos) << run.err;
    }
}

// Which code page a table's text is read in: a label that fits the text is
// kept, bytes it leaves undefined read as Windows reads them and are
// counted in one note, and only text that reads clearly better elsewhere
// overrides a label or the default of a table that names none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/code_pages/code_page.h"
#include "engine/code_pages/text_code_page.h"
#include "engine/ttable.h"
#include "engine/engine_error.h"
#include "support/dbf_builder.h"
#include "support/real_table_files.h"
#include "support/test_support.h"

using namespace testing_support;
using engine::CodePageSource;
using Request = engine::TextCodePageRequest::Kind;

namespace {

namespace fs = std::filesystem;

constexpr const char* kNames[] = {"Москва", "Петров", "Иванова", "Сидоров", "Кузнецова"};

// A dBASE III table of one 12-wide character field holding `values`, bytes as given.
std::string nameTable(std::uint8_t languageId, const std::vector<std::string>& values) {
    DbfLayout definition;
    definition.languageId = languageId;
    definition.fields = {{"NAME", 'C', 12}};
    for (const std::string& value : values) definition.records.push_back(" " + value + std::string(12 - value.size(), ' '));
    return buildDbf(definition);
}

// Fifty Russian names in windows-1251, and one value holding 0x98, which it
// leaves undefined.
std::vector<std::string> russianNamesWithAStrayByte() {
    std::vector<std::string> values;
    for (int i = 0; i < 50; ++i) values.push_back(encodedIn(kNames[i % 5], "CP1251"));
    values.push_back(encodedIn("Тверь", "CP1251") + "\x98");
    return values;
}

struct Read {
    std::vector<std::string> values;  // the first field of every record
    engine::TableFacts facts;
    std::vector<std::string> notes;
};

Read readTable(const fs::path& path, const std::string& inner = {}, Request request = Request::Label,
               const engine::CodePage* forced = nullptr) {
    Read read;
    engine::TTable table;
    table.SetOpenOptions({{request, forced}, {}});
    table.SetTableName(path.string());
    table.SetInnerTableName(inner);
    table.Open();
    read.facts = table.Facts();
    read.notes = table.TextNotes();
    const int field = table.FieldCount() - 1;
    if (field < 0) return read;
    for (table.First(); !table.Eof(); table.Next()) read.values.emplace_back(table.Fields(field).GetValue().text);
    return read;
}

}  // namespace

TEST(TextCodePage, ALabelThatFitsIsKeptWhateverFewBytesItLeavesUndefined) {
    TempDir dir;
    writeFile(dir / "names.dbf", nameTable(0xC9, russianNamesWithAStrayByte()));
    for (const Request request : {Request::Label, Request::Forced}) {
        SCOPED_TRACE(request == Request::Label ? "the label" : "asked for");
        const Read read = readTable(dir / "names.dbf", {}, request, engine::CodePage::named("windows-1251"));
        EXPECT_EQ(read.facts.codePage, "windows-1251");
        ASSERT_EQ(read.values.size(), 51u);
        EXPECT_EQ(read.values[0], "Москва");
        EXPECT_EQ(read.values[49], "Кузнецова");
        EXPECT_EQ(read.values[50], "Тверь\u0098");
        ASSERT_EQ(read.notes.size(), 1u);
        EXPECT_NE(read.notes[0].find("text read as windows-1251, as "), std::string::npos) << read.notes[0];
        EXPECT_NE(read.notes[0].find("1 byte in the text sampled from it (0x98)"), std::string::npos) << read.notes[0];
    }
}

// What is asked travels with each table's open, not with its thread or the
// process: tables opened side by side, each asked something else, each
// follow their own request and keep their own notes.
TEST(TextCodePage, TablesOpenedAtOnceEachFollowTheirOwnRequest) {
    TempDir dir;
    writeFile(dir / "names.dbf", nameTable(0, {kNames[0], kNames[1]}));
    Read labelled, forced, guessed;
    std::thread a([&] { labelled = readTable(dir / "names.dbf"); });
    std::thread b([&] { forced = readTable(dir / "names.dbf", {}, Request::Forced, engine::CodePage::named("cp866")); });
    std::thread c([&] { guessed = readTable(dir / "names.dbf", {}, Request::Guess); });
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(forced.facts.codePage, "cp866");
    EXPECT_EQ(forced.notes, std::vector<std::string>{});
    EXPECT_NE(forced.values, labelled.values);
    EXPECT_EQ(guessed.values, labelled.values) << "without a label, both guess";
    ASSERT_EQ(labelled.notes.size(), 1u);
    EXPECT_NE(labelled.notes[0].find("the table names no code page"), std::string::npos) << labelled.notes[0];
    ASSERT_EQ(guessed.notes.size(), 1u);
    EXPECT_NE(guessed.notes[0].find("as asked"), std::string::npos) << guessed.notes[0];
}

TEST(TextCodePage, EveryByteOfAWindows1252DatabaseAsWindowsReadsIt) {
    SKIP_WITHOUT_REAL_TABLES();
    const fs::path database = realTablesDir() / "jackcess/testIndexCodesV1997.mdb";
    // The oracle's reader shows the five bytes windows-1252 leaves undefined as "?".
    const std::map<std::string, std::string> undefined = {
        {"row129", "\u0081"}, {"row141", "\u008D"}, {"row143", "\u008F"}, {"row144", "\u0090"}, {"row157", "\u009D"}};
    for (const char* inner : {"Table1", "Table14"}) {
        std::ifstream in(database.string() + ".oracle/" + inner + ".json");
        const nlohmann::json records = nlohmann::json::parse(in)["records"];
        const Read labelled = readTable(database, inner);
        const Read asked = readTable(database, inner, Request::Forced, engine::CodePage::named("windows-1252"));
        EXPECT_EQ(labelled.facts.codePage, "windows-1252");
        EXPECT_EQ(asked.values, labelled.values);
        ASSERT_EQ(labelled.values.size(), records.size());
        int checked = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string name = records[i][0].get<std::string>();
            if (records[i][1].is_null()) continue;
            std::string expected = records[i][1].get<std::string>();
            if (const auto it = undefined.find(name); it != undefined.end()) {
                const std::string padding = expected.substr(0, expected.find('?'));
                expected = padding + it->second + padding;
                ++checked;
            }
            EXPECT_EQ(labelled.values[i], expected) << inner << " " << name;
        }
        EXPECT_EQ(checked, 5);
        for (const Read* read : {&labelled, &asked}) {
            ASSERT_EQ(read->notes.size(), 1u) << inner;
            EXPECT_NE(read->notes[0].find("5 bytes in the text sampled from it (0x81, 0x8D, 0x8F, 0x90, 0x9D)"),
                      std::string::npos)
                << read->notes[0];
        }
    }
}

// Each real table keeps its label (or its format's default when it names
// none) but for those whose text is plainly in another code page: the
// margin a guess must clear holds every fitting label in place (the short
// samples of an Access 97 database read better as GBK by up to 34 points)
// and still lets through the text that is something else (two letters in
// the memos of dbase_83.dbf, cp437, lead the default by 10).
TEST(TextCodePage, OnEveryRealTableOnlyTextPlainlyElsewhereLeavesItsLabel) {
    SKIP_WITHOUT_REAL_TABLES();
    const std::map<std::string, std::string> guessed = {
        {"dbasers/cp850.dbf", "cp850"},                {"dbffile/dbase_not_latin1.dbf", "Big5 (950)"},
        {"phpxbase/cbrf_122019N1.dbf", "cp866"},       {"rubydbf/dbase_03_cyrillic.dbf", "UTF-8"},
        {"rubydbf/dbase_83.dbf", "cp437"},             {"rubydbf/dbase_f5.dbf", "cp437"},
    };
    int tables = 0;
    std::size_t guesses = 0;
    for (const char* extension : {".dbf", ".db", ".xml", ".txt", ".mdb", ".accdb"}) {
        for (const fs::path& file : realTableFiles(extension)) {
            const std::string name = fs::relative(file, realTablesDir()).string();
            if (std::string(extension) == ".txt" && !fs::exists(fs::path(file).replace_extension(".sch"))) continue;
            engine::TTable probe;
            probe.SetTableName(file.string());
            std::vector<std::string> inner{""};
            try {
                if (!probe.InnerTableNames().empty()) inner = probe.InnerTableNames();
            } catch (const engine::EDBEngineError&) {
                continue;  // damaged or encrypted: no text to read
            }
            for (const std::string& table : inner) {
                SCOPED_TRACE(name + " " + table);
                Read read;
                try {
                    read = readTable(file, table);
                } catch (const engine::EDBEngineError&) {
                    continue;
                }
                ++tables;
                const auto it = guessed.find(name);
                if (it != guessed.end()) {
                    ++guesses;
                    EXPECT_EQ(read.facts.codePage, it->second);
                    EXPECT_EQ(read.facts.codePageSource, CodePageSource::Guess);
                } else {
                    EXPECT_TRUE(read.facts.codePageSource == CodePageSource::Label ||
                                read.facts.codePageSource == CodePageSource::Format)
                        << "read as " << read.facts.codePage;
                }
            }
        }
    }
    EXPECT_EQ(guesses, guessed.size());
    EXPECT_GE(tables, 100);
}

TEST(TextCodePage, MemoTextIsSampledForTheGuess) {
    SKIP_WITHOUT_REAL_TABLES();
    engine::TTable table;
    table.SetTableName((realTablesDir() / "rubydbf/dbase_83.dbf").string());
    table.Open();
    std::string memos;
    for (table.First(); !table.Eof(); table.Next())
        for (int i = 0; i < table.FieldCount(); ++i) {
            std::string contents;
            if (engine::isTextMemoKind(table.Fields(i).DataType()) && table.Fields(i).GetContents(contents))
                memos += contents;
        }
    EXPECT_NE(memos.find("Raspberry Crème"), std::string::npos);
    EXPECT_NE(memos.find("have to doàPetits"), std::string::npos);
}

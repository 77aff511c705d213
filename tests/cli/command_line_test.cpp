// The tool's command line as GNU tools have it: option spellings, usage
// errors, help and version, "-" for standard output, one-line errors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "support/dbf_builder.h"
#include "support/locale_environment.h"
#include "support/real_table_files.h"
#include "support/test_support.h"
#include "support/tool_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

fs::path nwind() { return realTablesDir() / "mdb" / "nwind.mdb"; }

}  // namespace

TEST(CommandLine, EverySpellingOfAnOptionIsUnderstood) {
    TempDir dir;
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    const std::string table = dir / "t.dbf", out = dir / "out";
    struct Case {
        std::vector<std::string> arguments;
        fs::path page;
    };
    for (const Case& c : {
             Case{{"-d", out, table}, dir / "out" / "t.html"},
             Case{{"-d" + out, table}, dir / "out" / "t.html"},
             Case{{"--directory=" + out, table}, dir / "out" / "t.html"},
             Case{{"--dir", out, table}, dir / "out" / "t.html"},
             Case{{table, "-d", out}, dir / "out" / "t.html"},
             Case{{"--", table, dir / "-x.html"}, dir / "-x.html"},
         }) {
        SCOPED_TRACE(c.arguments.front());
        fs::remove_all(dir / "out");
        fs::remove(c.page);
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::exists(c.page));
    }
    // The spellings of --table, on a real database.
    SKIP_WITHOUT_REAL_TABLES();
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--table=Shippers", nwind(), dir / "s.html"},
                                                     std::vector<std::string>{nwind(), "--tab", "Shippers", dir / "s.html"}}) {
        SCOPED_TRACE(arguments.front());
        fs::remove(dir / "s.html");
        const ToolRun run = callTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::exists(dir / "s.html"));
    }
}

TEST(CommandLine, AUsageErrorIsOneLineAndAHint) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const Case& c : {
             Case{{}, "a TABLE and a PAGE are needed"},
             Case{{"only-one.dbf"}, "the PAGE is missing"},
             Case{{"a.dbf", "b.dbf", "c.dbf"},
                  "one TABLE and one PAGE are expected, but 3 names were given; several tables are published with -d DIR"},
             Case{{"--bogus", "a", "b"}, "unknown or ambiguous option --bogus"},
             Case{{"-x", "a", "b"}, "unknown option -x"},
             Case{{"-d"}, "option -d needs a value"},
             Case{{"-d", "out"}, "-d needs at least one table"},
             Case{{"--table", "", "a", "b"}, "--table needs a table name, not an empty one"},
             Case{{"--locale", "", "a", "b"}, "--locale needs a locale name, not an empty one"},
             Case{{"-j", "0", "-d", "out", "a"}, "-j needs a number of tables from 1 to 1024, not '0'"},
             Case{{"--jobs=x", "-d", "out", "a"}, "-j needs a number of tables from 1 to 1024, not 'x'"},
             Case{{"--format", "xml", "a", "b"}, "--format needs html, csv, jsonl, sqlite, postgres or xlsx, not 'xml'"},
             Case{{"--format", "sqlite", "a", "-"}, "--format sqlite writes a database file, not standard output"},
             Case{{"--format", "xlsx", "a", "-"}, "--format xlsx writes a workbook file, not standard output"},
             Case{{"--format", "sqlite", "--blobs", "b", "a", "c"},
                  "--blobs goes with --format csv or jsonl, or with --style=interactive"},
             Case{{"--blobs", "b", "a", "c"}, "--blobs goes with --format csv or jsonl, or with --style=interactive"},
             Case{{"--index", "a", "b"}, "--index needs -d DIR, where it writes index.html"},
             Case{{"--delimiter=;", "a", "b"}, "--delimiter, --no-header and --null go with --format csv"},
             Case{{"--format=csv", "--delimiter=::", "a", "b"},
                  "--delimiter needs one character, such as ';', '|' or tab, not '::'"},
             Case{{"--format=csv", "--delimiter=-", "a", "b"},
                  "--delimiter needs one character, such as ';', '|' or tab, not '-': the cells that are never quoted "
                  "(numbers, dates, true and false) may hold it"},
             Case{{"--format=csv", "--delimiter=\"", "a", "b"},
                  "--delimiter needs one character, such as ';', '|' or tab, not '\"': a quote or a line end cannot "
                  "separate cells"},
             Case{{"--format=csv", "--delimiter=;", "--null=a;b", "a", "b"},
                  "--null cannot hold the delimiter, a quote or a line end, which a cell would have to quote"},
             Case{{"--report", "-", "a", "-"}, "the page and the report cannot both go to standard output"},
         }) {
        SCOPED_TRACE(c.message);
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_EQ(run.err, std::string("veltrano-publish: ") + c.message + "\nTry 'veltrano-publish --help'.\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndExitStatusVersionNamesTheLicence) {
    const ToolRun help = callTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: veltrano-publish [OPTION]... TABLE PAGE\n", 0), 0u);
    for (const char* text : {"--directory=DIR", "--jobs=N", "--table=NAME", "--salvage", "--format=FORMAT", "--blobs=DIR",
                             "--help", "--version", "Exit status:",
                             "\n   0  ", "\n   1  ", "\n   2  ", "\n  64  "})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    EXPECT_EQ(callTool({"-h"}).out, help.out);

    const ToolRun version = callTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("veltrano-publish (Veltrano) 1.0.0.0\nCopyright (C) ", 0), 0u);
    EXPECT_NE(version.out.find("Licence: "), std::string::npos);

    for (const char* request : {"--help", "--version"}) {
        SCOPED_TRACE(request);
        const ToolRun full = runTool(std::string(request) + " >/dev/full");
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.err, "veltrano-publish: standard output: No space left on device\n");
    }
}

TEST(CommandLine, StandardOutputAndRelativePathsGiveTheSamePageBytes) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    ASSERT_EQ(callTool({dir / "t.dbf", dir / "p.html"}).exitCode, 0);
    const std::string page = readFile(dir / "p.html");
    ASSERT_NE(page.find(" " + (dir / "t.dbf").string() + "</Center>"), std::string::npos) << "the heading names the table";

    const std::string inSub = "cd " + quoted(dir / "sub");
    for (const char* table : {"../t.dbf", "./../sub/../t.dbf", ".//..//t.dbf"}) {
        SCOPED_TRACE(table);
        const ToolRun toFile = runTool(std::string(table) + " relative.html", inSub);
        EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
        EXPECT_TRUE(readFile(dir / "sub" / "relative.html") == page);
        const ToolRun toOutput = runTool(std::string(table) + " -", inSub);
        EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err;
        EXPECT_TRUE(toOutput.out == page);
    }
    EXPECT_EQ(fileNames(dir / "sub"), std::vector<std::string>{"relative.html"});
}

TEST(CommandLine, ErrorsAreOneLineWithTheSystemsReason) {
    TempDir dir;
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    const fs::path table = dir / "t.dbf";
    writeFile(dir / "file", "");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    for (const Case& c : {
             Case{{dir / "none.dbf", "p.html"},
                  "veltrano-publish: " + (dir / "none.dbf").string() + ": The table file does not exist.\n"},
             Case{{table, dir / "no" / "p.html"},
                  "veltrano-publish: " + (dir / "no" / "p.html").string() + ": No such file or directory\n"},
             Case{{"-d", dir / "file" / "out", table},
                  "veltrano-publish: " + (dir / "file" / "out").string() + ": Cannot create the folder: Not a directory\n"},
         }) {
        SCOPED_TRACE(c.err);
        const ToolRun run = callTool(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
    }
    const ToolRun full = runTool(quoted(table) + " - >/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "veltrano-publish: standard output: No space left on device\n");
}

TEST(CommandLine, AMissingFolderIsCreatedWithItsParents) {
    TempDir dir;
    writeFile(dir / "t.dbf", singleValueDbf("A1"));
    const ToolRun run = callTool({"-d", dir / "a" / "b" / "c", dir / "t.dbf"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(readFile(dir / "a" / "b" / "c" / "t.html").find("<td>A1</td>"), std::string::npos);
}

TEST(CommandLine, LocaleChoosesTheRegionalSettingsWhateverTheEnvironment) {
    SKIP_UNLESS_LOCALE_INSTALLED("de_DE.UTF-8");
    TempDir dir;
    DbfLayout definition;
    definition.fields = {{"DAY", 'D', 8}, {"AMOUNT", 'N', 8, 1}};
    definition.records = {dbfRecord({"23451231", "  1234.5"})};
    writeFile(dir / "t.dbf", buildDbf(definition));
    const std::string table = dir / "t.dbf";
    const auto cells = [](const ToolRun& run) {
        const std::size_t at = run.out.find("<td>", run.out.find("AMOUNT"));
        return at == std::string::npos ? run.err : run.out.substr(at);
    };

    // The tests run under C, whose settings are the fixed ones.
    const ToolRun plain = callTool({table, "-"});
    EXPECT_EQ(cells(plain).rfind("<td>12/31/45</td>\r\n<td>1234.5</td>", 0), 0u) << cells(plain);
    EXPECT_EQ(callTool({"--locale=C", table, "-"}).out, plain.out);
    const ToolRun german = callTool({"--locale", "de_DE.UTF-8", table, "-"});
    EXPECT_EQ(cells(german).rfind("<td>31.12.2345</td>\r\n<td>1234,5</td>", 0), 0u) << cells(german);
    EXPECT_EQ(runTool(quoted(dir / "t.dbf") + " -", "export LC_ALL=de_DE.UTF-8").out, german.out) << "as the environment's own";
    EXPECT_EQ(runTool("--locale=C " + quoted(dir / "t.dbf") + " -", "export LC_ALL=de_DE.UTF-8").out, plain.out) << "over the environment";

    // Locales the environment names but the machine lacks give C's page, as
    // under every program built on the C library, and stderr names each
    // once; an export, which follows no locale, says nothing.
    if (!localeInstalled("nl_NL.UTF-8") && !localeInstalled("xx_YY")) {
        const char* lacking = "unset LC_ALL; export LANG=nl_NL.UTF-8 LC_TIME=xx_YY";
        const ToolRun dutch = runTool(quoted(dir / "t.dbf") + " -", lacking);
        EXPECT_EQ(dutch.exitCode, 0);
        EXPECT_EQ(dutch.out, plain.out);
        const auto note = [](const std::string& name) {
            return "veltrano-publish: locale \"" + name +
                   "\" is not installed ('locale -a' lists the installed ones): numbers, money and dates are "
                   "written as under C\n";
        };
        EXPECT_EQ(dutch.err, note("nl_NL.UTF-8") + note("xx_YY"));
        EXPECT_EQ(runTool("--format=csv " + quoted(dir / "t.dbf") + " -", lacking).err, "");
    }
    for (const char* name : {"xx_YY.UTF-8", "../../../tmp/x", "C.UTF-8@evil", "de_DE.UTF-8@evil"}) {
        SCOPED_TRACE(name);
        const ToolRun unknown = callTool({std::string("--locale=") + name, table, dir / "x.html"});
        EXPECT_EQ(unknown.exitCode, 64);
        EXPECT_EQ(unknown.err, std::string("veltrano-publish: --locale: no locale is called ") + name +
                                   " ('locale -a' lists the installed ones)\nTry 'veltrano-publish --help'.\n");
        EXPECT_FALSE(fs::exists(dir / "x.html"));
    }
}

TEST(CommandLine, TheManualAndTheCompletionKnowEveryOptionOfTheHelp) {
    const fs::path sources = VELTRANO_SOURCE_DIR;
    const std::string manual = readFile(sources / "resources" / "man" / "veltrano-publish.1");
    const std::string completion = readFile(sources / "resources" / "completion" / "veltrano-publish");
    const std::string help = callTool({"--help"}).out;
    int options = 0;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) || help[end] == '-')) ++end;
        const std::string option = help.substr(at, end - at);
        if (option == "--") continue;
        ++options;
        SCOPED_TRACE(option);
        std::string inManual;
        for (const char c : option) inManual += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find("\\fB" + inManual), std::string::npos);
        EXPECT_NE(completion.find(option), std::string::npos);
    }
    EXPECT_GE(options, 6);
    EXPECT_EQ(std::system(("bash -n " + quoted(sources / "resources" / "completion" / "veltrano-publish")).c_str()), 0);
    if (std::system("command -v groff >/dev/null") != 0) GTEST_SKIP() << "groff is not installed to check the manual";
    // groff prints a warning for each mistake in the markup; none is wanted.
    const std::string groff = "groff -man -Tutf8 -ww -z " + quoted(sources / "resources" / "man" / "veltrano-publish.1");
    EXPECT_EQ(std::system((groff + " 2>&1 | grep -q .").c_str()), 256) << "groff warns about the manual";
}

// veltrano-publish: publishes tables as pages without any window, writing
// exactly the bytes the window would.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/exception.h"
#include "engine/driver_registry.h"
#include "engine/salvage.h"
#include "engine/ttable.h"
#include "page/locale_settings.h"
#include "page/page_generator.h"
#include "page/page_over_table.h"
#include "page/page_writer.h"
#include "page/temporary_cleanup.h"

namespace {

constexpr int kExitFailure = 1;
// Published, but only the intact part of a damaged table (--salvage).
constexpr int kExitSalvaged = 2;
constexpr int kExitUsage = 64;
// The page is written in pieces of about this size as it is built.
constexpr std::size_t kPageWriteBytes = std::size_t{4} << 20;

void printUsage(std::ostream& out) {
    out << "Usage: veltrano-publish [--table NAME] TABLE PAGE\n"
           "       veltrano-publish [--table NAME] -d DIR TABLE...\n"
           "Publishes a database table (Paradox .db, dBASE/FoxPro .dbf, text table .txt,\n"
           "XML data packet or ADO recordset .xml, Access database .mdb/.accdb)\n"
           "as an HTML page.\n\n"
           "  -d DIR        write each TABLE to DIR/NAME.html; an Access database\n"
           "                gives one page per table, DIR/NAME_TABLE.html\n"
           "  --table NAME  the table to publish from an Access database (needed\n"
           "                when it holds several, unless -d publishes them all)\n"
           "  --salvage     publish the intact records of a damaged table, report\n"
           "                what was skipped and why, and exit with status 2\n"
           "  --help        show this help and exit\n"
           "  --version     show the version and exit\n";
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Shows "records done / total" on a terminal; stays quiet otherwise.
class ProgressLine {
public:
    explicit ProgressLine(std::optional<std::uint64_t> total) : total_(total), enabled_(::isatty(2) != 0) {}
    ~ProgressLine() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }
    void update(std::uint64_t done) {
        if (!enabled_) return;
        shown_ = true;
        if (total_)
            std::fprintf(stderr, "\r%llu / %llu records", static_cast<unsigned long long>(done),
                         static_cast<unsigned long long>(*total_));
        else
            std::fprintf(stderr, "\r%llu records", static_cast<unsigned long long>(done));
    }

private:
    std::optional<std::uint64_t> total_;
    bool enabled_;
    bool shown_ = false;
};

// A table name as part of a file name: no folder separators, no control characters.
std::string fileNamePart(const std::string& tableName) {
    std::string part = tableName;
    for (char& c : part)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return part;
}

std::string fullPath(const std::string& path) { return std::filesystem::absolute(path).string(); }

// What the tool was asked to do besides the table and the page.
struct Options {
    std::string innerTable;
    bool salvage = false;
};

// Ordered from best to worst.
enum class Outcome { Published, Salvaged, Failed };

int exitStatus(Outcome outcome) {
    switch (outcome) {
    case Outcome::Published: return 0;
    case Outcome::Salvaged: return kExitSalvaged;
    case Outcome::Failed: return kExitFailure;
    }
    return kExitFailure;
}

Outcome publish(const std::string& tablePath, const std::string& innerTable, const std::string& pagePath,
                const page::RegionalSettings& settings, bool salvage) {
    engine::SalvageLog skipped;
    std::optional<engine::SalvageScope> salvaging;
    if (salvage) salvaging.emplace(skipped);
    try {
        engine::TTable table("Table1");
        // The window names tables by their full path; so does the page here.
        table.SetTableName(fullPath(tablePath));
        table.SetInnerTableName(innerTable);
        table.Open();
        ProgressLine progress(table.RecordCountHint());
        // The page goes to its file while it is built: written as it grows,
        // it never has to be held whole, and the writing overlaps the walk.
        // The file still replaces the old one only once it is complete.
        page::refusePageOverTable(table, pagePath);
        page::PageFile file(pagePath);
        page::PageLines lines;
        lines.streamTo([&file](std::string_view piece) { file.write(piece); }, kPageWriteBytes);
        page::appendPage(lines, table, settings, [&](std::uint64_t done) { progress.update(done); });
        lines.handOn();
        file.commit();
        for (const std::string& note : skipped.notes())
            std::cerr << "veltrano-publish: " << table.TableName() << ": " << note << '\n';
        return skipped.empty() ? Outcome::Published : Outcome::Salvaged;
    } catch (const vel::Exception& e) {
        std::cerr << "veltrano-publish: " << e.what() << '\n';
        return Outcome::Failed;
    }
}

// -d: every table of `tablePath` (just `innerTable` when one is named) to its own page in `dir`.
Outcome publishToFolder(const std::string& tablePath, const Options& options, const std::string& dir,
                        const page::RegionalSettings& settings) {
    const std::string& innerTable = options.innerTable;
    std::vector<std::string> names;
    try {
        const std::string path = fullPath(tablePath);
        names = engine::innerTableNames(path, engine::chooseTableKind(path));
    } catch (const vel::Exception& e) {
        std::cerr << "veltrano-publish: " << e.what() << '\n';
        return Outcome::Failed;
    }
    const std::string base = dir + "/" + baseName(tablePath);
    if (names.empty() || !innerTable.empty()) {
        // One table: a name given for a plain table file is refused by the table itself.
        const std::string page = innerTable.empty() ? base + ".html" : base + "_" + fileNamePart(innerTable) + ".html";
        return publish(tablePath, innerTable, page, settings, options.salvage);
    }
    Outcome worst = Outcome::Published;
    for (const std::string& name : names)
        worst = std::max(worst, publish(tablePath, name, base + "_" + fileNamePart(name) + ".html", settings,
                                        options.salvage));
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    page::removeTemporariesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string outputDir;
    Options options;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            printUsage(std::cout);
            return 0;
        }
        if (a == "--version") {
            std::cout << "veltrano-publish " << VELTRANO_VERSION << '\n';
            return 0;
        }
        if (a == "-d") {
            if (i + 1 >= args.size()) {
                std::cerr << "veltrano-publish: -d needs a folder\n";
                printUsage(std::cerr);
                return kExitUsage;
            }
            outputDir = args[++i];
        } else if (a == "--table") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::cerr << "veltrano-publish: --table needs a table name\n";
                return kExitUsage;
            }
            options.innerTable = args[++i];
        } else if (a == "--salvage") {
            options.salvage = true;
        } else if (a == "--") {
            operands.insert(operands.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << "veltrano-publish: unknown option " << a << '\n';
            printUsage(std::cerr);
            return kExitUsage;
        } else {
            operands.push_back(a);
        }
    }

    const page::RegionalSettings settings = page::regionalSettingsFromEnvironment();
    if (!outputDir.empty()) {
        if (operands.empty()) {
            printUsage(std::cerr);
            return kExitUsage;
        }
        // The worst outcome decides: any failure, else any salvage.
        Outcome worst = Outcome::Published;
        for (const std::string& table : operands)
            worst = std::max(worst, publishToFolder(table, options, outputDir, settings));
        return exitStatus(worst);
    }
    if (operands.size() != 2) {
        printUsage(std::cerr);
        return kExitUsage;
    }
    return exitStatus(publish(operands[0], options.innerTable, operands[1], settings, options.salvage));
}

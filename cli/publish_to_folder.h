// The -d form: every table of the given files and folders to a page of its
// own in one folder, named after the table, no page of the run replacing
// another. The tables are planned first, in the order given, so the names
// do not depend on which table is done first; then several are published
// at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/folder_walk.h"
#include "cli/run_names.h"
#include "cli/publish.h"
#include "cli/table_result.h"
#include "export/text_writers.h"

namespace exports {
class TableStore;
}

namespace cli {

class FolderPublisher {
public:
    // With an export format, files get its extension; with sqlite, every
    // table goes into the one database DIR/tables.sqlite, with postgres
    // into the one script DIR/tables.sql. Its tables are opened with `open`.
    FolderPublisher(std::string folder, engine::OpenOptions open, OutputFormat format = OutputFormat::Html,
                    std::string blobFolder = {})
        : folder_(std::move(folder)),
          open_(std::move(open)),
          format_(format),
          blobFolder_(std::move(blobFolder)),
          names_(format, true, !blobFolder_.empty()) {}

    static constexpr const char* kDatabaseName = "tables.sqlite";
    static constexpr const char* kScriptName = "tables.sql";

    // CSV files laid out as `shape` says. Before add().
    void setCsvShape(exports::CsvShape shape) { csv_ = std::move(shape); }

    // Every table goes into the PostgreSQL server `connection` rather than
    // a folder (see exports::PostgresServer). Before run().
    void loadIntoServer(std::string connection, bool replace) {
        server_ = std::move(connection);
        replace_ = replace;
    }

    // Keeps DIR/`stem`.html for a file of the run's own (the site index),
    // named `owner` when a table would have had it. Before add().
    void reservePage(const std::string& stem, const std::string& owner) { names_.reserveFile(stem, owner); }

    // Pages in `style`; interactive ones link back to DIR/`indexPage` when
    // it is not empty. Before add().
    void setStyle(PageStyle style, std::string indexPage) {
        style_ = style;
        indexPage_ = std::move(indexPage);
    }

    // A table file gives DIR/NAME.html, a database DIR/NAME_TABLE.html per
    // table (just `innerTable` when one is named). A folder is walked: its
    // tables' pages mirror its sub-folders under DIR. Listings show a walked
    // table's path below its folder, and with several operands below the
    // operand as given.
    void add(const std::vector<std::string>& operands, const std::string& innerTable);

    // Whether the run will write the file `path` (a page or the database
    // of the tables), as far as planned by add().
    bool writes(const std::string& path) const;

    // Publishes what was added, `jobs` tables at once, and says on stderr
    // how many were published, salvaged, failed and skipped. Returns the
    // worst outcome.
    Outcome run(const page::RegionalSettings& settings, unsigned jobs);

    // After run(): every table and every file that is no table, in the
    // order they were added (companion files are only counted).
    const std::vector<TableResult>& results() const { return results_; }
    // After run(): the count line it wrote on stderr.
    const std::string& summary() const { return summary_; }

private:
    void addFolderEntry(FolderEntry& entry, const std::string& innerTable, bool showOperand);
    // `file`: the table file as the walk recognised it; null to recognise it here.
    void addTableFile(const std::string& tablePath, const std::string& shownPath, const std::string& innerTable,
                      const std::string& subfolder, std::shared_ptr<const engine::TableFile> file = nullptr);
    void addTable(const std::string& tablePath, const std::string& shownPath, const std::string& innerTable,
                  const std::string& stem, std::shared_ptr<const engine::TableFile> file);
    void addFailure(const std::string& tablePath, const std::string& shownPath, const std::string& message);

    struct Planned {
        std::size_t result;  // its place in results_
        PublishRequest request;
    };

    // The run's one database, script or server, for the formats that have
    // one; else nothing.
    std::optional<std::string> storePath() const;
    // Opens the run's one store and points every table at it; false
    // after saying why it cannot be made.
    bool openStore(const std::string& path, std::unique_ptr<exports::TableStore>& store);
    // Publishes the planned tables, `jobs` at once, with a line on the
    // terminal counting those done.
    void publishPlanned(const page::RegionalSettings& settings, unsigned jobs);
    void publishPlannedTable(Planned& planned, const page::RegionalSettings& settings);
    // A store that cannot be committed fails every table it was to hold.
    void commitStore(exports::TableStore& store);

    std::string folder_;
    engine::OpenOptions open_;
    OutputFormat format_;
    PageStyle style_ = PageStyle::Plain;
    std::string indexPage_;
    std::string blobFolder_;
    exports::CsvShape csv_;
    std::optional<std::string> server_;
    bool replace_ = false;
    RunNames names_;
    std::vector<Planned> planned_;
    std::vector<TableResult> results_;
    unsigned companions_ = 0;
    std::string summary_;
};

}  // namespace cli

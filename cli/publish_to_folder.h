// The -d form: every table of the given files and folders to a page of its
// own in one folder, named after the table, no page of the run replacing
// another. The tables are planned first, in the order given, so the names
// do not depend on which table is done first; then several are published
// at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/page_names.h"
#include "cli/publish.h"

namespace cli {

class FolderPublisher {
public:
    // With an export format, files get its extension; with sqlite, every
    // table goes into the one database DIR/tables.sqlite.
    FolderPublisher(std::string folder, bool salvage, OutputFormat format = OutputFormat::Html,
                    std::string blobFolder = {})
        : folder_(std::move(folder)),
          salvage_(salvage),
          format_(format),
          blobFolder_(std::move(blobFolder)),
          names_(outputExtension(format)) {}

    static constexpr const char* kDatabaseName = "tables.sqlite";

    // A table file gives DIR/NAME.html, a database DIR/NAME_TABLE.html per
    // table (just `innerTable` when one is named). A folder is walked: its
    // tables' pages mirror its sub-folders under DIR.
    void add(const std::string& operand, const std::string& innerTable);

    // Publishes what was added, `jobs` tables at once, and says on stderr
    // how many were published, salvaged, failed and skipped. Returns the
    // worst outcome.
    Outcome run(const page::RegionalSettings& settings, unsigned jobs);

private:
    void addTableFile(const std::string& tablePath, const std::string& innerTable, const std::string& subfolder);
    void addTable(const std::string& tablePath, const std::string& innerTable, const std::string& stem,
                  std::shared_ptr<const engine::TableFile> database = nullptr);

    std::string folder_;
    bool salvage_;
    OutputFormat format_;
    std::string blobFolder_;
    PageNames names_;
    std::vector<PublishRequest> planned_;
    unsigned failedToPlan_ = 0;
    unsigned companions_ = 0;
    unsigned others_ = 0;
};

}  // namespace cli

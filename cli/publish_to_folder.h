// The -d form: every table of the given files to a page of its own in one
// folder, named after the table, no page of the run replacing another.
#pragma once

#include <string>
#include <vector>

#include "cli/page_names.h"
#include "cli/publish.h"

namespace cli {

class FolderPublisher {
public:
    FolderPublisher(std::string folder, const page::RegionalSettings& settings, bool salvage)
        : folder_(std::move(folder)), settings_(settings), salvage_(salvage) {}

    // Every table of `tablePath` (just `innerTable` when one is named): a
    // file that is one table gives DIR/NAME.html, a database DIR/NAME_TABLE.html
    // per table. Returns the worst outcome of its tables.
    Outcome publish(const std::string& tablePath, const std::string& innerTable);

private:
    Outcome publishOne(const std::string& tablePath, const std::string& innerTable, const std::string& stem);

    std::string folder_;
    const page::RegionalSettings& settings_;
    bool salvage_;
    PageNames names_;
};

}  // namespace cli

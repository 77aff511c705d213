// Publishing one table as one page, as the window does, with the tool's
// messages on stderr.
#pragma once

#include <memory>
#include <string>

#include "cli/output_format.h"
#include "cli/table_result.h"
#include "common/output_rules.h"
#include "engine/table_file.h"
#include "export/text_writers.h"
#include "page/regional_settings.h"

namespace exports {
class TableStore;
}

namespace cli {

struct PublishRequest {
    std::string tablePath;   // as the user gave it
    std::string innerTable;  // the table inside a database file; empty for its only one
    std::string pagePath;
    // What the run opens its tables with (--encoding, --salvage), for a
    // table not yet recognised (`file` carries its own).
    engine::OpenOptions open{};
    bool recordProgress = true;  // records done on a terminal; a batch shows tables done instead
    // The table's file as recognised while planning (a database's tables
    // listed once for all of them), so publishing need not recognise it
    // again; null when the table is recognised as it is published.
    std::shared_ptr<const engine::TableFile> file{};
    OutputFormat format = OutputFormat::Html;
    exports::CsvShape csv{};  // with csv: its layout
    PageStyle style = PageStyle::Plain;
    // What an interactive page's heading names; empty: the table file's name
    // (and the table in it).
    std::string heading;
    // An interactive page's link back to the site index; empty for none.
    std::string indexLink;
    // An export's name for the table: the file stem of its output, or its
    // table's name in a database, as the run's names gave it.
    std::string exportName;
    // --blobs: the table's own folder in it, DIR/TABLE; empty: binary
    // values inline.
    std::string blobFolder;
    bool makeFolder = false;  // the page's folder is made first (a sub-folder of -d)
    // The run's own rules for its outputs (its registry of names), asked
    // after the rules every output of a table obeys; null for none.
    const vel::OutputRules* runRules = nullptr;
    // With -d and sqlite or postgres, or --to, the one database, script or
    // server of the run; pagePath names it.
    exports::TableStore* store = nullptr;
};

// A table's name for outputs named after it: its file's base name, and for
// a table of a database file "_TABLE" after it (the run's names may give it
// another, see run_names.h).
std::string tableStem(const std::string& tablePath, const std::string& innerTable);

// How an interactive page's heading names a table: `shownPath` (its file's
// name, or its path below a walked folder) and the table inside it.
std::string tableHeading(const std::string& shownPath, const std::string& innerTable);

// Writes the page (or the export). Every failure is reported on stderr and
// ends as Status::Failed; a page file that exists and is a table is left
// alone. The result holds the table's facts, counts and messages; its path is
// the request's table path, its page the request's page path.
TableResult publishTable(const PublishRequest& request, const page::RegionalSettings& settings);

}  // namespace cli

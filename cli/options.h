// The tool's command line, read the way GNU tools read theirs: long options
// with "=VALUE" or a separate value, unambiguous abbreviations, "-dDIR",
// options after operands, "--" ending the options.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/output_format.h"
#include "engine/open_options.h"
#include "export/text_writers.h"

namespace cli {

// Where the password of encrypted tables comes from (password_input.h).
enum class PasswordSource { None, Terminal, File };

struct Options {
    std::optional<std::string> outputFolder;  // -d: one page per table in this folder
    std::string innerTable;                   // --table: the table of a database file
    bool salvage = false;
    PasswordSource password = PasswordSource::None;  // --password, --password-file
    std::string passwordFile;                 // --password-file: its first line
    engine::DeletedRecords deleted = engine::DeletedRecords::Left;  // --deleted=mark|only
    unsigned jobs = 0;                        // -j: tables published at once; 0: one per processor
    std::optional<std::string> encoding;      // --encoding: a code page name, or "auto"
    OutputFormat format = OutputFormat::Html; // --format
    PageStyle style = PageStyle::Plain;       // --style
    std::optional<std::string> blobFolder;    // --blobs: binary values as files in this folder
    std::optional<std::string> locale;        // --locale: the regional settings of this locale
    bool index = false;                       // --index: DIR/index.html lists the tables (with -d)
    std::optional<std::string> report;        // --report: the run's tables as JSON; "-" for stdout
    std::optional<std::string> server;        // --to: a PostgreSQL connection string the tables go to
    bool replace = false;                     // --replace: tables already on the server are replaced
    exports::CsvShape csv;                    // --delimiter, --no-header, --null
    bool csvShaped = false;                   // one of those was given
    Verbosity verbosity = Verbosity::Normal;  // -q: errors only; -v: every file skipped too
    std::vector<std::string> fields;          // --fields: only these fields, in this order; empty: all
    std::optional<std::uint64_t> limit;       // --limit: only the first records
    std::vector<std::string> operands;        // TABLE PAGE, or with -d, --to or --list the tables
};

// List: --list, the tables and their fields described on stdout.
enum class Request { Publish, List, Help, Version };

struct CommandLine {
    Request request = Request::Publish;
    Options options;
};

// A command line the tool cannot follow; the message says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace cli

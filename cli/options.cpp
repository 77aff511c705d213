#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "export/postgres_server.h"

namespace cli {

namespace {

// Values of the options that have no one-letter form.
enum LongOnly : int { kTable = 256, kSalvage, kVersion, kEncoding, kFormat, kBlobs, kLocale, kIndex, kReport, kStyle, kTo,
                        kReplace, kDelimiter, kNoHeader, kNull, kList, kFields, kLimit, kDeleted, kPassword,
                        kPasswordFile };

const option kLongOptions[] = {
    {"directory", required_argument, nullptr, 'd'},
    {"jobs", required_argument, nullptr, 'j'},
    {"table", required_argument, nullptr, kTable},
    {"salvage", no_argument, nullptr, kSalvage},
    {"password", no_argument, nullptr, kPassword},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"deleted", required_argument, nullptr, kDeleted},
    {"encoding", required_argument, nullptr, kEncoding},
    {"format", required_argument, nullptr, kFormat},
    {"blobs", required_argument, nullptr, kBlobs},
    {"locale", required_argument, nullptr, kLocale},
    {"index", no_argument, nullptr, kIndex},
    {"report", required_argument, nullptr, kReport},
    {"style", required_argument, nullptr, kStyle},
    {"to", required_argument, nullptr, kTo},
    {"replace", no_argument, nullptr, kReplace},
    {"delimiter", required_argument, nullptr, kDelimiter},
    {"no-header", no_argument, nullptr, kNoHeader},
    {"null", required_argument, nullptr, kNull},
    {"list", no_argument, nullptr, kList},
    {"fields", required_argument, nullptr, kFields},
    {"limit", required_argument, nullptr, kLimit},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The leading ':' makes a missing value its own answer; '+' is not given, so
// options may follow operands.
constexpr const char* kShortOptions = ":d:hj:qv";

// One place the password comes from.
void setPasswordSource(Options& options, PasswordSource source) {
    if (options.password != PasswordSource::None && options.password != source)
        throw UsageError("--password and --password-file cannot both be given");
    options.password = source;
}

std::string optionWithoutValue(std::string_view word) { return std::string(word.substr(0, word.find('='))); }

std::string nonEmpty(const char* value, const char* option, const char* what) {
    if (!*value) throw UsageError(std::string(option) + " needs " + what + ", not an empty one");
    return value;
}

unsigned jobCount(const char* value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long jobs = std::strtoul(value, &end, 10);
    if (*value < '1' || *value > '9' || *end || errno || jobs > 1024)
        throw UsageError(std::string("-j needs a number of tables from 1 to 1024, not '") + value + "'");
    return static_cast<unsigned>(jobs);
}

OutputFormat formatNamed(const char* value) {
    if (const std::optional<OutputFormat> format = outputFormatNamed(value)) return *format;
    throw UsageError(std::string("--format needs html, csv, jsonl, sqlite, postgres or xlsx, not '") + value + "'");
}

engine::DeletedRecords deletedNamed(const std::string& value) {
    if (value == "mark") return engine::DeletedRecords::Marked;
    if (value == "only") return engine::DeletedRecords::Only;
    throw UsageError("--deleted needs mark or only, not '" + value + "'");
}

PageStyle styleNamed(const char* value) {
    if (const std::optional<PageStyle> style = pageStyleNamed(value)) return *style;
    throw UsageError(std::string("--style needs plain or interactive, not '") + value + "'");
}

// "A,B,C": the names, in order; a name may hold no comma.
std::vector<std::string> fieldNames(const char* value) {
    std::vector<std::string> names;
    const std::string list = value;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma - start));
        if (names.back().empty()) throw UsageError("--fields needs field names separated by commas, not '" + list + "'");
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

std::uint64_t recordLimit(const char* value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long limit = std::strtoull(value, &end, 10);
    if (*value < '0' || *value > '9' || *end || errno)
        throw UsageError(std::string("--limit needs a number of records, not '") + value + "'");
    return limit;
}

void checkListing(const Options& options) {
    if (options.outputFolder || options.server || options.index || options.blobFolder)
        throw UsageError("--list writes nothing, so it takes no -d, --to, --index or --blobs");
    if (options.operands.empty()) throw UsageError("--list needs at least one table or folder");
}

// The tables of a load into a server are all operands.
void checkServerRun(Options& options) {
    if (options.outputFolder) throw UsageError("--to loads the tables into a server; it takes no -d");
    if (options.format != OutputFormat::Html && options.format != OutputFormat::Postgres)
        throw UsageError("--to loads the tables into PostgreSQL; it takes no --format");
    if (options.style != PageStyle::Plain) throw UsageError("--style goes with --format html");
    if (options.index) throw UsageError("--index needs -d DIR, where it writes index.html");
    if (options.operands.empty()) throw UsageError("--to needs at least one table");
    options.format = OutputFormat::Postgres;
}

// One character, or "\t" or "tab" for a tab.
char separatorNamed(const std::string& value) {
    const std::string shown = "--delimiter needs one character, such as ';', '|' or tab, not '" + value + "'";
    if (value == "\\t" || value == "tab") return '\t';
    if (value.size() != 1) throw UsageError(shown);
    if (const std::string refusal = exports::csvSeparatorRefusal(value[0]); !refusal.empty())
        throw UsageError(shown + ": " + refusal);
    return value[0];
}

void checkCsvShape(const Options& options) {
    if (!options.csvShaped) return;
    if (options.format != OutputFormat::Csv) throw UsageError("--delimiter, --no-header and --null go with --format csv");
    const std::string& null = options.csv.null;
    if (null.find_first_of(std::string("\"\r\n") + options.csv.separator) != std::string::npos)
        throw UsageError("--null cannot hold the delimiter, a quote or a line end, which a cell would have to quote");
}

void checkOperands(Options& options) {
    checkCsvShape(options);
    if (options.replace && !options.server) throw UsageError("--replace goes with --to");
    if (options.server) return checkServerRun(options);
    if (options.blobFolder && options.format != OutputFormat::Csv && options.format != OutputFormat::Jsonl &&
        options.style != PageStyle::Interactive)
        throw UsageError("--blobs goes with --format csv or jsonl, or with --style=interactive");
    if (options.style != PageStyle::Plain && options.format != OutputFormat::Html)
        throw UsageError("--style goes with --format html");
    // The plain page shows what the table holds now, never its deleted
    // records; the interactive page hides them until asked for.
    if (options.deleted != engine::DeletedRecords::Left && options.format == OutputFormat::Html &&
        options.style != PageStyle::Interactive)
        throw UsageError("--deleted goes with an export (--format csv, jsonl, sqlite, postgres or xlsx) or with "
                         "--style=interactive; the plain page never shows deleted records");
    if (options.index && !options.outputFolder) throw UsageError("--index needs -d DIR, where it writes index.html");
    if (options.outputFolder) {
        if (options.operands.empty()) throw UsageError("-d needs at least one table");
        return;
    }
    if (options.operands.size() < 2) throw UsageError(options.operands.empty() ? "a TABLE and a PAGE are needed"
                                                                                : "the PAGE is missing");
    if (options.operands.size() > 2)
        throw UsageError("one TABLE and one PAGE are expected, but " + std::to_string(options.operands.size()) +
                         " names were given; several tables are published with -d DIR");
    // The database library writes a file of its own, which cannot be a pipe.
    if (options.format == OutputFormat::Sqlite && options.operands[1] == "-")
        throw UsageError("--format sqlite writes a database file, not standard output");
    if (options.format == OutputFormat::Xlsx && options.operands[1] == "-")
        throw UsageError("--format xlsx writes a workbook file, not standard output");
    if (options.report == "-" && options.operands[1] == "-")
        throw UsageError("the page and the report cannot both go to standard output");
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    Options& options = line.options;
    // The tool words its own messages and reads the command line once.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int value = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (value == -1) break;
        switch (value) {
        case 'd': options.outputFolder = nonEmpty(optarg, "-d", "a folder"); break;
        case 'j': options.jobs = jobCount(optarg); break;
        case kTable: options.innerTable = nonEmpty(optarg, "--table", "a table name"); break;
        case kSalvage: options.salvage = true; break;
        case kPassword: setPasswordSource(options, PasswordSource::Terminal); break;
        case kPasswordFile:
            setPasswordSource(options, PasswordSource::File);
            options.passwordFile = nonEmpty(optarg, "--password-file", "a file name");
            break;
        case kDeleted: options.deleted = deletedNamed(optarg); break;
        case kEncoding: options.encoding = nonEmpty(optarg, "--encoding", "a code page name or auto"); break;
        case kFormat: options.format = formatNamed(optarg); break;
        case kBlobs: options.blobFolder = nonEmpty(optarg, "--blobs", "a folder"); break;
        case kLocale: options.locale = nonEmpty(optarg, "--locale", "a locale name"); break;
        case kIndex: options.index = true; break;
        case kStyle: options.style = styleNamed(optarg); break;
        case kList: line.request = Request::List; break;
        case kFields: options.fields = fieldNames(optarg); break;
        case kLimit: options.limit = recordLimit(optarg); break;
        case kReport: options.report = nonEmpty(optarg, "--report", "a file name or -"); break;
        case kTo: {
            options.server = nonEmpty(optarg, "--to", "a PostgreSQL connection string");
            if (const std::string refusal = exports::PostgresServer::refusal(*options.server); !refusal.empty())
                throw UsageError("--to " + refusal);
            break;
        }
        case kReplace: options.replace = true; break;
        case kDelimiter:
            options.csv.separator = separatorNamed(optarg);
            options.csvShaped = true;
            break;
        case kNoHeader:
            options.csv.header = false;
            options.csvShaped = true;
            break;
        case kNull:
            options.csv.null = optarg;
            options.csvShaped = true;
            break;
        case 'q': options.verbosity = Verbosity::Quiet; break;
        case 'v': options.verbosity = Verbosity::Verbose; break;
        case 'h': line.request = Request::Help; break;
        case kVersion: line.request = Request::Version; break;
        case ':': throw UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
        default:
            if (optopt == kPassword)
                throw UsageError("--password takes no value: it asks on the terminal, since a password on the command "
                                 "line can be read by every user of the machine; or use --password-file=FILE");
            // An unknown long option (or an ambiguous abbreviation) leaves no
            // optopt; the word is still where getopt_long read it. Its value
            // is left out, which may be a password ("--pass=...").
            if (optopt > 0 && optopt < kTable) throw UsageError(std::string("unknown option -") + static_cast<char>(optopt));
            throw UsageError("unknown or ambiguous option " + optionWithoutValue(argv[optind - 1]));
        }
    }
    if (line.request == Request::Help || line.request == Request::Version) return line;
    options.operands.assign(argv + optind, argv + argc);
    if (line.request == Request::List)
        checkListing(options);
    else
        checkOperands(options);
    return line;
}

}  // namespace cli

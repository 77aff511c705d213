#include "engine/table_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "common/ascii_case.h"
#include "common/file_extension.h"
#include "common/message_quote.h"
#include "engine/companion_file.h"
#include "engine/deleted_records.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

// Enough of a file's start to recognise an Access database or an XML data
// packet by content.
constexpr std::size_t kHeadSize = 4096;

std::string joinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += ", ";
        joined += vel::messageText(name);
    }
    return joined;
}

}  // namespace

std::shared_ptr<const TableFile> TableFile::open(const std::string& path, const TableFormats& formats,
                                                 const OpenOptions& options) {
    std::shared_ptr<TableFile> file(new TableFile(path, options));
    const auto taker = std::find_if(formats.begin(), formats.end(),
                                    [&](const TableFormat& format) { return format.bid(*file); });
    if (taker == formats.end())
        throwEngineError(EngineStatus::NotATable, "The file is a table of no format this engine reads.", path);
    file->format_ = *taker;
    return file;
}

std::string_view TableFile::extension() const { return vel::fileExtension(path_); }

Bytes TableFile::head() const {
    const Bytes bytes = mapping()->bytes();
    return bytes.first(std::min(bytes.size(), kHeadSize));
}

std::shared_ptr<const MappedFile> TableFile::mapping() const {
    const std::lock_guard<std::mutex> hold(mappingLock_);
    if (!mapping_) mapping_ = std::make_shared<const MappedFile>(path_);
    return mapping_;
}

const std::vector<std::string>& TableFile::innerTables() const {
    const std::lock_guard<std::mutex> hold(listLock_);
    if (!innerTables_) innerTables_ = format_.listTables ? format_.listTables(*this) : std::vector<std::string>();
    return *innerTables_;
}

// The table of the file to open, as the database spells it: `wanted` matched
// exactly or else without regard to ASCII case, or the only table when
// nothing is wanted. Empty for a file that is one table.
std::string TableFile::resolveInnerTable(const std::string& wanted) const {
    const std::vector<std::string>& names = innerTables();
    if (names.empty()) {
        if (wanted.empty()) return {};
        throwEngineError(EngineStatus::NotATable,
                         "The file is a single table and holds no table named " + vel::quoteForMessage(wanted) + ".",
                         path_);
    }
    if (wanted.empty()) {
        if (names.size() == 1) return names.front();
        throwEngineError(EngineStatus::NotATable,
                         "The database holds several tables (" + joinNames(names) +
                             "); the table to publish must be named.",
                         path_);
    }
    for (const std::string& name : names)
        if (name == wanted) return name;
    for (const std::string& name : names)
        if (vel::equalsIgnoreAsciiCase(name, wanted)) return name;
    throwEngineError(EngineStatus::NotATable,
                     "The database has no table named " + vel::quoteForMessage(wanted) + "; its tables are " +
                         joinNames(names) + ".",
                     path_);
}

TableFile::OpenTable TableFile::openDriver(const std::string& wanted) const {
    OpenTable opened;
    opened.innerTable = resolveInnerTable(wanted);
    opened.driver = withDeletedRecords(format_.open(*this, opened.innerTable), options_.deleted, path_);
    return opened;
}

void TableFile::releaseMapping() const {
    const std::lock_guard<std::mutex> hold(mappingLock_);
    mapping_.reset();
}

namespace {

// Whether a file whose recognition or first open failed with `failure` is
// a table all the same.
bool isTableDespite(const EDBEngineError& failure, const std::string& path, const OpenOptions& options) {
    switch (failure.status()) {
    case EngineStatus::FileNotFound:
    case EngineStatus::CannotOpenFile:
    case EngineStatus::NotATable: return false;
    // Whether it is one cannot be told: the run out of memory fails as such.
    case EngineStatus::OutOfMemory: throw std::bad_alloc();
    // A text file is a text table when its schema stands beside it, even
    // one that does not parse.
    case EngineStatus::SchemaError: return findCompanionFile(path, ".SCH", options.folders.get()).has_value();
    default: return true;
    }
}

// Whether the file at `path` is a table; with `keep`, the file as
// recognised too, a database's tables listed.
TableRecognition recognise(const std::string& path, bool keep, const OpenOptions& options) {
    // Opening a FIFO or device to look at it could block or consume it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::shared_ptr<const TableFile> file;
    TableRecognition found;
    try {
        file = TableFile::open(path, tableFormats(), options);
        // A database or data packet is known by its first bytes; its driver
        // would also want to know which of several tables to open.
        const TableFormat& format = file->format();
        if (!format.bidIsProof) {
            if (format.check)
                format.check(*file);
            else
                file->openDriver({});
        } else if (keep && format.listTables) {
            file->innerTables();
        }
        found.isTable = true;
    } catch (const EDBEngineError& e) {
        found.isTable = isTableDespite(e, path, options);
    }
    if (keep && found.isTable && file) {
        file->releaseMapping();
        found.file = std::move(file);
    }
    return found;
}

}  // namespace

TableRecognition recogniseTable(const std::string& path, const OpenOptions& options) {
    return recognise(path, true, options);
}

bool isTableFile(const std::string& path) { return recognise(path, false, {}).isTable; }

bool isCompanionFileName(std::string_view path) {
    const std::string_view extension = vel::fileExtension(path);
    return std::any_of(tableFormats().begin(), tableFormats().end(), [&](const TableFormat& format) {
        return format.belongsToTable && format.belongsToTable(extension);
    });
}

}  // namespace engine

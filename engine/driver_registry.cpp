#include "engine/driver_registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "engine/companion_file.h"
#include "engine/drivers/drivers.h"
#include "engine/engine_error.h"
#include "engine/input_file.h"

namespace engine {

namespace {

// Enough of a file's start to recognise an Access database or an XML data
// packet by content.
constexpr std::size_t kSniffSize = 4096;

enum class Content { Other, AccessDatabase, XmlDataPacket };

// What a file handed over as a Paradox table really is. A file that cannot
// be read is "other": the Paradox driver then reports it.
Content sniffContent(const std::string& path) {
    std::uint8_t head[kSniffSize];
    ssize_t got = -1;
    try {
        const InputFile file(path, "table file");
        got = ::pread(file.descriptor(), head, kSniffSize, 0);
    } catch (const EDBEngineError&) {
    }
    if (got < 0) return Content::Other;
    const Bytes bytes(head, static_cast<std::size_t>(got));
    if (isAccessDatabase(bytes)) return Content::AccessDatabase;
    if (isXmlDataPacket(bytes)) return Content::XmlDataPacket;
    return Content::Other;
}

}  // namespace

std::vector<std::string> innerTableNames(const std::string& path, TableKind kind) {
    if (kind == TableKind::Paradox && sniffContent(path) == Content::AccessDatabase) return listAccessTables(path);
    return {};
}

bool isTableFile(const std::string& path) {
    // Opening a FIFO or device to look at it could block or consume it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const TableKind kind = chooseTableKind(path);
    // A database or data packet is known by its first bytes; its driver
    // would also want to know which of several tables to open.
    if (kind == TableKind::Paradox && sniffContent(path) != Content::Other) return true;
    try {
        openTableDriver(path, kind);
        return true;
    } catch (const EDBEngineError& e) {
        switch (e.status()) {
        case EngineStatus::FileNotFound:
        case EngineStatus::CannotOpenFile:
        case EngineStatus::NotATable: return false;
        // Whether it is one cannot be told: the run out of memory fails as such.
        case EngineStatus::OutOfMemory: throw std::bad_alloc();
        // A text file is a text table when its schema stands beside it, even
        // one that does not parse.
        case EngineStatus::SchemaError: return findCompanionFile(path, ".SCH").has_value();
        default: return true;
        }
    }
}

bool isCompanionFileName(std::string_view path) {
    const std::string_view extension = fileExtension(path);
    return belongsToDbaseTable(extension) || belongsToParadoxTable(extension) || belongsToTextTable(extension) ||
           // Indexes of other dBASE-family programs, a FoxPro memo backup,
           // and the lock files of Paradox networks and Access databases.
           extensionIsOneOf(extension, {".NDX", ".NTX", ".IDX", ".TBK", ".LCK", ".NET", ".LDB", ".LACCDB"});
}

std::unique_ptr<TableDriver> openTableDriver(const std::string& path, TableKind kind, const std::string& innerTable) {
    switch (kind) {
    case TableKind::DBase: return makeDbaseDriver(path, false);
    case TableKind::FoxPro: return makeDbaseDriver(path, true);
    case TableKind::Paradox:
        // Any extension but .DBF and .TXT lands here, the .xml and .mdb files
        // of the open dialog among them; their content tells them apart.
        switch (sniffContent(path)) {
        case Content::AccessDatabase: return makeAccessDriver(path, innerTable);
        case Content::XmlDataPacket: return makeXmlDataPacketDriver(path);
        case Content::Other: break;
        }
        return makeParadoxDriver(path);
    case TableKind::Ascii: return makeTextTableDriver(path);
    }
    throwEngineError(EngineStatus::Unsupported, "Unknown table kind.", path);
}

}  // namespace engine

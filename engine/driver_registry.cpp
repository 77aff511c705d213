#include "engine/driver_registry.h"

#include <fstream>

#include "engine/drivers/drivers.h"
#include "engine/engine_error.h"

namespace engine {

namespace {

// Enough of a file's start to recognise an Access database or an XML data
// packet by content.
constexpr std::size_t kSniffSize = 4096;

enum class Content { Other, AccessDatabase, XmlDataPacket };

// What a file handed over as a Paradox table really is. A file that cannot
// be read is "other": the Paradox driver then reports it.
Content sniffContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Content::Other;
    std::uint8_t head[kSniffSize];
    in.read(reinterpret_cast<char*>(head), kSniffSize);
    const Bytes bytes(head, static_cast<std::size_t>(in.gcount()));
    if (isAccessDatabase(bytes)) return Content::AccessDatabase;
    if (isXmlDataPacket(bytes)) return Content::XmlDataPacket;
    return Content::Other;
}

}  // namespace

std::vector<std::string> innerTableNames(const std::string& path, TableKind kind) {
    if (kind == TableKind::Paradox && sniffContent(path) == Content::AccessDatabase) return listAccessTables(path);
    return {};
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

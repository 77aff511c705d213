// The format table: every format this engine reads, in the order the door
// asks them. A format known by its file name comes before those known by
// content, so a .dbf or .txt file is always read as one.
#include "engine/table_format.h"

#include "common/ascii_case.h"
#include "common/file_extension.h"
#include "engine/companion_file.h"
#include "engine/drivers/drivers.h"
#include "engine/table_file.h"

namespace engine {

namespace {

bool hasExtension(const TableFile& file, std::string_view extension) {
    return vel::equalsIgnoreAsciiCase(file.extension(), extension);
}

// The files of the dBASE family's tables, with the indexes of other
// dBASE-family programs and a FoxPro memo backup.
bool belongsToDbaseFamily(std::string_view extension) {
    return belongsToDbaseTable(extension) || vel::extensionIsOneOf(extension, {".NDX", ".NTX", ".IDX", ".TBK"});
}

// A .DBF with a FoxPro memo file or, failing that, a compound index beside
// it: the dialect its memo fields take when the header's version byte
// promises no memo file.
TableFormat foxProFormat() {
    return {.kind = TableKind::FoxPro,
            .bid = [](const TableFile& file) {
                return hasExtension(file, ".DBF") &&
                       (findCompanionFile(file.path(), ".FPT", file.options().folders.get()) ||
                        findCompanionFile(file.path(), ".CDX", file.options().folders.get()));
            },
            .check = [](const TableFile& file) { checkDbaseHeader(*file.mapping()); },
            .open = [](const TableFile& file, const std::string&) { return makeDbaseDriver(file.mapping(), true, file.options()); },
            .belongsToTable = belongsToDbaseFamily};
}

TableFormat dbaseFormat() {
    return {.kind = TableKind::DBase,
            .bid = [](const TableFile& file) { return hasExtension(file, ".DBF"); },
            .check = [](const TableFile& file) { checkDbaseHeader(*file.mapping()); },
            .open = [](const TableFile& file, const std::string&) { return makeDbaseDriver(file.mapping(), false, file.options()); },
            .belongsToTable = belongsToDbaseFamily};
}

TableFormat textTableFormat() {
    return {.kind = TableKind::Ascii,
            .bid = [](const TableFile& file) { return hasExtension(file, ".TXT"); },
            .check =
                [](const TableFile& file) {
                    file.mapping();
                    checkTextTableSchema(file.path(), file.options());
                },
            .open = [](const TableFile& file, const std::string&) { return makeTextTableDriver(file.mapping(), file.options()); },
            .belongsToTable = belongsToTextTable};
}

TableFormat accessFormat() {
    return {.kind = TableKind::Access,
            .bid = [](const TableFile& file) { return isAccessDatabase(file.head()); },
            .bidIsProof = true,
            .listTables = listAccessTables,
            .open = makeAccessDriver,
            // The lock files of Access databases.
            .belongsToTable =
                [](std::string_view extension) { return vel::extensionIsOneOf(extension, {".LDB", ".LACCDB"}); }};
}

TableFormat xmlDataPacketFormat() {
    return {.kind = TableKind::XmlDataPacket,
            .bid = [](const TableFile& file) { return isXmlDataPacket(file.head()); },
            .bidIsProof = true,
            .open = [](const TableFile& file, const std::string&) { return makeXmlDataPacketDriver(file.mapping(), file.options()); }};
}

// Whatever is left; a file that is no Paradox table fails its recognition
// with the message that says so.
TableFormat paradoxFormat() {
    return {.kind = TableKind::Paradox,
            .bid = [](const TableFile&) { return true; },
            .check = [](const TableFile& file) { checkParadoxHeader(*file.mapping()); },
            .open = [](const TableFile& file, const std::string&) { return makeParadoxDriver(file.mapping(), file.options()); },
            // With the lock files of Paradox networks.
            .belongsToTable = [](std::string_view extension) {
                return belongsToParadoxTable(extension) || vel::extensionIsOneOf(extension, {".LCK", ".NET"});
            }};
}

}  // namespace

const TableFormats& tableFormats() {
    // The formats known by name first; then, for every other extension (the
    // .mdb and .xml files of the open dialog among them), those told apart
    // by their first bytes; Paradox takes what is left.
    static const TableFormats formats{foxProFormat(),  dbaseFormat(),         textTableFormat(),
                                      accessFormat(), xmlDataPacketFormat(), paradoxFormat()};
    return formats;
}

}  // namespace engine

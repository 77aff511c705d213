#include "cli/publish_to_folder.h"

#include <algorithm>

#include "cli/diagnostics.h"
#include "cli/table_path.h"
#include "common/exception.h"
#include "engine/driver_registry.h"

namespace cli {

namespace {

// The file name of `path` without folder and extension.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// A table name as part of a file name: no folder separators, no control characters.
std::string fileNamePart(const std::string& tableName) {
    std::string part = tableName;
    for (char& c : part)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return part;
}

std::string describeTable(const std::string& tablePath, const std::string& innerTable) {
    return innerTable.empty() ? tablePath : tablePath + " (table \"" + innerTable + "\")";
}

}  // namespace

Outcome FolderPublisher::publishOne(const std::string& tablePath, const std::string& innerTable,
                                    const std::string& stem) {
    const std::string table = describeTable(tablePath, innerTable);
    const PageNames::Claim page = names_.claim(stem, table);
    if (!page.earlierOwner.empty())
        printMessage(table + ": " + page.wantedName + " is the page of " + page.earlierOwner +
                     "; this table's page is " + page.fileName + ".");
    return publishTable({tablePath, innerTable, folder_ + "/" + page.fileName, salvage_}, settings_);
}

Outcome FolderPublisher::publish(const std::string& tablePath, const std::string& innerTable) {
    std::vector<std::string> tables;
    try {
        const std::string path = absoluteTablePath(tablePath);
        tables = engine::innerTableNames(path, engine::chooseTableKind(path));
    } catch (const vel::Exception& e) {
        printMessage(e.what());
        return Outcome::Failed;
    }
    const std::string base = baseName(tablePath);
    // One table: a name given for a plain table file is refused by the table itself.
    if (tables.empty() && innerTable.empty()) return publishOne(tablePath, innerTable, base);
    if (!innerTable.empty()) return publishOne(tablePath, innerTable, base + "_" + fileNamePart(innerTable));
    Outcome worst = Outcome::Published;
    for (const std::string& name : tables)
        worst = std::max(worst, publishOne(tablePath, name, base + "_" + fileNamePart(name)));
    return worst;
}

}  // namespace cli

#include "engine/table_kind.h"

#include <string>

#include "engine/companion_file.h"

namespace engine {

TableKind tableKindFromExtension(std::string_view path) {
    const std::string_view ext = fileExtension(path);
    if (equalsIgnoreAsciiCase(ext, ".DBF")) return TableKind::DBase;
    if (equalsIgnoreAsciiCase(ext, ".TXT")) return TableKind::Ascii;
    return TableKind::Paradox;  // ".DB", and any other extension or none
}

TableKind chooseTableKind(const std::string& path) {
    TableKind kind = tableKindFromExtension(path);
    if (kind == TableKind::DBase &&
        (findCompanionFile(path, ".FPT") || findCompanionFile(path, ".CDX")))
        kind = TableKind::FoxPro;
    return kind;
}

}  // namespace engine

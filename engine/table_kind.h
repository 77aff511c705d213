// The table kind follows the extension of the table name, compared without
// regard to ASCII case; anything unknown is handed over as Paradox.
#pragma once

#include <string_view>

namespace engine {

enum class TableKind { Paradox, DBase, FoxPro, Ascii };

// Kind by extension alone (.DBF gives DBase; the FoxPro check needs the
// file system and is done by chooseTableKind).
TableKind tableKindFromExtension(std::string_view path);

// As above, with .DBF resolved to FoxPro when the table's .FPT memo file or,
// failing that, its .CDX index file stands beside it.
TableKind chooseTableKind(const std::string& path);

}  // namespace engine

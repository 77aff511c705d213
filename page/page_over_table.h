// Where a page may go: never over the table it is made from. A page chosen
// by a slip of the hand (the table's own name, its memo or schema file)
// would otherwise replace the very data it publishes.
#pragma once

#include <string>

#include "engine/ttable.h"

namespace page {

// Throws EFCreateError("Cannot create file <pageName>") when `pageName`
// is the open table's file or a file that belongs to it. Files are compared
// by identity (device and inode), so a hard link, a symbolic link or another
// spelling of the path is caught as well. Called before the page file is
// created; a page name where no file is yet passes.
void refusePageOverTable(const engine::TTable& table, const std::string& pageName);

}  // namespace page

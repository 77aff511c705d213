// Whatever the program writes (a page, an export, a BLOB file) never
// replaces the data it is made from. A name chosen by a slip of the hand
// (the table's own name, its memo or schema file) would otherwise destroy
// the very data it holds.
#pragma once

#include <string>
#include <vector>

#include "engine/ttable.h"

namespace engine {

// Throws EFCreateError("Cannot create file <fileName>", with the reason for
// the tool) when `fileName` is
// the open table's file or a file that belongs to it. Files are compared by
// identity (device and inode), so a hard link, a symbolic link or another
// spelling of the path is caught as well. Called before the file is
// created; a name where no file is yet passes.
void refuseOutputOverTable(const TTable& table, const std::string& fileName);

// The same for the files of tables known by their paths (a listing of
// tables that are closed again).
void refuseOutputOverFiles(const std::vector<std::string>& tableFiles, const std::string& fileName);

}  // namespace engine

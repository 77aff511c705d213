// Table paths as the tool names tables: the window names a table by its full
// path, and so does the tool, whatever folder it was started in.
#pragma once

#include <string>

namespace cli {

// `path` made absolute against the working folder, without "." or ".."
// steps or doubled slashes, as a file dialog gives it; empty stays empty
// (the table then reports its missing name). Throws vel::Exception when the
// working folder is gone.
std::string absoluteTablePath(const std::string& path);

}  // namespace cli

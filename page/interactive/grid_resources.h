// The interactive page's script and stylesheet, kept as files of their own
// beside this header (grid.js, grid.css) and built into the program.
#pragma once

#include <string_view>

namespace page::interactive {

extern const std::string_view kGridScript;
extern const std::string_view kGridStyle;

}  // namespace page::interactive

#include "cli/diagnostics.h"

#include <iostream>

namespace cli {

void printMessage(std::string_view message) { std::cerr << kProgramName << ": " << message << '\n'; }

}  // namespace cli

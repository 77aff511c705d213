// What the tool tells its user on stderr: each message on a line of its own,
// after the tool's name.
#pragma once

#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "veltrano-publish";

// "veltrano-publish: <message>".
void printMessage(std::string_view message);

}  // namespace cli

// The texts of --help and --version, and the hint after a usage error.
#pragma once

#include <cstdio>
#include <string_view>

namespace cli {

// Each returns false when the text could not be written whole (a full disk,
// a closed pipe): the tool then must not claim success.
bool printHelp(std::FILE* out);
bool printVersion(std::FILE* out);

// A command line the tool cannot follow: the message on stderr, then
// "Try 'veltrano-publish --help'."
void printUsageError(std::string_view message);

}  // namespace cli

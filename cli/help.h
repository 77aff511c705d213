// The texts of --help and --version, and the hint after a usage error.
#pragma once

#include <cstdio>

namespace cli {

// Each returns false when the text could not be written whole (a full disk,
// a closed pipe): the tool then must not claim success.
bool printHelp(std::FILE* out);
bool printVersion(std::FILE* out);

// "Try 'veltrano-publish --help'."
void printHelpHint(std::FILE* out);

}  // namespace cli

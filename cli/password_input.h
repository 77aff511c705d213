// Where the tool gets the password of encrypted tables: typed on the
// terminal without being shown (--password) or from the first line of a
// file (--password-file). Never from the command line or the environment,
// which other users and child processes can read.
#pragma once

#include <memory>
#include <string>

#include "common/secret.h"

namespace cli {

// Asks on the controlling terminal (/dev/tty) with its echo off, whatever
// standard input and output are. The terminal's settings are put back when
// the answer is in, and also when a signal ends or stops the tool while it
// asks. Null after telling the user why nothing could be read.
std::shared_ptr<const vel::Secret> askPasswordOnTerminal();

// The first line of the file at `path` (without its line end); a pipe such
// as /dev/stdin will do. Null after telling the user what is wrong with it,
// naming the file.
std::shared_ptr<const vel::Secret> readPasswordFile(const std::string& path);

}  // namespace cli

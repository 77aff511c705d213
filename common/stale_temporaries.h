// Named temporary files of the output door. Where a temporary file must
// have a name (a database library opens its file by a path; a file system
// without unnamed files), it is ".veltrano-" and six letters or digits, and
// its writer holds a lock on it (flock) from before it has that name until
// it has taken the chosen file's place or is gone. A program killed on the
// way (SIGKILL, a crash, a lost machine) leaves it behind, unlocked: the
// next run that needs a named temporary in that folder removes it.
#pragma once

#include <string>
#include <string_view>

namespace vel {

// A new temporary name, of fixed length and never derived from the chosen
// file's own name, so that a name that takes all 255 bytes a folder entry
// allows still gets one.
std::string temporaryFileName();

// Whether `name` is one temporaryFileName() makes.
bool isTemporaryFileName(std::string_view name);

// Removes from the folder `folder` (a descriptor) every file that this
// program left there and nobody writes any more: a name temporaryFileName()
// makes, a regular file of the caller's own with no other name, that no
// process holds the lock on. No other file is touched. Each folder is
// looked at once per program: later calls for it return at once.
void removeStaleTemporaries(int folder);

}  // namespace vel

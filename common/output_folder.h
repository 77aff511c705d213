// Folders the program makes for its outputs (the -d folder and its mirrored
// sub-folders, the folders of BLOB files): part of the output door, so that
// no folder is made through a link the caller would not follow.
#pragma once

#include <string>

namespace vel {

// Makes the folder `path` and every missing folder above it. Every part of
// the path is checked before anything is made: a symbolic link on the way
// is followed only where output_target.h allows, and the folders are then
// made one by one, each inside the one checked before it, never through a
// link (one put there meanwhile stops the making).
// Failures: EFCreateError("Cannot create file <path>") with a second line
// naming a refused link, and otherwise "Cannot create the folder." with the
// system's reason. Nothing is made when a link is refused.
void makeOutputFolder(const std::string& path);

}  // namespace vel

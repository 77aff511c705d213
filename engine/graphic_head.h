// The head the writers of Paradox tables and data packets put before the
// picture of a graphic field: u32 LE (1 in every file seen), then u32 LE
// length of the picture, 8 bytes that belong to no picture format.
// Unverified: learnt from rparadox/biolife.mb and xml/events.xml (BMP
// pictures after such heads); formats.md reports one library's reading.
#pragma once

#include <string>

namespace engine {

// Drops the head from a graphic value's bytes when it is there: the length
// it states is that of the bytes after it. Other values stay as they are.
void dropGraphicHead(std::string& bytes);

}  // namespace engine

// A few bytes read here and there in a file, mostly front to back: the head
// of each memo a walk looks at. Each thread keeps a window on the file,
// copied in with read calls, that serves the reads falling in it and moves
// on when one falls past it. Copying the file through a window costs less
// than mapping each of its pages into the process and out again, which a
// walk touching every page of a large memo file would do (no page of the
// file is mapped for these reads, so the process holds none of them), and
// the bytes are then in the processor's cache, not a page away each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/mapped_file.h"

namespace engine {

class WindowReads {
public:
    explicit WindowReads(const MappedFile& file);

    // At most this many bytes are read at once.
    static constexpr std::size_t kMostBytes = 16;

    // The `size` (at most kMostBytes) bytes of the file from `offset`, as
    // the file holds them now: zeros past its end. Valid until this thread
    // reads through a WindowReads again.
    const std::uint8_t* read(std::uint64_t offset, std::size_t size) const;

private:
    const MappedFile* file_;
    // Tells this object's window from one a thread keeps for an object
    // that was at the same address before.
    std::uint64_t serial_;
};

}  // namespace engine

#include "page/page_lines.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace page {

namespace {

// A page of a million records is over a hundred megabytes that are written
// for the first time while the walk runs. In small pages every 4 KB of it
// costs a page fault, which on a virtual machine takes longer than making
// the text that fills it; huge pages cut the faults five hundredfold. The
// advice covers whole pages inside the buffer only and is a hint: where the
// system declines it, nothing changes but the speed.
void adviseHugePages(const char* data, std::size_t size) {
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t last = (begin + size) / pageSize * pageSize;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void PageLines::reserve(std::size_t n) {
    if (streaming()) return;
    if (n <= bytes_.capacity()) return;
    bytes_.reserve(n);
    adviseHugePages(bytes_.data(), bytes_.capacity());
}

void PageLines::streamTo(Sink sink, std::size_t pieceBytes) {
    sink_ = std::move(sink);
    pieceBytes_ = pieceBytes;
    // The buffer is emptied before it ever holds two pieces.
    bytes_.reserve(2 * pieceBytes);
}

void PageLines::appendLinesOf(const PageLines& part) {
    // Below this a part is copied: a write of its own would cost more than
    // the copy saves.
    constexpr std::size_t kStraightBytes = std::size_t{64} << 10;
    count_ += part.count_;
    if (sink_ && part.bytes_.size() >= kStraightBytes) {
        handOn();
        sink_(part.bytes_.view());
        return;
    }
    bytes_.append(part.bytes_.view());
    handOnIfLarge();
}

void PageLines::handOn() {
    if (!sink_ || bytes_.empty()) return;
    sink_(bytes_.view());
    bytes_.clear();
}

}  // namespace page

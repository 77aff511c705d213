#include "engine/window_reads.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace engine {

namespace {

constexpr std::size_t kPage = 4096;
// A window serving many reads grows to the widest, one serving a single
// read shrinks to a page: memos of a few hundred bytes put dozens of heads
// in each window, memos of many kilobytes one, whose window should not copy
// the rest.
constexpr std::size_t kWidest = std::size_t{64} << 10;

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

struct Window {
    std::uint64_t serial = 0;
    std::uint64_t at = 0;
    std::size_t size = 0;  // 0: holds nothing
    std::size_t width = kWidest;
    std::size_t served = 0;
    // Reads behind the window (a memo many records share) go to a page of
    // their own, so that they do not move the window back.
    std::uint64_t behindAt = 0;
    bool behindHeld = false;
    std::unique_ptr<std::uint8_t[]> bytes{new std::uint8_t[kWidest + kPage]};

    std::uint8_t* behind() { return bytes.get() + kWidest; }
};

bool holds(std::uint64_t at, std::size_t size, std::uint64_t offset, std::size_t bytes) {
    return offset >= at && offset - at + bytes <= size;
}

}  // namespace

WindowReads::WindowReads(const MappedFile& file) : file_(&file), serial_(nextSerial()) {}

const std::uint8_t* WindowReads::read(std::uint64_t offset, std::size_t size) const {
    thread_local Window w;
    if (w.serial != serial_) {
        w.serial = serial_;
        w.size = 0;
        w.width = kWidest;
        w.served = 0;
        w.behindHeld = false;
    }
    if (holds(w.at, w.size, offset, size)) {
        ++w.served;
        return w.bytes.get() + (offset - w.at);
    }
    if (w.size > 0 && offset < w.at) {
        const std::uint64_t page = offset / kPage * kPage;
        if (!w.behindHeld || !holds(w.behindAt, kPage, offset, size)) {
            // A read across the page's end takes the next one too.
            w.behindAt = offset + size > page + kPage ? offset : page;
            file_->copyOut(static_cast<std::size_t>(w.behindAt), w.behind(), kPage);
            w.behindHeld = true;
        }
        return w.behind() + (offset - w.behindAt);
    }
    if (w.size > 0) w.width = w.served > 1 ? std::min(w.width * 2, kWidest) : std::max(w.width / 2, kPage);
    w.at = offset / kPage * kPage;
    w.size = std::max<std::size_t>(w.width, static_cast<std::size_t>(offset - w.at) + size);
    file_->copyOut(static_cast<std::size_t>(w.at), w.bytes.get(), w.size);
    w.served = 1;
    return w.bytes.get() + (offset - w.at);
}

}  // namespace engine
